#include "ui/userprompts.h"

#include "ui/application.h"

#ifdef _WIN32
#include "shell/shellopen.h"
#include "ui/windowsfiledialog.h"
#else
#include "ui/filebytesdialog.h"
#endif

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#ifndef _WIN32
#include <QDesktopServices>
#include <QUrl>
#endif

namespace quillet::ui {

namespace {

QString applicationTitle()
{
    return ProgramTitle();
}

// Messages name files and quote what the user typed: never read as markup.
void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// The system's file dialog on Windows, where names are Unicode; elsewhere
// one that lists the folder's names as the file system's bytes.
#ifdef _WIN32
using FxtFileDialog = WindowsFileDialog;
#else
using FxtFileDialog = FileBytesDialog;
#endif

// Shows the FXT file dialog with no initial folder, name or default
// extension, or at the path again when it is given. Returns the chosen path
// as bytes, or an empty string when cancelled.
std::string runFileDialog(QWidget *parent, FxtFileDialog::Mode mode, const std::string &again = {},
                          const UserPrompts::FileType &type = UserPrompts::fxtFiles(), const QString &caption = {})
{
    FxtFileDialog dialog(mode, parent, type.caption, type.extension);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (!again.empty())
        dialog.showPath(again);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenPath();
}

} // namespace

UserPrompts &UserPrompts::desktop()
{
    static DesktopPrompts prompts;
    return prompts;
}

QString UserPrompts::withFinalPeriod(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void DesktopPrompts::platformError(QWidget *parent, const QString &message)
{
    showBox(parent, QMessageBox::Critical, applicationTitle(), withFinalPeriod(message));
}

void DesktopPrompts::error(QWidget *parent, const QString &message)
{
    showBox(parent, QMessageBox::Critical, QStringLiteral("Error"), message);
}

void DesktopPrompts::message(QWidget *parent, const QString &message)
{
    showBox(parent, QMessageBox::NoIcon, applicationTitle(), message);
}

bool DesktopPrompts::askYesNo(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

UserPrompts::Answer DesktopPrompts::askYesNoCancel(QWidget *parent, const QString &question)
{
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel); // also what the close box answers
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

std::string DesktopPrompts::openFileName(QWidget *parent)
{
    // The dialog also accepts a name that does not exist; the read reports it.
    return runFileDialog(parent, FxtFileDialog::Mode::Open);
}

std::string DesktopPrompts::saveFileName(QWidget *parent, const std::string &again)
{
    return runFileDialog(parent, FxtFileDialog::Mode::Save, again);
}

std::optional<QString> DesktopPrompts::editText(QWidget *parent, const QString &title, const QString &label,
                                                const QString &text)
{
    bool ok = false;
    const QString typed = QInputDialog::getMultiLineText(parent, title, label, text, &ok);
    if (!ok)
        return std::nullopt;
    return typed;
}

std::string DesktopPrompts::openFileOfType(QWidget *parent, const QString &caption, const FileType &type)
{
    return runFileDialog(parent, FxtFileDialog::Mode::Open, {}, type, caption);
}

std::string DesktopPrompts::saveFileOfType(QWidget *parent, const QString &caption, const FileType &type)
{
    return runFileDialog(parent, FxtFileDialog::Mode::Save, {}, type, caption);
}

int DesktopPrompts::chooseItem(QWidget *parent, const QString &question, const QStringList &items)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(applicationTitle());
    dialog.setLabelText(question);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return static_cast<int>(items.indexOf(dialog.textValue()));
}

void DesktopPrompts::openUrl(QWidget *parent, const QString &url)
{
#ifdef _WIN32
    // The shell's "open" verb, owned by the window the address was clicked in.
    shell::OpenWithShell(url.toStdString(), parent ? reinterpret_cast<void *>(parent->window()->winId()) : nullptr);
#else
    Q_UNUSED(parent);
    QDesktopServices::openUrl(QUrl(url));
#endif
}

} // namespace quillet::ui
