// Large and hostile files opened through the real window, and a close with
// unsaved changes under every answer and every fault of the save: the work
// stays in the window until it is safely written or the user said No.

#include "tests/reliability/gametext.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/nativeseparators.h"
#include "tests/support/systemreasons.h"

#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "fuzz/referencerules.h"
#include "recent/recentlist.h"
#include "ui/alfabet.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <filesystem>
#include <random>

using namespace quillet::ui;

namespace {

using reliability::GameText;

// The report of a file that cannot be created, for the system's reason,
// with the system's separators (on Windows a folder the test names with "/"
// and the file the program adds with "\" may meet in one path).
QString cannotCreate(const QString &path, const std::string &reason)
{
    return UserPrompts::withFinalPeriod("Cannot create file \"" + QDir::toNativeSeparators(path) + "\". "
                                        + QString::fromStdString(reason));
}

// Returns the reports shown, with the system's separators.
QStringList nativeReports(const FakePrompts &prompts)
{
    return WithNativeSeparators(prompts.reports());
}

// The main window started before each test, once the program folder holds
// what prepareProgramFolder puts there.
class StartedWindow : public MainWindowFixture
{
protected:
    // An ASSERT that fails in a called function ends that function alone, so HasFatalFailure is
    // asked after each step; otherwise the set-up would run on with a window that may not be
    // there.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Must come before start(): ReliabilityRecentListWrite puts its settings file here and
        // then counts on the started window having read two entries from it.
        prepareProgramFolder();
        start();
        ASSERT_FALSE(HasFatalFailure());
        // The tests work the window through key shortcuts, and Qt delivers these to the active
        // window.
        ASSERT_TRUE(window->isActiveWindow());
    }

    // Puts what the program folder must hold before the window starts.
    virtual void prepareProgramFolder() {}
};

// Opens a file through the window and compares the outcome with the reference reading of the same
// bytes, down to the caption and the reports.
class ReliabilityWindowOpen : public StartedWindow
{
protected:
    // Writes entries as an FXT file, opens it with Ctrl+O and checks that
    // the document and the table hold exactly the rows the rules give.
    void openAndExpect(const std::string &bytes, const QString &expectedReport = {})
    {
        quillet::files::WriteFileSafely(stdPath("input.fxt"), bytes);
        openWithKeys("input.fxt");

        // The wanted rows come from a second reading of the rules, not from the program's loader.
        // They end before the first refused name, so a file that is refused part-way must still
        // leave its earlier rows in the table.
        reference::Accepted want = reference::AcceptedEntries(reference::FxtEntries(bytes));
        const quillet::document::DocumentTable &table = window->document().table();
        // Guards the indexing below: with equal counts, entries[i] exists for each table row.
        ASSERT_EQ(table.rowCount(), static_cast<int>(want.entries.size()));
        for (int i = 0; i < table.rowCount(); ++i) {
            const reference::Entry &e = want.entries[static_cast<size_t>(i)];
            // The reference keeps texts in the game's encoding and the table in the display one,
            // so the wanted text is converted before the comparison.
            if (table.row(i).name != e.name || table.row(i).text != GXT2Rus::GameToDisplay(e.gameText)) {
                // Stops at the first difference; in a file of a million rows one shifted row would
                // otherwise report a failure for each row after it.
                ADD_FAILURE() << "row " << i << " differs from the file";
                return;
            }
        }
        EXPECT_EQ(window->contentModel()->documentRowCount(), table.rowCount());
        // A document without rows would make last -1. Of the cells as shown, just the last row is
        // looked at, which proves the view reaches the end of the file without asking for a
        // million cells.
        if (table.rowCount() > 0) {
            int last = table.rowCount() - 1;
            EXPECT_EQ(shown(last, 0), decoded(table.row(last).name));
            EXPECT_EQ(shown(last, 1), decoded(table.row(last).text));
        }
        EXPECT_EQ(prompts.reports(), expectedReport.isEmpty() ? QStringList() : QStringList{expectedReport});
        // After a refused file neither the caption nor Modified is checked here; a test that
        // expects a report checks the caption itself.
        if (expectedReport.isEmpty()) {
            EXPECT_EQ(shownCaption(), QStringLiteral("input.fxt"));
            EXPECT_EQ(window->document().Modified(), 0);
        }
    }
};

