// The font table dialog through its real boxes and buttons: what it shows
// when opened, what "Save Changes" writes and reloads, and what is kept when
// the write fails.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"
#include "tests/support/fakeprompts.h"
#include "tests/support/systemreasons.h"
#include "ui/alfabet.h"

using namespace quillet::ui;

namespace {

// The text must fit Windows-1251, as value() counts on the conversion having a result.
std::string cp1251(const QString &text)
{
    return quillet::encoding::ToCp1251(text).value();
}

QString fromCp1251(const std::string &bytes)
{
    return quillet::encoding::FromCp1251(bytes);
}

// A map like a real one: Latin and signs in their own slots 1..94, slot 95
// empty, Cyrillic capitals А..Я and small а..р in slots 96..144.
std::string startupMap()
{
    std::string map;
    // 94 bytes, 0x20 to 0x7D, so a byte's slot is its code minus 0x1F: "A" (0x41) is in slot 34.
    for (int code = 0x20; code <= 0x7D; ++code)
        map += static_cast<char>(code);
    map += ' ';
    // The size ends this loop, not the code: 49 bytes are left after the first 95, so it runs from
    // 0xC0 to 0xF0.
    for (int code = 0xC0; map.size() < 144; ++code)
        map += static_cast<char>(code);
    return map;
}

std::string fileBytes(const QString &path)
{
    std::string bytes;
    EXPECT_EQ(quillet::files::ReadFileBytes(path.toStdString(), bytes), quillet::files::ReadStatus::Ok) << path.toStdString();
    return bytes;
}

// The file is closed when the function returns, so a caller can read it right away. A failed open
// leaves this function only; the calling test goes on.
void writeFile(const QString &path, const std::string &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Types text the way the keyboard does, one character per key press.
void typeText(QWidget *widget, const QString &text)
{
    // The character travels as the event's text, so Ж or № needs no key code of its own. Empty
    // text sends nothing.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Moves a shown window the way a drag of its title bar does: through the
// window system, not through the widget.
void moveLikeTheUser(QWidget &window, int x, int y)
{
    // windowHandle() is null before the window has been created, so call this after show().
    // Running the events lets the widget learn its new position.
    window.windowHandle()->setFramePosition(QPoint(x, y));
    QCoreApplication::processEvents();
}

// Keeps two folders apart: the program folder, from which the map is loaded, and the current
// folder, where a save lands, so a test can tell which one was written. The dialog is a member and
// thus built before SetUp loads the map; its boxes are looked at after show().
class FontsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid() && workDir.isValid());
        savedCurrent = QDir::currentPath();
        writeFile(programDir.filePath("FONTS.dtf"), "SYMB=" + startupMap() + "\r\n");
        quillet::files::SetProgramFolderForTesting(programDir.path().toStdString());
        ASSERT_TRUE(GXT2Rus::LoadFontMap(quillet::files::ProgramFolder()));
        ASSERT_TRUE(QDir::setCurrent(workDir.path()));

        mainWindow.setGeometry(100, 100, 522, 399);
        mainWindow.show();
    }

    void TearDown() override
    {
        // WriteProtectedFolderReportsAndKeepsTheDialogOpen takes the write right away. Without it
        // workDir's destructor, which runs after TearDown, could not delete the files inside.
        QFile::setPermissions(workDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Some systems refuse to delete a folder that is still the current one.
        QDir::setCurrent(savedCurrent);
        quillet::files::SetProgramFolderForTesting("");
    }

    QLineEdit *edit(int k) { return dialog.findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(k)); }
    QPushButton *saveButton() { return dialog.findChild<QPushButton *>("BitBtn1"); }
    QPushButton *cancelButton() { return dialog.findChild<QPushButton *>("BitBtn2"); }

    // Clicks "Save Changes" and lets the save run (it follows the click).
    void clickSave()
    {
        QTest::mouseClick(saveButton(), Qt::LeftButton);
        QApplication::processEvents();
    }

    // Replaces the text of box k by typing over it.
    void retype(int k, const QString &text)
    {
        QLineEdit *box = edit(k);
        box->setFocus();
        // The box is emptied before typing, so a refused character leaves it empty instead of
        // showing the old text.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        typeText(box, text);
    }

    QString savedFile() const { return workDir.filePath("FONTS.dtf"); }

    QTemporaryDir programDir;
    QTemporaryDir workDir;
    QString savedCurrent;
    FakePrompts prompts;
    QWidget mainWindow;
    quillet::files::IoLimits disk; // what the dialog's save spends
    // Declared last to be destroyed first: it uses members above, and mainWindow, as its parent,
    // would otherwise delete a child that does not come from new.
    TFonts dialog{prompts, &mainWindow};
};

