// New, Open, Save, Save as, Add row and Delete row, and what they do to the
// table, CurrentFileName, Modified and the caption.

#include "tests/support/mainwindowfixture.h"
#include "tests/support/nativeseparators.h"
#include "tests/support/systemreasons.h"

#include "document/fxtfile.h"
#include "document/opendocument.h"
#include "files/textfile.h"
#include "ui/backgroundflush.h"
#include "ui/userprompts.h"

#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace quillet::ui;

using UiCommands = MainWindowFixture;

TEST(UiSaveAsPath, ExtensionRule)
{
    const std::pair<const char *, const char *> cases[] = {
        {"texts.txt", "texts.fxt"},
        {"texts", "texts.fxt"},
        {"texts.", "texts.fxt"},
        {"texts.fxt", "texts.fxt"},
        {"/home/u/my.dir/texts", "/home/u/my.dir/texts.fxt"},
        {"/home/u/my.dir/texts.old.txt", "/home/u/my.dir/texts.old.fxt"},
        {"D:\\my.dir\\texts", "D:\\my.dir\\texts.fxt"},
        {"D:texts", "D:texts.fxt"},
        {"/home/u/.hidden", "/home/u/.fxt"},
    };
    for (const auto &[chosen, expected] : cases)
        EXPECT_EQ(quillet::document::FxtSaveAsPath(chosen), expected) << chosen;
}

TEST(UiSaveAsPath, FileNameWithoutFolder)
{
    const std::pair<const char *, const char *> cases[] = {
        {"/home/u/texts.fxt", "texts.fxt"},
        {"texts.fxt", "texts.fxt"},
        {"sub/", ""},
#ifdef _WIN32
        {"D:\\dir\\a.fxt", "a.fxt"},
        {"D:a.fxt", "a.fxt"},
#else
        // Only "/" separates folders here; "\" and ":" are ordinary
        // characters of a file name.
        {"/x/y:z.fxt", "y:z.fxt"},
        {"a\\b.fxt", "a\\b.fxt"},
        {"/x/D:\\dir\\a.fxt", "D:\\dir\\a.fxt"},
#endif
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(quillet::document::FileNameOfPath(path), expected) << path;
}

TEST_F(UiCommands, OpenShowsTheFileAndNamesIt)
{
    start();
    QTest::keyClicks(cell(0, 0), "OLD");
    openFile("texts.fxt", "# comment\r\nKEY1 Hello\r\nKEY2 World\r\n");
    ASSERT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().row(0).name, "KEY1");
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
    EXPECT_EQ(shownCaption(), "texts.fxt");
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(table()->currentRow(), 0);
}

#ifndef _WIN32 // ":" and "\\" separate the folders of a Windows path
TEST_F(UiCommands, CaptionIsTheWholeFileNameAfterTheLastSlash)
{
    start();
    openFile("y:z\\w.fxt", "KEY1 Hello\r\n");
    EXPECT_EQ(shownCaption(), "y:z\\w.fxt");
}
#endif

TEST_F(UiCommands, CancelledDialogsChangeNothing)
{
    start();
    QTest::keyClicks(cell(0, 0), "K");
    window->ToolButton3Click();  // open, cancelled
    window->Seveas1Click();      // save as, cancelled
    window->ToolButton6Click();  // save without a name asks for one, cancelled
    EXPECT_EQ(prompts.count("open"), 1);
    EXPECT_EQ(prompts.count("save"), 2);
    EXPECT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_TRUE(doc().CurrentFileName().empty());
    EXPECT_EQ(shownCaption(), "Quillet (Rus)");
}

TEST_F(UiCommands, FailedOpenKeepsRowsReadButForgetsThePath)
{
    start();
    openFile("good.fxt", "A 1\r\n");
    openFile("dup.fxt", "KEY1 a\r\nKEY1 b\r\n");
    EXPECT_EQ(prompts.texts("platformError"), QStringList{"A key with the name of \"KEY1\" already exists."});
    EXPECT_EQ(rows().rowCount(), 1);
    EXPECT_TRUE(doc().CurrentFileName().empty());
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(shownCaption(), "good.fxt");

    // A later Save asks for a name rather than shortening dup.fxt.
    window->ToolButton6Click();
    EXPECT_EQ(prompts.count("save"), 1);
    EXPECT_EQ(readFile("dup.fxt"), "KEY1 a\r\nKEY1 b\r\n");

    prompts.openNames.push_back(path("absent.fxt"));
    window->ToolButton3Click();
    EXPECT_EQ(prompts.count("platformError"), 2);
    EXPECT_EQ(model()->documentRowCount(), 0);
    EXPECT_TRUE(doc().CurrentFileName().empty());
}

