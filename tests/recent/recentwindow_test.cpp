// The recent-files list through the real main window offscreen: Open, Save
// as and the command-line file list their file, the list survives a
// restart, and its items reopen files from File > "Open Recent".

#include "tests/support/mainwindowfixture.h"
#include "tests/support/nativeseparators.h"
#include "tests/support/systemreasons.h"

#include "recent/recentlist.h"
#include "tests/support/tempfolder.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <filesystem>

using namespace quillet::ui;

namespace {

class RecentWindow : public MainWindowFixture
{
protected:
    // The submenu's captions, in order.
    QStringList captions() const
    {
        QStringList out;
        for (QAction *a : control<QMenu>("OpenRecent1")->actions())
            out << a->text();
        return out;
    }

    bool submenuEnabled() const { return control<QMenu>("OpenRecent1")->menuAction()->isEnabled(); }

    // Opens File > "Open Recent" and clicks its item at index with the mouse.
    void clickRecentItem(int index)
    {
        QMenu *menu = control<QMenu>("OpenRecent1");
        QAction *item = menu->actions().value(index);
        ASSERT_NE(item, nullptr);
        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QApplication::processEvents();
    }

    QByteArray settingsFor(const QStringList &paths) const
    {
        QByteArray bytes;
        for (const QString &p : paths)
            bytes += "FilePass=" + p.toUtf8() + "\r\n";
        return bytes;
    }
};

} // namespace

TEST_F(RecentWindow, OpenedAndSavedAsFilesHeadTheListAndSurviveARestart)
{
    start();
    EXPECT_FALSE(submenuEnabled());

    openFile("a.fxt", "A one\r\n");
    EXPECT_TRUE(submenuEnabled());
    EXPECT_EQ(captions(), QStringList{"0: " + path("a.fxt")});

    openFile("b.fxt", "B two\r\n");
    prompts.saveNames.push_back(path("copy.txt"));
    window->Seveas1Click();
    const QStringList expected{path("copy.fxt"), path("b.fxt"), path("a.fxt")};
    EXPECT_EQ(readFile("QUILLET.ini"), settingsFor(expected));
    EXPECT_EQ(prompts.count("platformError"), 0);

    window.reset();
    start();
    EXPECT_TRUE(submenuEnabled());
    EXPECT_EQ(captions(), (QStringList{"0: " + expected[0], "1: " + expected[1],
                                       "2: " + expected[2]}));
    // The items stand for the list itself: the last one opens its file.
    clickRecentItem(2);
    EXPECT_EQ(doc().CurrentFileName(), stdPath("a.fxt"));
}

TEST_F(RecentWindow, CommandLineFileHeadsTheList)
{
    writeFile("QUILLET.ini", settingsFor({path("old.fxt")}));
    writeFile("texts.fxt", "KEY text\r\n");
    start({path("texts.fxt")});
    EXPECT_EQ(captions(), (QStringList{"0: " + path("texts.fxt"), "1: " + path("old.fxt")}));
    EXPECT_EQ(shownCaption(), "texts.fxt");
}

// A relative path on the command line stays as given for the caption and
// the document, but is listed in full: started from another folder that
// holds a file of the same name, the item still opens the first one.
TEST_F(RecentWindow, RelativeCommandLineFileIsListedInFull)
{
    writeFile("rel.fxt", "FIRST text\r\n");
    // In full as the system writes it (on Windows with "\\").
    const QString first = QDir::toNativeSeparators(QDir(folderPath()).absoluteFilePath("rel.fxt"));
    QDir::setCurrent(folderPath());
    start({QStringLiteral("rel.fxt")});
    EXPECT_EQ(doc().CurrentFileName(), "rel.fxt");
    EXPECT_EQ(shownCaption(), "rel.fxt");
    EXPECT_EQ(readFile("QUILLET.ini"), settingsFor({first}));

    window.reset();
    TempFolder elsewhere;
    elsewhere.write("rel.fxt", "OTHER text\r\n");
    QDir::setCurrent(QString::fromStdString(elsewhere.path().string()));
    start();
    EXPECT_EQ(captions(), QStringList{"0: " + first});
    clickRecentItem(0);
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "FIRST");
    EXPECT_TRUE(prompts.texts("message").isEmpty());
    QDir::setCurrent(folderPath());
}

