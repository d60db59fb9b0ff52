#include "ui/userprompts.h"

#include "ui/application.h"
#include "ui/filebytesdialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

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

// Shows the FXT file dialog with no initial folder, name or default
// extension, or at the path again when it is given. Returns the chosen path
// as bytes, or an empty string when cancelled.
std::string runFileDialog(QWidget *parent, FileBytesDialog::Mode mode, const std::string &again = {})
{
    FileBytesDialog dialog(mode, parent);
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
    return runFileDialog(parent, FileBytesDialog::Mode::Open);
}

std::string DesktopPrompts::saveFileName(QWidget *parent, const std::string &again)
{
    return runFileDialog(parent, FileBytesDialog::Mode::Save, again);
}

void DesktopPrompts::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace quillet::ui