TEST_F(UiCommands, SaveWritesTheFileAndClearsModified)
{
    start();
    openFile("texts.fxt", "key1 Hello\r\nNONAME\r\n");
    append(0, 1, " you");
    ASSERT_EQ(doc().Modified(), 1);
    window->ToolButton6Click();
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(prompts.count("save"), 0);
    const QByteArray written = readFile("texts.fxt");
    EXPECT_TRUE(written.endsWith("\r\n\r\nKEY1 Hello you\r\n")) << written.constData();
}

TEST_F(UiCommands, SaveAsAppliesTheExtensionRuleAndNamesTheDocument)
{
    start();
    QTest::keyClicks(cell(0, 0), "K");
    QTest::keyClicks(cell(0, 1), "v");
    prompts.saveNames.push_back(path("out.txt"));
    window->Seveas1Click();
    EXPECT_EQ(doc().CurrentFileName(), stdPath("out.fxt"));
    EXPECT_EQ(shownCaption(), "out.fxt");
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_TRUE(readFile("out.fxt").endsWith("\r\n\r\nK v\r\n"));
    EXPECT_FALSE(QFile::exists(path("out.txt")));
}

// Save as from the File menu asks before it replaces a file, also one the
// ".fxt" rule reaches from another name typed; No shows the dialog again at
// the name typed. A Save as that fails keeps the document's own name, so
// Ctrl+S then writes its own file.
TEST_F(UiCommands, SaveAsAsksBeforeReplacingAndAFailedOneKeepsTheName)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    append(0, 1, "2");
    writeFile("victim.fxt", "V kept\r\n");
    prompts.saveNames = {path("victim.txt"), QString()};
    prompts.yesNo = {false};
    control<QAction>("Seveas1")->trigger();
    EXPECT_EQ(prompts.texts("ask"), QStringList{path("victim.fxt") + " already exists. Replace it?"});
    EXPECT_EQ(prompts.texts("save"), (QStringList{QString(), path("victim.txt")}));
    EXPECT_EQ(readFile("victim.fxt"), "V kept\r\n");
    EXPECT_EQ(shownCaption(), "texts.fxt");

    QDir().mkdir(path("dir.fxt"));
    prompts.saveNames = {path("dir.txt")};
    control<QAction>("Seveas1")->trigger();
    EXPECT_EQ(prompts.count("platformError"), 1);
    EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.count("platformError"), 1);
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\n\r\nA 12\r\n"));
    EXPECT_EQ(doc().Modified(), 0);
}

TEST_F(UiCommands, FailedSavesReportAndKeepTheState)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    append(0, 1, "2");
    disk.writable = 3;
    window->ToolButton6Click();
    disk.writable = -1;
    EXPECT_EQ(WithNativeSeparators(prompts.texts("platformError")),
              WithNativeSeparators({QString::fromStdString(FullDiskReport(stdPath("texts.fxt")))}));
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(readFile("texts.fxt"), "A 1\r\n");

    // Save as into a folder that does not exist: the old name is kept.
    prompts.saveNames.push_back(path("no/such/folder/x"));
    window->Seveas1Click();
    ASSERT_EQ(prompts.count("platformError"), 2);
    EXPECT_TRUE(prompts.texts("platformError")[1].startsWith("Cannot create file"));
    EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
    EXPECT_EQ(shownCaption(), "texts.fxt");
    EXPECT_EQ(doc().Modified(), 1);
}