// When "QUILLET.ini" cannot be written at start-up, that is reported and
// changes nothing else: the file is open under its name, unmodified, and
// Ctrl+S writes it without asking for a name.
TEST_F(RecentWindow, SettingsThatCannotBeWrittenAtStartUpStillNameTheFile)
{
    writeFile("texts.fxt", "KEY text\r\n");
    disk.writable = 0;
    start({path("texts.fxt")});
    disk.writable = -1;
    EXPECT_EQ(WithNativeSeparators(prompts.texts("platformError")),
              WithNativeSeparators({QString::fromStdString(FullDiskReport(stdPath("QUILLET.ini"), false))}));
    EXPECT_EQ(shownCaption(), "texts.fxt");
    EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
    EXPECT_EQ(doc().Modified(), 0);

    append(0, 1, "2");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.count("save"), 0);
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\n\r\nKEY text2\r\n"));
}

// Another editor that wrote the list meanwhile keeps what it added when
// this one writes it next.
TEST_F(RecentWindow, AListWrittenByAnotherEditorKeepsItsFiles)
{
    start();
    openFile("a.fxt", "A one\r\n");
    std::vector<std::string> theirs;
    quillet::recent::StoreRecentList(folderPath().toStdString() + "/", stdPath("theirs.fxt"), true, theirs);
    openFile("b.fxt", "B two\r\n");
    EXPECT_EQ(readFile("QUILLET.ini"), settingsFor({path("b.fxt"), path("theirs.fxt"), path("a.fxt")}));
    EXPECT_EQ(captions(), (QStringList{"0: " + path("b.fxt"), "1: " + path("theirs.fxt"), "2: " + path("a.fxt")}));
}

#ifndef _WIN32 // devices of a POSIX system
// An entry that names something there but no regular file (a device) is
// opened like any file, and the read says what it is; only a missing file
// is "Couldn't find".
TEST_F(RecentWindow, AnEntryThatIsNoRegularFileSaysSo)
{
    writeFile("QUILLET.ini", settingsFor({QStringLiteral("/dev/zero")}));
    start();
    clickRecentItem(0);
    EXPECT_TRUE(prompts.texts("message").isEmpty()) << prompts.log().join('\n').toStdString();
    EXPECT_EQ(prompts.texts("platformError"),
              QStringList{"Cannot open file \"/dev/zero\". Not a regular file."});
    EXPECT_EQ(captions(), QStringList{"0: /dev/zero"});
    EXPECT_TRUE(doc().CurrentFileName().empty());
}
#endif

TEST_F(RecentWindow, ClickingAnItemOpensItsFile)
{
    start();
    openFile("a.fxt", "A one\r\n");
    openFile("b.fxt", "B two\r\n");

    clickRecentItem(1);

    EXPECT_EQ(shownCaption(), "a.fxt");
    EXPECT_EQ(doc().CurrentFileName(), stdPath("a.fxt"));
    EXPECT_EQ(doc().Modified(), 0);
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "A");
    EXPECT_EQ(captions(), (QStringList{"0: " + path("a.fxt"), "1: " + path("b.fxt")}));
    EXPECT_EQ(prompts.shown.size(), 2u) << "only the two open dialogs were shown";
}

