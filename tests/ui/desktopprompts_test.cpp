// The real message boxes and file dialogs behind the prompt seam: their
// titles, icons, buttons, filter, and the keys that answer them.

#include "ui/userprompts.h"
#ifdef _WIN32
#include "ui/windowsfiledialog.h"
#else
#include "ui/filebytesdialog.h"
#endif

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace quillet::ui;

namespace {

struct SeenBox
{
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool yesIsDefault = false;
    Qt::TextFormat format = Qt::AutoText;
};

// Runs handle on the modal dialog of type T that the next call opens; it
// does nothing when no such dialog comes.
template<typename T>
void onNextModal(std::function<void(T *)> handle)
{
    QTimer::singleShot(0, [handle] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()))
            handle(dialog);
    });
}

// Records the message box that the next call opens, then presses key in it.
// seen.seen tells whether a box came at all.
void answerNextBox(SeenBox &seen, Qt::Key key)
{
    onNextModal<QMessageBox>([&seen, key](QMessageBox *box) {
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        seen.format = box->textFormat();
        QTest::keyClick(box, key);
    });
}

struct SeenDialog
{
    bool seen = false;
    QString title;
    QStringList filters; // what the dialog's filter box offers
    QString name;        // the name field at the start
    std::string folder;  // the folder listed at the start
};

// Records the file dialog that the next call opens, then cancels it with Esc.
#ifdef _WIN32
// The system's dialog (Qt's own offscreen): its filter box and name field.
void cancelNextFileDialog(SeenDialog &seen)
{
    onNextModal<WindowsFileDialog>([&seen](WindowsFileDialog *dialog) {
        seen.seen = true;
        seen.title = dialog->windowTitle();
        if (auto *filters = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < filters->count(); ++i)
                seen.filters << filters->itemText(i);
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            seen.name = name->text();
        seen.folder = dialog->directory().path().toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}
#else
void cancelNextFileDialog(SeenDialog &seen)
{
    onNextModal<FileBytesDialog>([&seen](FileBytesDialog *dialog) {
        seen.seen = true;
        seen.title = dialog->windowTitle();
        for (int i = 0; i < dialog->filterBox()->count(); ++i)
            seen.filters << dialog->filterBox()->itemText(i);
        seen.name = dialog->nameEdit()->text();
        seen.folder = dialog->folder();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
}
#endif

} // namespace

TEST(UiDesktopPrompts, QuestionDefaultsToYesAndEscapeAnswersNo)
{
    DesktopPrompts prompts;
    SeenBox seen;
    answerNextBox(seen, Qt::Key_Return);
    EXPECT_TRUE(prompts.askYesNo(nullptr, QStringLiteral("Save changes to file?")));
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.title, "Quillet (Rus)");
    EXPECT_EQ(seen.text, "Save changes to file?");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 2);
    EXPECT_TRUE(seen.yesIsDefault);
    EXPECT_EQ(seen.format, Qt::PlainText);

    SeenBox escaped;
    answerNextBox(escaped, Qt::Key_Escape);
    EXPECT_FALSE(prompts.askYesNo(nullptr, QStringLiteral("Save changes to file?")));
    EXPECT_TRUE(escaped.seen);
}

// The question before unsaved work is replaced: Enter answers Yes, No is a
// button of its own, and Esc and the close box cancel.
TEST(UiDesktopPrompts, TheQuestionWithCancelDefaultsToYesAndEscapeOrTheCloseBoxCancel)
{
    DesktopPrompts prompts;
    SeenBox seen;
    answerNextBox(seen, Qt::Key_Return);
    EXPECT_EQ(prompts.askYesNoCancel(nullptr, QStringLiteral("Save changes to file?")), UserPrompts::Answer::Yes);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.title, "Quillet (Rus)");
    EXPECT_EQ(seen.text, "Save changes to file?");
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 3);
    EXPECT_TRUE(seen.yesIsDefault);
    EXPECT_EQ(seen.format, Qt::PlainText);

    SeenBox escaped;
    answerNextBox(escaped, Qt::Key_Escape);
    EXPECT_EQ(prompts.askYesNoCancel(nullptr, QStringLiteral("Save changes to file?")), UserPrompts::Answer::Cancel);
    EXPECT_TRUE(escaped.seen);

    bool closed = false;
    onNextModal<QMessageBox>([&closed](QMessageBox *box) { closed = box->close(); }); // the close box
    EXPECT_EQ(prompts.askYesNoCancel(nullptr, QStringLiteral("Save changes to file?")), UserPrompts::Answer::Cancel);
    EXPECT_TRUE(closed);

    onNextModal<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    EXPECT_EQ(prompts.askYesNoCancel(nullptr, QStringLiteral("Save changes to file?")), UserPrompts::Answer::No);
}