#ifndef _WIN32 // the slow disk is stood in for through the POSIX flush seam
// The program flushes a save's bytes beside the window, which keeps its
// event loop going without user input: the save still returns with the
// file written and in place, a failed flush is reported as before, and a
// close asked for meanwhile waits for the save to end.
TEST_F(UiCommands, ASaveFlushesBesideTheWindowAndEndsBeforeAClose)
{
    static bool failFlush = false;
    struct Flushing
    {
        Flushing()
        {
            quillet::files::SetFlushRunner(FlushInBackground);
            // The disk takes its time; on failure it says EIO.
            quillet::files::SetSyncForTesting([](int fd) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                if (failFlush)
                    return errno = EIO, -1;
                return ::fsync(fd);
            });
        }
        ~Flushing()
        {
            quillet::files::SetFlushRunner(nullptr);
            quillet::files::SetSyncForTesting(nullptr);
        }
    } flushing;
    start();
    openFile("texts.fxt", "A 1\r\n");
    append(0, 1, "2");

    // While the bytes are flushed, the event loop runs: a timer due
    // meanwhile fires, and the file is not yet replaced then.
    QByteArray seenDuringFlush;
    bool wasRunning = false;
    QTimer::singleShot(50, [&] {
        wasRunning = FlushRunning();
        seenDuringFlush = readFile("texts.fxt");
    });
    window->ToolButton6Click();
    EXPECT_TRUE(wasRunning);
    EXPECT_EQ(seenDuringFlush, "A 1\r\n");
    EXPECT_FALSE(FlushRunning());
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\n\r\nA 12\r\n"));
    EXPECT_EQ(doc().Modified(), 0);

    // A flush that fails: reported, the old file kept, still modified.
    append(0, 1, "3");
    failFlush = true;
    window->ToolButton6Click();
    failFlush = false;
    ASSERT_EQ(prompts.count("platformError"), 1);
    EXPECT_TRUE(prompts.texts("platformError")[0].contains("Input/output error")) << prompts.log().join('\n').toStdString();
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\n\r\nA 12\r\n"));
    EXPECT_EQ(doc().Modified(), 1);

    // The window asked to close during a flush closes once the save is
    // done, and asks nothing: the document was saved.
    QTimer::singleShot(50, [&] { window->close(); });
    window->ToolButton6Click();
    EXPECT_TRUE(window->isVisible());
    QTRY_VERIFY(!window->isVisible());
    EXPECT_EQ(prompts.count("ask"), 0);
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\n\r\nA 123\r\n"));
}
#endif

TEST_F(UiCommands, NewEmptiesTheTableButKeepsTheCaption)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    QTest::keyClicks(cell(1, 1), "x");
    window->ToolButton1Click();
    EXPECT_EQ(model()->documentRowCount(), 0);
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_TRUE(doc().CurrentFileName().empty());
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(shownCaption(), "texts.fxt");
}

TEST_F(UiCommands, AddRowAppendsOrReusesTheCurrentEmptyRow)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    cell(0, 0);
    window->ToolButton8Click();
    window->ToolButton8Click();
    ASSERT_EQ(rows().rowCount(), 4);
    EXPECT_EQ(rows().row(2), (quillet::document::Row{}));
    EXPECT_EQ(rows().row(3), (quillet::document::Row{}));
    EXPECT_EQ(table()->currentRow(), 0);
    EXPECT_EQ(doc().Modified(), 1);

    // Saving leaves the nameless rows out; the current empty row is reused.
    window->ToolButton6Click();
    ASSERT_EQ(doc().Modified(), 0);
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\n\r\nA 1\r\nB 2\r\n"));
    table()->goToCell(3, 0);
    ASSERT_EQ(rows().rowCount(), 4);
    window->ToolButton8Click();
    EXPECT_EQ(rows().rowCount(), 4);
    EXPECT_EQ(doc().Modified(), 1);
}

TEST_F(UiCommands, AddRowOnTheEmptyDocumentMakesItsFirstRow)
{
    start();
    window->ToolButton8Click();
    EXPECT_EQ(model()->documentRowCount(), 1);
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(doc().Modified(), 1);
}