TEST_F(FontsDialogTest, LaysOutTheBoxesLikeTheCharacterSheet)
{
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Fonts");
    EXPECT_EQ(dialog.size(), QSize(386, 255));
    for (int k = 1; k <= 144; ++k) {
        QLineEdit *box = edit(k);
        ASSERT_NE(box, nullptr) << k;
        // 16 boxes to a row, each 24 wide: box 18 is second in the second row, at (24, 24), and
        // box 144 ends the ninth at (360, 192).
        EXPECT_EQ(box->geometry(), QRect(24 * ((k - 1) % 16), 24 * ((k - 1) / 16), 24, 21)) << k;
        EXPECT_EQ(box->maxLength(), 1) << k;
    }
    // The code in the tip is 0x1F + k, so box 1 gives 0x20 and box 144 gives 0xAF.
    EXPECT_EQ(edit(1)->toolTip(), "Game code 0x20");
    EXPECT_EQ(edit(94)->toolTip(), "Game code 0x7D");
    EXPECT_EQ(edit(95)->toolTip(), "Game code 0x7E; written to files as \"(\" (0x28)");
    EXPECT_EQ(edit(96)->toolTip(), "Game code 0x7F");
    EXPECT_EQ(edit(144)->toolTip(), "Game code 0xAF");

    auto *panel = dialog.findChild<QWidget *>("Panel1");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, 216, 386, 39));
    EXPECT_EQ(saveButton()->parentWidget(), panel);
    EXPECT_EQ(saveButton()->text(), "Save Changes");
    EXPECT_EQ(saveButton()->geometry(), QRect(64, 6, 129, 25));
    EXPECT_TRUE(saveButton()->font().bold());
    EXPECT_EQ(cancelButton()->text(), "Canceal");
    EXPECT_EQ(cancelButton()->geometry(), QRect(224, 6, 75, 25));
    EXPECT_TRUE(cancelButton()->font().bold());
    EXPECT_EQ(cancelButton()->palette().color(QPalette::ButtonText), QColor(Qt::red));
}

TEST_F(FontsDialogTest, OpensWithTheStartupMapAndEdit1Selected)
{
    dialog.show();
    const std::string map = startupMap();
    for (int k = 1; k <= 144; ++k)
        EXPECT_EQ(edit(k)->text(), fromCp1251(map.substr(k - 1, 1))) << k;
    EXPECT_EQ(edit(96)->text(), QString::fromUtf8("А"));
    EXPECT_EQ(dialog.focusWidget(), edit(1));
    // Slot 1 is code 0x20, so what is selected is one space, not nothing.
    EXPECT_EQ(edit(1)->selectedText(), " ");
}

TEST_F(FontsDialogTest, TabGoesThroughTheBoxesThenCancealThenSave)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    for (int k = 2; k <= 144; ++k) {
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        // ASSERT, because each key goes to whatever has the focus: after one wrong step the later
        // ones would say nothing.
        ASSERT_EQ(dialog.focusWidget(), edit(k)) << k;
    }
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), cancelButton());
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), saveButton());
    // Edit1 still shows where the dialog started.
    EXPECT_EQ(edit(1)->selectedText(), " ");
}

TEST_F(FontsDialogTest, BoxTakesOneWindows1251Character)
{
    struct Case { const char *typed; const char *kept; };
    // A refused character must not use up the one place: in "ψЖ" the ψ is dropped and Ж still
    // fits.
    const Case cases[] = {
        {"Ж", "Ж"},      // Cyrillic
        {"q", "q"},      // Latin
        {"€", "€"},      // 0x88 in Windows-1251
        {"№", "№"},
        {"ab", "a"},     // the second character is refused by the length limit
        {"中", ""},      // not in Windows-1251
        {"ψ", ""},
        {"ψЖ", "Ж"},
    };
    dialog.show();
    for (const Case &c : cases) {
        retype(7, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit(7)->text(), QString::fromUtf8(c.kept)) << c.typed;
    }
}

TEST_F(FontsDialogTest, PastedLineBreakOrCtrlZCannotSplitTheMapLine)
{
    dialog.show();
    for (const char *pasted : {"\n", "\r", "\x1A"}) {
        // Gives the paste something to replace, since a refused insert has to bring back the
        // selected text.
        retype(7, "q");
        edit(7)->selectAll();
        edit(7)->insert(QString::fromLatin1(pasted)); // what a paste inserts
        EXPECT_EQ(edit(7)->text(), "q") << int(pasted[0]);
    }
    edit(7)->selectAll();
    edit(7)->insert(QStringLiteral("\t")); // other control characters are bytes like any
    EXPECT_EQ(edit(7)->text(), "\t");
}

