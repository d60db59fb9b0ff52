#include "ui/userprompts.h"

#include "ui/application.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace quillet::ui {

namespace {

// Shown as its label alone, "File(.FXT)" (see runFileDialog).
const QString kFilter = QStringLiteral("File(.FXT) (*.fxt)");

UserPrompts *g_override = nullptr;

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
// extension. Returns the chosen path, or an empty string when cancelled.
QString runFileDialog(QWidget *parent, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, QString(), QString(), kFilter);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        // An existing file is replaced without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

UserPrompts &UserPrompts::instance()
{
    static DesktopPrompts desktop;
    return g_override ? *g_override : desktop;
}

void UserPrompts::setInstance(UserPrompts *prompts)
{
    g_override = prompts;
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

QString DesktopPrompts::openFileName(QWidget *parent)
{
    // The dialog also accepts a name that does not exist; the read reports it.
    return runFileDialog(parent, QFileDialog::AcceptOpen);
}

QString DesktopPrompts::saveFileName(QWidget *parent)
{
    return runFileDialog(parent, QFileDialog::AcceptSave);
}

void DesktopPrompts::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

} // namespace quillet::ui