TEST_F(UiCommands, DeleteRow)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\nC 3\r\n");
    cell(1, 1);
    window->ToolButton10Click();
    ASSERT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().row(1).name, "C");
    EXPECT_EQ(table()->currentRow(), 1);
    EXPECT_EQ(doc().Modified(), 1);

    window->ToolButton10Click(); // the last row: the one above becomes current
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(table()->currentRow(), 0);

    window->ToolButton10Click(); // a single row: the table is emptied
    EXPECT_EQ(model()->documentRowCount(), 0);
    doc().setModified(0);
    window->ToolButton10Click(); // emptying an empty table is no change
    EXPECT_EQ(doc().Modified(), 0);
}

// New, Open and Open Recent ask before unsaved work is replaced; Yes saves
// first, and a cancelled save stops the command. Driven by the keys and the
// recent menu, with each prompt a real modal box in the suite's second run.
TEST_F(UiCommands, ReplacingUnsavedWorkAsksTheCloseQuestion)
{
    start();
    openWithKeys("texts.fxt"); // missing: reported, nothing to lose yet
    writeFile("texts.fxt", "A 1\r\n");
    writeFile("other.fxt", "B 2\r\n");
    openWithKeys("texts.fxt");
    QTest::keyClicks(cell(0, 1), "9");
    ASSERT_EQ(doc().Modified(), 1);
    const int before = prompts.texts("ask").size();

    // Ctrl+N, No: the edit is given up.
    prompts.yesNo = {false};
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(prompts.texts("ask").mid(before), QStringList{"Save changes to file?"});
    EXPECT_EQ(model()->documentRowCount(), 0);
    EXPECT_EQ(readFile("texts.fxt"), "A 1\r\n");

    // Ctrl+O, Yes: saved to texts.fxt, then other.fxt opened.
    openWithKeys("texts.fxt");
    QTest::keyClicks(cell(0, 1), "9");
    const QByteArray edited = QByteArray::fromStdString(quillet::document::FxtFileBytes(rows()));
    prompts.yesNo = {true};
    openWithKeys("other.fxt");
    EXPECT_EQ(readFile("texts.fxt"), edited);
    EXPECT_EQ(doc().CurrentFileName(), stdPath("other.fxt"));

    // Open Recent on a new document, Yes, save dialog cancelled: kept.
    prompts.yesNo = {false};
    QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClicks(cell(0, 0), "NEW");
    prompts.yesNo = {true};
    QAction *recent = control<QMenu>("OpenRecent1")->actions().value(0);
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    QApplication::processEvents();
    EXPECT_EQ(prompts.count("save"), 1);
    EXPECT_EQ(rows().row(0).name, "NEW");
    EXPECT_EQ(doc().Modified(), 1);
}

// A file whose text a NUL ends opens up to it, and the user is told what a
// Save would drop: on Open and on the start-up's file.
TEST_F(UiCommands, OpeningAFileWithANulSaysWhatASaveWouldDrop)
{
    const QByteArray bytes("A 1\r\nB 2\0\r\nC 3\r\n", 16);
    writeFile("cut.fxt", bytes);
    start({path("cut.fxt")});
    const QString notice = "\"" + path("cut.fxt")
                           + "\" holds a NUL byte at line 2: the 7 bytes after it are not read, and a Save will "
                             "drop them";
    EXPECT_EQ(prompts.texts("message"), QStringList{notice});
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(shownCaption(), "cut.fxt");

    openFile("cut.fxt", bytes);
    QApplication::processEvents();
    EXPECT_EQ(prompts.texts("message"), QStringList({notice, notice}));
    EXPECT_EQ(doc().Modified(), 0);
    // The table stays usable after the box.
    append(1, 1, "x");
    EXPECT_EQ(rows().row(1).text, "2x");
}

// The file named on the command line is watched as an opened one is.
TEST_F(UiCommands, SaveAsksBeforeOverwritingTheStartUpFileChangedOnDisk)
{
    writeFile("texts.fxt", "A 1\r\n");
    start({path("texts.fxt")});
    ASSERT_EQ(rows().rowCount(), 1);
    QTest::keyClicks(cell(0, 1), "9");
    writeFile("texts.fxt", "A 1\r\nB written elsewhere\r\n");

    prompts.yesNo = {false};
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(prompts.texts("ask"),
              QStringList{"The file has changed on disk since it was opened. Overwrite it?"});
    EXPECT_EQ(readFile("texts.fxt"), "A 1\r\nB written elsewhere\r\n");
    EXPECT_EQ(doc().Modified(), 1);
}

