/*
 * Configures a QFileDialog at construction; once it has run, chosenPath reads the outcome from the
 * dialog's own state.
 */
#include "ui/windowsfiledialog.h"

#include "ui/pathtext.h"

#include <QDir>

namespace quillet::ui {

WindowsFileDialog::WindowsFileDialog(Mode mode, QWidget *parent, const QString &type, const std::string &extension)
    : QFileDialog(parent, mode == Mode::Open ? QStringLiteral("Open") : QStringLiteral("Save As"),
                  QDir::currentPath(), QStringLiteral("%1 (*%2)").arg(type, QString::fromStdString(extension)))
{
    setAcceptMode(mode == Mode::Open ? AcceptOpen : AcceptSave);
    setFileMode(AnyFile);
    // Hides the pattern: "File(.FXT) (*.fxt)" is listed as "File(.FXT)".
    setOption(HideNameFilterDetails);
    setOption(DontConfirmOverwrite);
}

void WindowsFileDialog::showPath(const std::string &path)
{
    selectFile(QString::fromStdString(path));
}

std::string WindowsFileDialog::chosenPath() const
{
    // A cancelled dialog can still report a selection, such as one showPath made, so the result is
    // checked first.
    if (result() != Accepted || selectedFiles().isEmpty())
        return {};
    return PathBytes(QDir::toNativeSeparators(selectedFiles().constFirst()));
}

} // namespace quillet::ui