TEST(UiDesktopPrompts, ReportsCarryTheirTitleIconAndFinalPeriod)
{
    DesktopPrompts prompts;
    struct Case
    {
        std::function<void(const QString &)> show;
        QString message, title, text;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {[&](const QString &m) { prompts.platformError(nullptr, m); },
         "Stream write error", "Quillet (Rus)", "Stream write error.", QMessageBox::Critical},
        {[&](const QString &m) { prompts.platformError(nullptr, m); },
         "Failed to set data for ''", "Quillet (Rus)", "Failed to set data for ''", QMessageBox::Critical},
        {[&](const QString &m) { prompts.error(nullptr, m); },
         QString::fromUtf8("Файл FONTS.dtf не найден. Программа будет закрыта."), "Error",
         QString::fromUtf8("Файл FONTS.dtf не найден. Программа будет закрыта."), QMessageBox::Critical},
        {[&](const QString &m) { prompts.message(nullptr, m); },
         QString::fromUtf8("Отсутствует файл"), "Quillet (Rus)", QString::fromUtf8("Отсутствует файл"),
         QMessageBox::NoIcon},
    };
    for (const Case &c : cases) {
        SeenBox seen;
        answerNextBox(seen, Qt::Key_Return);
        c.show(c.message);
        ASSERT_TRUE(seen.seen) << c.message.toStdString();
        EXPECT_EQ(seen.title, c.title) << c.message.toStdString();
        EXPECT_EQ(seen.text, c.text) << c.message.toStdString();
        EXPECT_EQ(seen.icon, c.icon) << c.message.toStdString();
        EXPECT_EQ(seen.buttons, 1) << c.message.toStdString();
        EXPECT_EQ(seen.format, Qt::PlainText) << c.message.toStdString();
    }
}

// File names and typed names are shown as they are, never as markup.
TEST(UiDesktopPrompts, MessagesShowMarkupLiterally)
{
    DesktopPrompts prompts;
    const QString names[] = {
        QStringLiteral("Cannot open file \"/t/<a href=https:x.example>Details</a>.fxt\". No such file"),
        QStringLiteral("Cannot create file \"/t/<s>struck</s>.fxt\". Permission denied"),
        QStringLiteral("A key with the name of \"<b>K</b>\" already exists"),
    };
    for (const QString &message : names) {
        SeenBox seen;
        answerNextBox(seen, Qt::Key_Return);
        prompts.platformError(nullptr, message);
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(seen.format, Qt::PlainText) << message.toStdString();
        EXPECT_EQ(seen.text, message + u'.');
    }
    SeenBox plain;
    answerNextBox(plain, Qt::Key_Return);
    prompts.message(nullptr, QStringLiteral("Couldn't find /t/<i>x</i>.fxt."));
    EXPECT_EQ(plain.format, Qt::PlainText);
}

// The desktop appends an application display name to every caption; the
// program sets none, so "t1.fxt", "Error", "About" and "Fonts" stand alone.
TEST(UiDesktopPrompts, TheProgramSetsNoDisplayName)
{
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(QCoreApplication::applicationName(), "Quillet");
}

// A "." is added when the last character's code is above that of ".".
TEST(UiDesktopPrompts, FinalPeriodFollowsTheLastCharacter)
{
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"Done.", "Done."},
        {"Denied (13)", "Denied (13)"},    // ")" is below "."
        {"Quoted ''", "Quoted ''"},        // "'" is below "."
        {"Wait -", "Wait -"},              // "-" is below "."
        {"At a/", "At a/."},               // "/" is just above "."
        {"Is a directory", "Is a directory."},
        {QString::fromUtf8("Отсутствует файл"), QString::fromUtf8("Отсутствует файл.")},
    };
    for (const auto &[message, shown] : cases)
        EXPECT_EQ(UserPrompts::withFinalPeriod(message), shown) << message.toStdString();
}

TEST(UiDesktopPrompts, FileDialogsOfferTheFxtFilterAndNothingElse)
{
    DesktopPrompts prompts;
#ifdef _WIN32
    const std::string here = QDir::currentPath().toStdString();
#else
    const std::string here = QFile::encodeName(QDir::currentPath()).toStdString();
#endif
    SeenDialog open;
    cancelNextFileDialog(open);
    EXPECT_EQ(prompts.openFileName(nullptr), ""); // cancelled
    ASSERT_TRUE(open.seen);
    EXPECT_EQ(open.title, "Open");
    EXPECT_EQ(open.filters, QStringList{"File(.FXT)"});
    EXPECT_EQ(open.name, "");     // no initial name
    EXPECT_EQ(open.folder, here); // no initial folder: the current one

    SeenDialog save;
    cancelNextFileDialog(save);
    EXPECT_EQ(prompts.saveFileName(nullptr, {}), "");
    ASSERT_TRUE(save.seen);
    EXPECT_EQ(save.title, "Save As");
    EXPECT_EQ(save.filters, QStringList{"File(.FXT)"});
    EXPECT_EQ(save.name, "");
    EXPECT_EQ(save.folder, here);
}
