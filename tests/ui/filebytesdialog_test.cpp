// The open and save dialogs list and return file names as the file
// system's bytes: a folder holding a file named in Windows-1251 (no UTF-8)
// is listed whole, choosing that file returns its exact bytes, and the
// window opens, saves and remembers it byte-exact.

#include "tests/support/mainwindowfixture.h"

#include "tests/support/nextmodal.h"
#include "tests/support/tempfolder.h"
#include "ui/filebytesdialog.h"
#include "ui/userprompts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>

using quillet::ui::DesktopPrompts;
using quillet::ui::FileBytesDialog;
using quillet::ui::UserPrompts;

namespace {

// "тест.fxt" and "копия.fxt" in Windows-1251.
const std::string kTest = "\xF2\xE5\xF1\xF2.fxt";
const std::string kCopy = "\xEA\xEE\xEF\xE8\xFF.fxt";

// Runs handle on the file dialog that the next call opens.
const auto onNextDialog = OnNextModal<FileBytesDialog>;

// Runs handle on the message box that comes next, once it is shown.
void onNextBox(std::function<void(QMessageBox *)> handle, int tries = 200)
{
    QTimer::singleShot(10, [handle, tries] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            handle(box);
            return;
        }
        if (tries == 0) {
            ADD_FAILURE() << "no message box came";
            return;
        }
        onNextBox(handle, tries - 1);
    });
}

// Types text into widget key by key (Cyrillic too).
void typeText(QWidget *widget, const QString &text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown,
                            QString(ch), Qt::NoModifier);
}

// Lists folder by typing it into the dialog's folder field and pressing Enter.
void goTo(FileBytesDialog *dialog, const std::string &folder)
{
    QLineEdit *field = dialog->folderEdit();
    field->setFocus();
    field->selectAll();
    typeText(field, QString::fromStdString(folder));
    QTest::keyClick(field, Qt::Key_Return);
}

QStringList shownEntries(const FileBytesDialog &dialog)
{
    QStringList shown;
    for (int i = 0; i < dialog.entries()->count(); ++i)
        shown << dialog.entries()->item(i)->text();
    return shown;
}

QListWidgetItem *entry(const FileBytesDialog &dialog, const QString &shown)
{
    const QList<QListWidgetItem *> found = dialog.entries()->findItems(shown, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void click(FileBytesDialog *dialog, const QString &shown)
{
    QListWidgetItem *item = entry(*dialog, shown);
    ASSERT_NE(item, nullptr) << shown.toStdString();
    QListWidget *list = dialog->entries();
    list->setFocus();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

class UiFileBytesDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.write(kTest, "K v\r\n");
        folder.write("plain.FXT", "");
        folder.write("notes.txt", "");
        folder.write(".hidden.fxt", "");
        std::filesystem::create_directory(folder.path() / "sub");
        folder.write("sub/\xE0.fxt", ""); // "а.fxt"
    }

    std::string dir() const { return folder.path().string(); }

    TempFolder folder;
    DesktopPrompts desktop;
};

} // namespace

TEST_F(UiFileBytesDialog, ListsFoldersAndFxtFilesWhateverTheirBytes)
{
    FileBytesDialog dialog(FileBytesDialog::Mode::Open);
    ASSERT_TRUE(dialog.setFolder(dir()));
    EXPECT_EQ(shownEntries(dialog), (QStringList{"sub", "plain.FXT", QString::fromUtf8("тест.fxt")}));
    // The name that is no UTF-8 is marked as shown in another encoding.
    EXPECT_TRUE(entry(dialog, QString::fromUtf8("тест.fxt"))->font().italic());
    EXPECT_FALSE(entry(dialog, "plain.FXT")->font().italic());
    EXPECT_EQ(FileBytesDialog::displayName("\xD0\xB0"), QString::fromUtf8("а")); // valid UTF-8 stays UTF-8

    // A folder that cannot be read keeps the listing and says why.
    EXPECT_FALSE(dialog.setFolder(dir() + "/absent"));
    EXPECT_EQ(dialog.folder(), dir());
    EXPECT_EQ(dialog.entries()->count(), 3);
}