TEST_F(ReliabilityWindowOpen, FiftyMegabyteFile)
{
    std::string bytes;
    for (size_t i = 0; i < 100000; ++i)
        bytes += "LONG_KEY_" + std::to_string(i) + " " + GameText(500, i) + "\r\n";
    // 100000 texts of 500 bytes already make 50,000,000, and names and line ends come on top. The
    // check fails the test if GameText ever gives shorter texts, rather than letting a smaller
    // file pass for this size.
    ASSERT_GE(bytes.size(), 50u * 1000 * 1000);
    openAndExpect(bytes);
}

TEST_F(ReliabilityWindowOpen, MillionEntriesThenSaveWithKeys)
{
    std::string bytes;
    // Text lengths run from 8 to 31 and start over: entry 23 asks for 31, entry 24 for 8 again.
    // The lines end with LF alone, unlike the CR LF of the test above.
    for (size_t i = 0; i < 1000000; ++i)
        bytes += "E" + std::to_string(i) + " " + GameText(8 + i % 24, i) + "\n";
    openAndExpect(bytes);

    typeIntoCell(0, 1, "!");
    EXPECT_EQ(window->document().Modified(), 1);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(window->document().Modified(), 0);
    // Compared with the bytes made from the table, not with the input: the "!" was typed in
    // between.
    EXPECT_EQ(TempFolder::read(stdPath("input.fxt")), quillet::document::FxtFileBytes(window->document().table()));
}

TEST_F(ReliabilityWindowOpen, TenMegabyteLine)
{
    openAndExpect("HUGE " + GameText(10 * 1024 * 1024, 3) + "\r\n");
}

TEST_F(ReliabilityWindowOpen, BinaryGarbageStopsWhereTheRulesSay)
{
    // A fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string bytes(1 << 20, '\0');
    for (char &c : bytes) {
        c = static_cast<char>(random());
        // A NUL would end the file and a "=" would be refused with a different message; either
        // could stop the read before a name comes twice.
        if (c == '\0' || c == '=')
            c = '\n'; // read on far enough to meet a duplicate name
    }
    reference::Accepted want = reference::AcceptedEntries(reference::FxtEntries(bytes));
    // The report expected below is built from stopName as a duplicate, so the reference must
    // really have stopped for that reason.
    ASSERT_EQ(want.stop, reference::Stop::Duplicate);
    openAndExpect(bytes, UserPrompts::withFinalPeriod(
                             QString::fromStdString(quillet::document::DuplicateNameMessage(want.stopName))));
    // The failed open did not pass the partial table off as the file.
    EXPECT_EQ(shownCaption(), QStringLiteral("Quillet (Rus)"));
}

TEST_F(ReliabilityWindowOpen, EveryByteValueInNamesAndTexts)
{
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        char c = static_cast<char>(b);
        if (c == '\r' || c == '\n' || c == ' ' || c == '=')
            continue;
        // The number after the byte keeps names apart even where case is ignored: "A" gives NA65
        // and "a" gives Na97.
        bytes += std::string("N") + c + std::to_string(b) + " t" + c + "t\r\n";
    }
    openAndExpect(bytes);
    // openAndExpect looks at the shown cells of the last row alone; here the name in each row is
    // read back through the view.
    for (int i = 0; i < window->document().table().rowCount(); ++i)
        ASSERT_EQ(shown(i, 0), decoded(window->document().table().row(i).name)) << "row " << i;
}

// Each test makes unsaved work, sets the answers and the fault, and only then closes, since the
// question is asked during the close. The rows kept in edited tell afterwards whether the work
// survived.
class ReliabilityWindowClose : public StartedWindow
{
protected:
    // Opens a small file and changes its first text by typing.
    void openAndEdit()
    {
        quillet::files::WriteFileSafely(stdPath("texts.fxt"), "A 1\r\nB 2\r\n");
        openWithKeys("texts.fxt");
        typeIntoCell(0, 1, "9");
        ASSERT_EQ(window->document().Modified(), 1);
        // Taken after the typing, so a later comparison fails if the edit itself is lost, not just
        // if rows go missing.
        edited = window->document().table().copyRows();
    }

    // Types one entry into the untitled document.
    void typeUntitledEntry()
    {
        // The name is in upper case because saving writes names upper-cased: a lower-case one in
        // the table would come back different when the saved file is compared with edited.
        typeIntoCell(0, 0, "KEY");
        typeIntoCell(0, 1, "text");
        ASSERT_EQ(window->document().Modified(), 1);
        edited = window->document().table().copyRows();
    }