// Esc or the close box on the question before New, Open or Open Recent
// cancels the command: nothing is saved and nothing replaced. (The question
// when the program closes keeps Esc = No.)
TEST_F(UiCommands, CancellingTheQuestionKeepsTheWorkAndTheFile)
{
    start();
    writeFile("other.fxt", "B 2\r\n");
    openWithKeys("other.fxt");
    writeFile("texts.fxt", "A 1\r\n");
    openWithKeys("texts.fxt");
    QTest::keyClicks(cell(0, 1), "9");
    ASSERT_EQ(doc().Modified(), 1);
    const std::string edited = quillet::document::FxtFileBytes(rows());
    const std::vector<std::pair<const char *, std::function<void()>>> commands = {
        {"Ctrl+N", [this] { QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier); }},
        {"Ctrl+O", [this] {
             prompts.openNames.push_back(path("other.fxt"));
             QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
         }},
        {"Open Recent", [this] { control<QMenu>("OpenRecent1")->actions().value(1)->trigger(); }},
    };
    for (const auto &[name, run] : commands) {
        SCOPED_TRACE(name);
        const int asked = prompts.count("ask");
        prompts.yesNoCancel = {UserPrompts::Answer::Cancel};
        run();
        QApplication::processEvents();
        EXPECT_EQ(prompts.count("ask"), asked + 1);
        EXPECT_EQ(prompts.count("save"), 0);
        EXPECT_EQ(readFile("texts.fxt"), "A 1\r\n");
        EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
        EXPECT_EQ(quillet::document::FxtFileBytes(rows()), edited);
        EXPECT_EQ(doc().Modified(), 1);
        EXPECT_EQ(shownCaption(), "texts.fxt");
    }
}

TEST_F(UiCommands, SaveAsksBeforeOverwritingAFileChangedOnDisk)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    QTest::keyClicks(cell(0, 1), "9");
    writeFile("texts.fxt", "A 1\r\nB written elsewhere\r\n");

    prompts.yesNo = {false};
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(prompts.texts("ask"),
              QStringList{"The file has changed on disk since it was opened. Overwrite it?"});
    EXPECT_EQ(readFile("texts.fxt"), "A 1\r\nB written elsewhere\r\n");
    EXPECT_EQ(doc().Modified(), 1);

    prompts.yesNo = {true};
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(readFile("texts.fxt"), QByteArray::fromStdString(quillet::document::FxtFileBytes(rows())));
    EXPECT_EQ(doc().Modified(), 0);
}

// The same through the real message box: Esc and the close box on the
// question before New leave the work where it was.
TEST_F(UiCommands, EscapeOrTheCloseBoxOnTheRealQuestionKeepTheWork)
{
    DesktopPrompts desktop;
    windowPrompts = &desktop;
    writeFile("texts.fxt", "A 1\r\n");
    start({path("texts.fxt")});
    QTest::keyClicks(cell(0, 1), "9");
    ASSERT_EQ(doc().Modified(), 1);
    const std::string typed(rows().row(0).text);
    const std::vector<std::pair<const char *, std::function<void(QMessageBox *)>>> answers = {
        {"Esc", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"close box", [](QMessageBox *box) { box->close(); }},
    };
    for (const auto &[name, answer] : answers) {
        SCOPED_TRACE(name);
        bool asked = false;
        // Answers the box once it is up (it runs its own event loop).
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                answerer.stop();
                asked = box->text() == "Save changes to file?";
                answer(box);
            }
        });
        answerer.start(5);
        QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        answerer.stop();
        EXPECT_TRUE(asked);
        ASSERT_EQ(rows().rowCount(), 1);
        EXPECT_EQ(rows().row(0).text, typed);
        EXPECT_EQ(doc().CurrentFileName(), stdPath("texts.fxt"));
        EXPECT_EQ(doc().Modified(), 1);
        EXPECT_EQ(readFile("texts.fxt"), "A 1\r\n");
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
}