TEST_F(FontsDialogTest, SaveWritesOneLineToTheCurrentFolderAndReloadsIt)
{
    const std::string programFileBefore = fileBytes(programDir.filePath("FONTS.dtf"));
    const std::string zhe = cp1251(QString::fromUtf8("Ж"));
    // Slot 96 still holds А here; only then does the same lookup after the save prove a reload.
    EXPECT_NE(GXT2Rus::GameToDisplay("\x7F"), zhe);

    dialog.show();
    retype(96, QString::fromUtf8("Ж"));
    retype(34, QString::fromUtf8("Я"));
    clickSave();

    std::string expected = startupMap();
    // Box k is index k - 1. Box 34 held the Latin A until now.
    expected[95] = zhe[0];
    expected[33] = cp1251(QString::fromUtf8("Я"))[0];
    const std::string written = fileBytes(savedFile());
    EXPECT_EQ(written, "SYMB=" + expected + "\r\n");
    // 5 bytes for SYMB=, 144 for the map and 2 for the line end.
    EXPECT_EQ(written.size(), 151u);
    EXPECT_EQ(fileBytes(programDir.filePath("FONTS.dtf")), programFileBefore);

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.shown.empty()) << prompts.log().join('\n').toStdString();
    EXPECT_EQ(GXT2Rus::FontMap(), expected);
    EXPECT_EQ(GXT2Rus::GameToDisplay("\x7F"), zhe);
    // Ж now stands in slot 96 and in its own slot 102 (code 0x85); the lower slot is the one used
    // for writing.
    EXPECT_EQ(GXT2Rus::DisplayToGame(zhe), "\x7F");

    dialog.show();
    EXPECT_EQ(edit(96)->text(), QString::fromUtf8("Ж"));
    EXPECT_EQ(edit(34)->text(), QString::fromUtf8("Я"));
}

TEST_F(FontsDialogTest, EmptyBoxIsWrittenAsSpaceSoNoSlotMoves)
{
    dialog.show();
    retype(5, "");
    ASSERT_TRUE(edit(5)->text().isEmpty());
    clickSave();

    std::string expected = startupMap();
    // The space takes the place of "$" (0x24). With nothing written, slots 6 to 144 would each
    // move down by one.
    expected[4] = ' ';
    EXPECT_EQ(fileBytes(savedFile()), "SYMB=" + expected + "\r\n");
    EXPECT_EQ(GXT2Rus::FontMap(), expected);
}

TEST_F(FontsDialogTest, UntouchedBoxesSaveTheMapByteForByte)
{
    // Every byte from 0x80 up, including 0x98, which has no character of its
    // own in Windows-1251, and then the signs from "!".
    std::string map;
    for (int code = 0x80; code <= 0xFF; ++code)
        map += static_cast<char>(code);
    // 0x80 to 0xFF take 128 slots, so 16 are left, for 0x21 to 0x30.
    for (int code = 0x21; map.size() < 144; ++code)
        map += static_cast<char>(code);
    writeFile(programDir.filePath("FONTS.dtf"), "SYMB=" + map + "\r\n");
    // Replaces the map from SetUp before the dialog is shown, as showing is what fills the boxes.
    ASSERT_TRUE(GXT2Rus::LoadFontMap(quillet::files::ProgramFolder()));

    dialog.show();
    clickSave();
    EXPECT_EQ(fileBytes(savedFile()), "SYMB=" + map + "\r\n");
    EXPECT_EQ(GXT2Rus::FontMap(), map);
}

TEST_F(FontsDialogTest, EnterOrEscapeInABoxNeitherSavesNorCloses)
{
    dialog.show();
    retype(1, "Z");
    // QDialog by itself rejects on Escape and clicks its default button on Enter, so both keys
    // have to be tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(edit(1), key);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(QFile::exists(savedFile()));
        EXPECT_EQ(edit(1)->text(), "Z");
    }
}