    // Closes with Ctrl+Q. Returns whether the window closed.
    bool closeWithKeys()
    {
        window->activateWindow();
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
        QApplication::processEvents();
        // Closing is judged by visibility. The window object lives on in the fixture, so tests
        // still read its document after a successful close.
        return !window->isVisible();
    }

    // Needs openAndEdit or typeUntitledEntry first, which fill edited. Modified must stay 1 as
    // well: at 0 the rows would still be there, but the document would count as saved.
    void expectWorkKept()
    {
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->document().table().copyRows(), edited);
        EXPECT_EQ(window->document().Modified(), 1);
    }

    std::vector<quillet::document::Row> edited;
};

TEST_F(ReliabilityWindowClose, NoClosesAndLeavesTheFile)
{
    openAndEdit();
    prompts.yesNo = {false};
    EXPECT_TRUE(closeWithKeys());
    EXPECT_EQ(prompts.texts("ask"), QStringList{"Save changes to file?"});
    // The bytes from before the edit: the typed "9" must not have reached the file.
    EXPECT_EQ(TempFolder::read(stdPath("texts.fxt")), "A 1\r\nB 2\r\n");
}

TEST_F(ReliabilityWindowClose, FailedSaveKeepsTheWorkUntilItIsWritten)
{
    openAndEdit();
    // The disk fills half-way through the save.
    disk.writable = 20;
    prompts.yesNo = {true};
    EXPECT_FALSE(closeWithKeys());
    EXPECT_EQ(nativeReports(prompts), WithNativeSeparators({QString::fromStdString(FullDiskReport(stdPath("texts.fxt")))}));
    expectWorkKept();
    // The save broke off part-way, yet the old file must be whole, neither cut short nor mixed
    // with new bytes.
    EXPECT_EQ(TempFolder::read(stdPath("texts.fxt")), "A 1\r\nB 2\r\n");

    // Still working: the next close asks again and the save goes through.
    disk.writable = -1;
    prompts.yesNo = {true};
    EXPECT_TRUE(closeWithKeys());
    // Questions add up over both closes: one for the failed attempt and one for this.
    EXPECT_EQ(prompts.texts("ask").size(), 2);
    EXPECT_EQ(TempFolder::read(stdPath("texts.fxt")), quillet::document::FxtFileBytes(window->document().table()));
    EXPECT_EQ(window->document().Modified(), 0);
}

TEST_F(ReliabilityWindowClose, TargetReplacedByAFolderKeepsTheWork)
{
    openAndEdit();
    std::filesystem::remove(stdPath("texts.fxt"));
    // A folder under the file's own name makes creating the file fail whatever room the disk has.
    std::filesystem::create_directory(stdPath("texts.fxt"));
    prompts.yesNo = {true};
    EXPECT_FALSE(closeWithKeys());
    EXPECT_EQ(nativeReports(prompts),
              QStringList{cannotCreate(path("texts.fxt"), FolderInPlaceReason())});
    expectWorkKept();
    // No answers the next question; the work was given up on purpose.
    prompts.yesNo = {false};
    EXPECT_TRUE(closeWithKeys());
}

TEST_F(ReliabilityWindowClose, FileRemovedWhileOpenIsWrittenAnew)
{
    openAndEdit();
    // With the old file gone the save has nothing to replace and must create the file without a
    // report.
    std::filesystem::remove(stdPath("texts.fxt"));
    prompts.yesNo = {true};
    EXPECT_TRUE(closeWithKeys());
    EXPECT_TRUE(prompts.reports().isEmpty());
    quillet::document::DocumentTable reread;
    quillet::document::LoadFxtFile(stdPath("texts.fxt"), reread);
    EXPECT_EQ(reread.copyRows(), edited);
}