TEST_F(UiFileBytesDialog, ChoosingAFileReturnsItsExactBytes)
{
    onNextDialog([this](FileBytesDialog *dialog) {
        goTo(dialog, dir());
        click(dialog, QString::fromUtf8("тест.fxt"));
        EXPECT_EQ(dialog->nameEdit()->text(), QString::fromUtf8("тест.fxt"));
        QTest::keyClick(dialog->entries(), Qt::Key_Return);
    });
    EXPECT_EQ(desktop.openFileName(nullptr), dir() + "/" + kTest);

    // In the save dialog the name typed as it is shown is that file's name.
    onNextDialog([this](FileBytesDialog *dialog) {
        goTo(dialog, dir());
        dialog->nameEdit()->setFocus();
        typeText(dialog->nameEdit(), QString::fromUtf8("тест.fxt"));
        QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(desktop.saveFileName(nullptr, {}), dir() + "/" + kTest);
}

TEST_F(UiFileBytesDialog, FoldersAreEnteredAndLeftAndATypedNameIsTaken)
{
    onNextDialog([this](FileBytesDialog *dialog) {
        goTo(dialog, dir());
        QListWidget *list = dialog->entries();
        click(dialog, "sub");
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(entry(*dialog, "sub")).center());
        EXPECT_EQ(dialog->folder(), dir() + "/sub");
        EXPECT_EQ(shownEntries(*dialog), QStringList{QString::fromUtf8("а.fxt")});
        QTest::mouseClick(dialog->upButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->folder(), dir());
        // Open takes a name that does not exist.
        dialog->nameEdit()->setFocus();
        typeText(dialog->nameEdit(), "new.fxt");
        QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(desktop.openFileName(nullptr), dir() + "/new.fxt");

    // A typed name is written in the file system's encoding (UTF-8 here).
    onNextDialog([this](FileBytesDialog *dialog) {
        goTo(dialog, dir());
        dialog->nameEdit()->setFocus();
        typeText(dialog->nameEdit(), QString::fromUtf8("новый.fxt"));
        QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(desktop.saveFileName(nullptr, {}), dir() + "/" + QString::fromUtf8("новый.fxt").toStdString());
}

// Shown again after the user would not replace a file, the save dialog
// opens at that file's folder with its name in the name field.
TEST_F(UiFileBytesDialog, ASaveDialogShownAgainOpensAtTheNameChosen)
{
    const std::string again = dir() + "/sub/" + QString::fromUtf8("новый.fxt").toStdString();
    onNextDialog([this](FileBytesDialog *dialog) {
        EXPECT_EQ(dialog->folder(), dir() + "/sub");
        EXPECT_EQ(dialog->nameEdit()->text(), QString::fromUtf8("новый.fxt"));
        dialog->nameEdit()->setFocus();
        QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(desktop.saveFileName(nullptr, again), again);
}

TEST_F(UiFileBytesDialog, CancelReturnsNothing)
{
    onNextDialog([this](FileBytesDialog *dialog) {
        goTo(dialog, dir());
        click(dialog, QString::fromUtf8("тест.fxt"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    EXPECT_EQ(desktop.openFileName(nullptr), "");
    onNextDialog([](FileBytesDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(desktop.saveFileName(nullptr, {}), "");
}

// The window with the real dialogs in place of the scripted ones.
class UiFileDialogBytes : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        windowPrompts = &desktop;
    }

    std::string dir() const { return folderPath().toStdString(); }

    // Gives the focus back to the window, as the window manager does when a
    // dialog closes.
    void backToWindow()
    {
        QApplication::processEvents();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    DesktopPrompts desktop;
};

TEST_F(UiFileDialogBytes, AFileNamedInWindows1251IsOpenedSavedAndRemembered)
{
    const std::string file = dir() + "/" + kTest;
    const std::string copy = dir() + "/" + kCopy;
    std::FILE *f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("K v\r\n", f);
    std::fclose(f);
    f = std::fopen(copy.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    start();

    onNextDialog([this](FileBytesDialog *dialog) {
        goTo(dialog, dir());
        click(dialog, QString::fromUtf8("тест.fxt"));
        QTest::keyClick(dialog->entries(), Qt::Key_Return);
    });
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    backToWindow();
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "K");
    EXPECT_EQ(doc().CurrentFileName(), file);
    EXPECT_EQ(TempFolder::read(dir() + "/QUILLET.ini"), "FilePass=" + file + "\r\n");
    // Caption and recent item show the name decoded, not as replacement marks.
    EXPECT_EQ(shownCaption(), QString::fromUtf8("тест.fxt"));
    const QList<QAction *> recent = control<QMenu>("OpenRecent1")->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_TRUE(recent.first()->text().endsWith(QString::fromUtf8("/тест.fxt"))) << recent.first()->text().toStdString();

    // Save as onto the other Windows-1251 name, chosen in the list; the
    // question before it is replaced names it decoded, and Yes replaces it.
    typeIntoCell(0, 1, "w");
    onNextDialog([this](FileBytesDialog *dialog) {
        goTo(dialog, dir());
        click(dialog, QString::fromUtf8("копия.fxt"));
        onNextBox([](QMessageBox *box) {
            EXPECT_TRUE(box->text().endsWith(QString::fromUtf8("/копия.fxt already exists. Replace it?")))
                << box->text().toStdString();
            box->button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(dialog->entries(), Qt::Key_Return);
    });
    control<QAction>("Seveas1")->trigger();
    backToWindow();
    EXPECT_EQ(doc().CurrentFileName(), copy);
    EXPECT_EQ(doc().Modified(), 0);
    const std::string saved = TempFolder::read(copy);
    EXPECT_NE(saved.find("K "), std::string::npos) << saved;
    EXPECT_EQ(TempFolder::read(file), "K v\r\n"); // the original is untouched
    EXPECT_EQ(TempFolder::read(dir() + "/QUILLET.ini"), "FilePass=" + copy + "\r\nFilePass=" + file + "\r\n");
}