TEST_F(RecentWindow, ClickingAMissingFileDropsItAndKeepsTheDocument)
{
    start();
    openFile("a.fxt", "A one\r\n");
    openFile("b.fxt", "B two\r\n");
    std::filesystem::remove(stdPath("a.fxt"));

    clickRecentItem(1);

    EXPECT_EQ(prompts.texts("message"), QStringList{"Couldn't find " + path("a.fxt") + "."});
    EXPECT_EQ(captions(), QStringList{"0: " + path("b.fxt")});
    EXPECT_EQ(readFile("QUILLET.ini"), settingsFor({path("b.fxt")}));
    EXPECT_EQ(shownCaption(), "b.fxt");
    EXPECT_EQ(doc().CurrentFileName(), stdPath("b.fxt"));
    EXPECT_EQ(rows().row(0).name, "B");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(RecentWindow, SettingsThatCannotBeWrittenLeaveTheListAsItWas)
{
    start();
    openFile("a.fxt", "A one\r\n");
    const QByteArray before = readFile("QUILLET.ini");

    disk.writable = 0;
    openFile("b.fxt", "B two\r\n");
    disk.writable = -1;

    EXPECT_EQ(WithNativeSeparators(prompts.texts("platformError")),
              WithNativeSeparators({QString::fromStdString(FullDiskReport(stdPath("QUILLET.ini")))}));
    EXPECT_EQ(rows().row(0).name, "B") << "the file itself was opened";
    EXPECT_EQ(readFile("QUILLET.ini"), before);
    EXPECT_EQ(captions(), QStringList{"0: " + path("a.fxt")});
    EXPECT_TRUE(window->isVisible());
}

#ifndef _WIN32 // Windows keeps line breaks out of file names
TEST_F(RecentWindow, PathWithALineBreakIsReportedAndNeverListed)
{
    // The first half of the name is another, existing file, which a stored
    // "FilePass=" line would later name.
    writeFile("notes", "unrelated\n");
    start();
    openFile("a.fxt", "A one\r\n");
    const QByteArray before = readFile("QUILLET.ini");

    openFile("notes\n.fxt", "N text\r\n");
    EXPECT_EQ(prompts.texts("platformError"),
              QStringList{"The path \"" + path("notes\n.fxt") + "\" cannot be kept in the recent-files list."});
    EXPECT_EQ(rows().row(0).name, "N") << "the file itself was opened";
    EXPECT_EQ(readFile("QUILLET.ini"), before);
    EXPECT_EQ(captions(), QStringList{"0: " + path("a.fxt")});

    prompts.saveNames.push_back(path("copy\n.fxt"));
    window->Seveas1Click();
    EXPECT_TRUE(readFile("copy\n.fxt").endsWith("N text\r\n")) << "the file itself was saved";
    EXPECT_EQ(prompts.count("platformError"), 2);
    EXPECT_EQ(readFile("QUILLET.ini"), before);
    EXPECT_EQ(readFile("notes"), "unrelated\n");
}
#endif

TEST_F(RecentWindow, SettingsThatCannotBeWrittenAfterAnItemClickLeaveTheListAsItWas)
{
    start();
    openFile("a.fxt", "A one\r\n");
    openFile("b.fxt", "B two\r\n");
    const QByteArray before = readFile("QUILLET.ini");
    const QStringList listed = captions();
    prompts.shown.clear();

    disk.writable = 0;
    clickRecentItem(1); // a.fxt
    disk.writable = -1;

    EXPECT_EQ(WithNativeSeparators(prompts.texts("platformError")),
              WithNativeSeparators({QString::fromStdString(FullDiskReport(stdPath("QUILLET.ini")))}));
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "A") << "the file itself was opened";
    EXPECT_EQ(readFile("QUILLET.ini"), before);
    EXPECT_EQ(captions(), listed);
    EXPECT_TRUE(window->isVisible());
}

#ifndef _WIN32 // a read that fails: a link to /proc/self/mem
TEST_F(RecentWindow, UnreadableSettingsCloseTheWindowOnceStartUpIsDone)
{
    std::filesystem::create_symlink("/proc/self/mem", stdPath("QUILLET.ini"));
    writeFile("texts.fxt", "KEY text\r\n");
    window = std::make_unique<TMainF>(QStringList{QStringLiteral("quillet"), path("texts.fxt")}, prompts);
    window->show();
    QApplication::setActiveWindow(window.get());
    QTest::qWait(50);

    EXPECT_EQ(prompts.texts("message"), QStringList{"Ошибка чтения строки из файла"});
    EXPECT_EQ(rows().rowCount(), 1) << "the rest of the start-up still ran";
    EXPECT_FALSE(window->isVisible());
}
#endif