TEST_F(ReliabilityWindowClose, UntitledSaveIntoAMissingFolderKeepsTheWork)
{
    typeUntitledEntry();
    prompts.yesNo = {true};
    // The name is given without an extension; the report below and the file read at the end both
    // carry ".fxt", which the program adds.
    prompts.saveNames = {path("missing/new")};
    EXPECT_FALSE(closeWithKeys());
    EXPECT_EQ(nativeReports(prompts), QStringList{cannotCreate(path("missing/new.fxt"), MissingFolderReason())});
    expectWorkKept();
    // The save must not create the missing folder by itself.
    EXPECT_FALSE(std::filesystem::exists(stdPath("missing")));

    // The failed Save as gave the document no name: the next close asks for
    // one again, and saves there once it can.
    std::filesystem::create_directory(stdPath("missing"));
    prompts.yesNo = {true};
    prompts.saveNames = {path("missing/new")};
    EXPECT_TRUE(closeWithKeys());
    EXPECT_EQ(prompts.count("save"), 2);
    quillet::document::DocumentTable reread;
    quillet::document::LoadFxtFile(stdPath("missing/new.fxt"), reread);
    EXPECT_EQ(reread.copyRows(), edited);
}

TEST_F(ReliabilityWindowClose, UntitledWithTheSaveDialogCancelledKeepsTheWork)
{
    typeUntitledEntry();
    prompts.yesNo = {true}; // and no name from the save dialog
    EXPECT_FALSE(closeWithKeys());
    EXPECT_TRUE(prompts.reports().isEmpty());
    expectWorkKept();
    // Still untitled, so a cancelled dialog leaves no half-chosen name behind.
    EXPECT_TRUE(window->document().CurrentFileName().empty());
}

class ReliabilityFontsDialogSave : public StartedWindow
{
protected:
    // Brings each test to the same point: the dialog is open with its first symbol changed to "#"
    // and not yet saved, and the map and the file are remembered as they were before.
    void SetUp() override
    {
        StartedWindow::SetUp();
        QDir::setCurrent(folderPath());
        // Loaded from the test's folder before mapBefore is taken, so the remembered map belongs
        // to the FONTS.dtf that the dialog will write over.
        ASSERT_TRUE(GXT2Rus::LoadFontMap(folderPath().toStdString()));
        mapBefore = GXT2Rus::FontMap();
        fileBefore = TempFolder::read(stdPath("FONTS.dtf"));
        dialog = std::make_unique<TFonts>(prompts, window.get());
        // The dialog writes under the same limit as the fixture's disk, so setting disk.writable
        // in a test reaches its save too.
        dialog->setIoLimits(&disk);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QLineEdit *edit1 = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        ASSERT_NE(edit1, nullptr);
        // Selected first so that "#" replaces the symbol instead of being added to it.
        edit1->selectAll();
        QTest::keyClicks(edit1, QStringLiteral("#"));
        ASSERT_EQ(edit1->text(), QStringLiteral("#"));
    }

    void TearDown() override
    {
        // The dialog was given the window as well as the address of disk, so it goes first, while
        // both still exist.
        dialog.reset();
        StartedWindow::TearDown();
    }

    void clickSave()
    {
        // The button is found by its caption. If that changes, nothing is clicked and the tests
        // fail at the missing report or the dialog that stays open.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Save Changes"))
                QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }

    // A failed save must leave four things alone: the open dialog, the map in memory, the file,
    // and the "#" typed but not yet saved.
    void expectNothingChanged()
    {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(GXT2Rus::FontMap(), mapBefore) << "the map was reloaded after a failed write";
        EXPECT_EQ(TempFolder::read(stdPath("FONTS.dtf")), fileBefore);
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("#"));
    }

    std::string mapBefore;
    std::string fileBefore;
    std::unique_ptr<TFonts> dialog;
};

TEST_F(ReliabilityFontsDialogSave, FullDiskKeepsTheDialogAndTheMapThenSaves)
{
    disk.writable = 60;
    clickSave();
    EXPECT_EQ(nativeReports(prompts), WithNativeSeparators({QString::fromStdString(FullDiskReport(stdPath("FONTS.dtf")))}));
    expectNothingChanged();

    disk.writable = -1;
    clickSave();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(GXT2Rus::FontMap()[0], '#');
    // Edit1 stands for the first byte of the map: substr(1) drops the old one, "#" takes its place
    // and the rest must be unchanged.
    EXPECT_EQ(TempFolder::read(stdPath("FONTS.dtf")), "SYMB=#" + mapBefore.substr(1) + "\r\n");
}

