#pragma once

// The open and save dialogs for FXT files on Windows: the system's own file
// dialog (Qt's own where the platform offers none, as offscreen). Windows
// file names are Unicode, so the chosen path comes back whole, in UTF-8 with
// the system's separators.

#include <QFileDialog>

#include <string>

namespace quillet::ui {

class WindowsFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    enum class Mode { Open, Save };

    // Titled "Open" or "Save As", in the current folder with no name, and
    // type ("File(.FXT)" unless given) the only filter, listing the files of
    // extension. Open also takes a name that does not exist; Save replaces
    // an existing file without a question.
    explicit WindowsFileDialog(Mode mode, QWidget *parent = nullptr, const QString &type = QStringLiteral("File(.FXT)"),
                               const std::string &extension = ".fxt");

    // Shows the folder of path (UTF-8) and puts its file name in the name
    // field.
    void showPath(const std::string &path);

    // Returns the path chosen by the last accepted run (UTF-8, "\"
    // separators); empty when the dialog was cancelled.
    std::string chosenPath() const;
};

} // namespace quillet::ui
