// The open and save dialogs on Windows: the system's file dialog (Qt's own
// offscreen) returns the chosen path in UTF-8 with "\" separators, so a file
// named outside ASCII is opened, saved and remembered under its own name.

#include "tests/support/mainwindowfixture.h"

#include "tests/support/nextmodal.h"
#include "tests/support/tempfolder.h"
#include "ui/userprompts.h"
#include "ui/windowsfiledialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QTimer>

#include <functional>

using quillet::ui::DesktopPrompts;
using quillet::ui::WindowsFileDialog;

namespace {

// Runs handle on the file dialog that the next call opens.
const auto onNextDialog = OnNextModal<WindowsFileDialog>;

// Types name into the dialog's name field and takes it with Enter.
void choose(WindowsFileDialog *dialog, const QString &name)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
}

// The window with the real dialogs in place of the scripted ones.
class UiWindowsFileDialog : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        windowPrompts = &desktop;
    }

    // Gives the focus back to the window, as the window manager does when a
    // dialog closes.
    void backToWindow()
    {
        QApplication::processEvents();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The path of name in the program folder as the window keeps it.
    std::string nativePath(const QString &name) const
    {
        return QDir::toNativeSeparators(path(name)).toStdString();
    }

    DesktopPrompts desktop;
};

} // namespace

TEST_F(UiWindowsFileDialog, AFileNamedInCyrillicIsOpenedSavedAndRemembered)
{
    const QString name = QString::fromUtf8("тест.fxt");
    const QString copyName = QString::fromUtf8("копия ё.fxt");
    writeFile(name, "K v\r\n");
    const std::string file = nativePath(name);
    const std::string copy = nativePath(copyName);
    start();

    onNextDialog([&](WindowsFileDialog *dialog) {
        dialog->setDirectory(folderPath());
        choose(dialog, name);
    });
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    backToWindow();
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "K");
    EXPECT_EQ(doc().CurrentFileName(), file);
    EXPECT_EQ(readFile("QUILLET.ini").toStdString(), "FilePass=" + file + "\r\n");
    EXPECT_EQ(shownCaption(), name);
    const QList<QAction *> recent = control<QMenu>("OpenRecent1")->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_TRUE(recent.first()->text().endsWith("\\" + name)) << recent.first()->text().toStdString();

    // Save as onto a new name without its extension: the window adds it.
    typeIntoCell(0, 1, "w");
    onNextDialog([&](WindowsFileDialog *dialog) {
        dialog->setDirectory(folderPath());
        choose(dialog, QString::fromUtf8("копия ё"));
    });
    control<QAction>("Seveas1")->trigger();
    backToWindow();
    EXPECT_EQ(doc().CurrentFileName(), copy);
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_NE(readFile(copyName).indexOf("K "), -1);
    EXPECT_EQ(readFile(name), "K v\r\n"); // the original is untouched
    EXPECT_EQ(readFile("QUILLET.ini").toStdString(), "FilePass=" + copy + "\r\nFilePass=" + file + "\r\n");
    EXPECT_EQ(shownCaption(), copyName);
}

TEST(UiWindowsFileDialogAlone, OpenTakesANameThatDoesNotExistAndSaveReplacesWithoutAQuestion)
{
    TempFolder folder;
    folder.write("there.fxt", "OLD text\r\n");
    const QString dir = QString::fromStdString(folder.path().string());
    DesktopPrompts desktop;
    // Any box the dialog would ask is closed and counted, so none can hang the test.
    int questions = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++questions;
            box->reject();
        }
    });
    watch.start(20);

    onNextDialog([&](WindowsFileDialog *dialog) {
        dialog->setDirectory(dir);
        choose(dialog, QStringLiteral("absent.fxt"));
    });
    EXPECT_EQ(desktop.openFileName(nullptr), QDir::toNativeSeparators(dir + "/absent.fxt").toStdString());

    onNextDialog([&](WindowsFileDialog *dialog) {
        dialog->setDirectory(dir);
        choose(dialog, QStringLiteral("there.fxt"));
    });
    EXPECT_EQ(desktop.saveFileName(nullptr, {}), QDir::toNativeSeparators(dir + "/there.fxt").toStdString());
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(TempFolder::read(folder.file("there.fxt")), "OLD text\r\n") << "the dialog itself writes nothing";

    // Asked again for a path, the save dialog starts at it.
    QString shownFolder, shownName;
    onNextDialog([&](WindowsFileDialog *dialog) {
        shownFolder = dialog->directory().path();
        if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            shownName = field->text();
        dialog->reject();
    });
    EXPECT_EQ(desktop.saveFileName(nullptr, QDir::toNativeSeparators(dir + "/there.fxt").toStdString()), "");
    EXPECT_EQ(QDir::toNativeSeparators(shownFolder), QDir::toNativeSeparators(dir));
    EXPECT_EQ(shownName, "there.fxt");
}