TEST_F(ReliabilityFontsDialogSave, FolderInTheFilesPlaceIsReported)
{
    std::filesystem::remove(stdPath("FONTS.dtf"));
    std::filesystem::create_directory(stdPath("FONTS.dtf"));
    // Read again now that a folder stands there, so that expectNothingChanged compares the folder
    // with itself and not with the file removed above.
    fileBefore = TempFolder::read(stdPath("FONTS.dtf"));
    clickSave();
    EXPECT_EQ(nativeReports(prompts),
              QStringList{cannotCreate(path("FONTS.dtf"), FolderInPlaceReason())});
    expectNothingChanged();
}

class ReliabilityRecentListWrite : public StartedWindow
{
protected:
    void prepareProgramFolder() override
    {
        quillet::files::WriteFileSafely(stdPath("old.fxt"), "OLD 1\r\n");
        // Two entries, of which the test creates just the first file; SetUp then requires both in
        // the list.
        quillet::files::WriteFileSafely(stdPath("QUILLET.ini"),
                                 "FilePass=" + stdPath("old.fxt") + "\r\nFilePass=/texts/b.fxt\r\n");
        settingsBefore = TempFolder::read(stdPath("QUILLET.ini"));
    }

    QStringList recentItems() const
    {
        QStringList out;
        for (QAction *a : control<QMenu>("OpenRecent1")->actions())
            out << a->text();
        return out;
    }

    // The list lives in three places, the settings file, the window and the menu; a failed write
    // must not let one of them run ahead of the others.
    void expectListKept()
    {
        EXPECT_EQ(TempFolder::read(stdPath("QUILLET.ini")), settingsBefore);
        EXPECT_EQ(window->recentFiles(), listBefore);
        EXPECT_EQ(recentItems(), itemsBefore);
    }

    void SetUp() override
    {
        StartedWindow::SetUp();
        // Taken once the window has started and read the settings, and before any test opens a
        // file.
        listBefore = window->recentFiles();
        itemsBefore = recentItems();
        ASSERT_EQ(listBefore.size(), 2u);
        quillet::files::WriteFileSafely(stdPath("new.fxt"), "NEW 2\r\n");
    }

    std::string settingsBefore;
    std::vector<std::string> listBefore;
    QStringList itemsBefore;
};

TEST_F(ReliabilityRecentListWrite, FullDiskOnOpenShowsTheFileAndKeepsTheList)
{
    disk.writable = 10;
    openWithKeys("new.fxt");
    EXPECT_EQ(nativeReports(prompts), WithNativeSeparators({QString::fromStdString(FullDiskReport(stdPath("QUILLET.ini")))}));
    expectListKept();
    // Writing the list is the last step of Open: the file is open.
    ASSERT_EQ(window->document().table().rowCount(), 1);
    EXPECT_EQ(window->document().table().row(0).name, "NEW");
    EXPECT_EQ(shownCaption(), QStringLiteral("new.fxt"));
    EXPECT_EQ(window->document().Modified(), 0);

    // Still working: the next open writes the list.
    disk.writable = -1;
    openWithKeys("new.fxt");
    EXPECT_EQ(recentItems().value(0), "0: " + path("new.fxt"));
    // Built from listBefore, the two old entries: the failed open must have left no trace that
    // would put new.fxt in twice.
    EXPECT_EQ(TempFolder::read(stdPath("QUILLET.ini")),
              quillet::recent::RecentFileBytes(stdPath("new.fxt"), true, listBefore));
}

TEST_F(ReliabilityRecentListWrite, FolderInTheSettingsFilesPlaceOnSaveAs)
{
    std::filesystem::remove(stdPath("QUILLET.ini"));
    std::filesystem::create_directory(stdPath("QUILLET.ini"));
    // Read again for the folder now in the file's place, as expectListKept compares with it.
    settingsBefore = TempFolder::read(stdPath("QUILLET.ini"));
    typeIntoCell(0, 0, "KEY");
    typeIntoCell(0, 1, "text");
    prompts.saveNames = {path("saved")};
    control<QAction>("Seveas1")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(nativeReports(prompts),
              QStringList{cannotCreate(path("QUILLET.ini"), FolderInPlaceReason())});
    expectListKept();
    // The document itself was written before the list.
    quillet::document::DocumentTable reread;
    quillet::document::LoadFxtFile(stdPath("saved.fxt"), reread);
    // The rows read back from disk show that the failure of the list did not undo or spoil the
    // save that came before it.
    EXPECT_EQ(reread.copyRows(), window->document().table().copyRows());
    EXPECT_EQ(window->document().Modified(), 0);
}

} // namespace