TEST_F(FontsDialogTest, CancealAndCloseBoxWriteNothingAndReopenShowsTheMap)
{
    const std::function<void()> ways[] = {
        [&] { QTest::mouseClick(cancelButton(), Qt::LeftButton); },
        [&] { dialog.close(); },
    };
    for (const auto &leave : ways) {
        dialog.show();
        retype(1, "Z");
        retype(100, QString::fromUtf8("Ю"));
        leave();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(QFile::exists(savedFile()));
        EXPECT_EQ(GXT2Rus::FontMap(), startupMap());

        // Moves the focus away while hidden, so that finding it on Edit1 below is the work of
        // show().
        edit(50)->setFocus();
        dialog.show();
        EXPECT_EQ(edit(1)->text(), " ");
        EXPECT_EQ(edit(100)->text(), fromCp1251(startupMap().substr(99, 1)));
        // Every showing selects and focuses the first box again.
        EXPECT_EQ(dialog.focusWidget(), edit(1));
        EXPECT_EQ(edit(1)->selectedText(), " ");
        dialog.hide();
    }
}

TEST_F(FontsDialogTest, FailedWriteKeepsTheOldFileAndTheDialogAsTyped)
{
    const std::string oldFile = "SYMB=old map\r\n";
    writeFile(savedFile(), oldFile);
    disk.writable = 0;
    // The dialog keeps the address, so changing disk.writable later is enough to make room again.
    dialog.setIoLimits(&disk);

    dialog.show();
    retype(96, QString::fromUtf8("Ж"));
    clickSave();

    ASSERT_EQ(prompts.shown.size(), 1u) << prompts.log().join('\n').toStdString();
    EXPECT_EQ(prompts.shown[0].kind, "platformError");
    EXPECT_EQ(QDir::toNativeSeparators(prompts.shown[0].text),
              QDir::toNativeSeparators(QString::fromStdString(FullDiskReport(savedFile().toStdString()))));
    // Shown after the button's click had been handled, not from inside it.
    EXPECT_FALSE(prompts.shown[0].insideInputEvent);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(edit(96)->text(), QString::fromUtf8("Ж"));
    EXPECT_EQ(fileBytes(savedFile()), oldFile);
    // A failed save must leave no half-written or temporary file beside the old one.
    EXPECT_EQ(QDir(workDir.path()).entryList(QDir::Files), QStringList{"FONTS.dtf"});
    EXPECT_EQ(GXT2Rus::FontMap(), startupMap());

    // Once the disk has room again, the same click saves what was typed.
    disk.writable = -1;
    clickSave();
    EXPECT_FALSE(dialog.isVisible());
    // Compared as unsigned, since plain char may be signed and 0xC6 would then read as -58.
    EXPECT_EQ(static_cast<unsigned char>(GXT2Rus::FontMap()[95]), 0xC6);
}

#ifndef _WIN32 // access rights of a POSIX folder
TEST_F(FontsDialogTest, WriteProtectedFolderReportsAndKeepsTheDialogOpen)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing";
    // Reading and entering stay allowed, so it is creating the file that fails.
    ASSERT_TRUE(QFile::setPermissions(workDir.path(), QFile::ReadOwner | QFile::ExeOwner));

    dialog.show();
    clickSave();

    ASSERT_EQ(prompts.shown.size(), 1u) << prompts.log().join('\n').toStdString();
    EXPECT_EQ(prompts.shown[0].kind, "platformError");
    EXPECT_TRUE(prompts.shown[0].text.startsWith("Cannot create file")) << prompts.shown[0].text.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(QFile::exists(savedFile()));
    EXPECT_EQ(GXT2Rus::FontMap(), startupMap());
}
#endif

TEST_F(FontsDialogTest, ModalShowingIsCentredOnTheMainWindowEachTime)
{
    int result = -1;
    QPoint centre;
    // exec() blocks until the dialog closes, so the steps are queued beforehand and run inside its
    // event loop.
    QTimer::singleShot(0, &dialog, [&] {
        centre = dialog.frameGeometry().center();
        // Leaves the dialog off centre, so the second showing passes only if it is centred anew.
        // The centre is taken before the move.
        moveLikeTheUser(dialog, 5, 5);
        QTest::mouseClick(cancelButton(), Qt::LeftButton);
    });
    result = dialog.exec();
    EXPECT_EQ(result, QDialog::Rejected);
    // Integer halves of two differently sized windows can round apart, hence up to 2 pixels.
    EXPECT_LE((centre - mainWindow.frameGeometry().center()).manhattanLength(), 2);

    QTimer::singleShot(0, &dialog, [&] {
        centre = dialog.frameGeometry().center();
        clickSave();
    });
    result = dialog.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_LE((centre - mainWindow.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_TRUE(QFile::exists(savedFile()));
}

} // namespace
