// The recent-files list through the real main window offscreen: Open, Save
// as and the command-line file list their file, the list survives a
// restart, and its items reopen files from File > "Open Recent".

#include "tests/support/mainwindowfixture.h"

#include <QAction>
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

    EXPECT_EQ(prompts.texts("platformError"),
              QStringList{"Stream write error in file \"" + path("QUILLET.ini")
                          + "\". No space left on device. The file is unchanged."});
    EXPECT_EQ(rows().row(0).name, "B") << "the file itself was opened";
    EXPECT_EQ(readFile("QUILLET.ini"), before);
    EXPECT_EQ(captions(), QStringList{"0: " + path("a.fxt")});
    EXPECT_TRUE(window->isVisible());
}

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

    EXPECT_EQ(prompts.texts("platformError"),
              QStringList{"Stream write error in file \"" + path("QUILLET.ini")
                          + "\". No space left on device. The file is unchanged."});
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "A") << "the file itself was opened";
    EXPECT_EQ(readFile("QUILLET.ini"), before);
    EXPECT_EQ(captions(), listed);
    EXPECT_TRUE(window->isVisible());
}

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
