#pragma once

// Every message box, file dialog and web address the program opens goes
// through a UserPrompts object, so tests can answer them without a person:
// the main window and the dialogs take the prompts they use at construction
// (the desktop's unless given others) and hand them to their parts.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

class QWidget;

namespace quillet::ui {

class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // The platform's error report: error icon, the application's title, the
    // message with a "." added when its last character is above ".".
    virtual void platformError(QWidget *parent, const QString &message) = 0;

    // The toolkit's error dialog: title "Error", error icon, one OK button.
    virtual void error(QWidget *parent, const QString &message) = 0;

    // A plain dialog: the application's title, no icon, one OK button.
    virtual void message(QWidget *parent, const QString &message) = 0;

    // Asks a Yes/No question (Yes the default, Esc answers No).
    // Returns true for Yes.
    virtual bool askYesNo(QWidget *parent, const QString &question) = 0;

    enum class Answer { Yes, No, Cancel };
    // Asks a question with Yes (the default), No and Cancel; Esc and the
    // close box answer Cancel.
    virtual Answer askYesNoCancel(QWidget *parent, const QString &question) = 0;

    // The open and save dialogs with the FXT filter. Return the chosen path
    // as the file system's bytes, or an empty string when cancelled. again
    // (bytes): a path chosen before that the user would not replace, whose
    // folder and name the save dialog then shows; empty for a first showing.
    virtual std::string openFileName(QWidget *parent) = 0;
    virtual std::string saveFileName(QWidget *parent, const std::string &again) = 0;
    // Asks for a text of several lines (a row's note): title and label say
    // what it is for, text is what the field starts with. Returns the text
    // typed, or nothing when cancelled.
    virtual std::optional<QString> editText(QWidget *parent, const QString &title, const QString &label,
                                            const QString &text) = 0;

    // A kind of file other than FXT: the caption of the dialogs' type box
    // and the lower-case extension of the files listed.
    struct FileType
    {
        QString caption;
        std::string extension;
    };
    static FileType fxtFiles() { return {QStringLiteral("File(.FXT)"), ".fxt"}; }
    static FileType tmxFiles() { return {QStringLiteral("Translation memory (.TMX)"), ".tmx"}; }
    // The open and save dialogs for files of type, with caption as their
    // title; answered as openFileName and saveFileName.
    virtual std::string openFileOfType(QWidget *parent, const QString &caption, const FileType &type) = 0;
    virtual std::string saveFileOfType(QWidget *parent, const QString &caption, const FileType &type) = 0;

    // Asks to choose one of items (the first is preselected). Returns its
    // index, or -1 when cancelled.
    virtual int chooseItem(QWidget *parent, const QString &question, const QStringList &items) = 0;

    // Opens a web address with the desktop's default handler (on Windows the
    // shell's "open" verb, owned by parent's window); the result is not
    // reported.
    virtual void openUrl(QWidget *parent, const QString &url) = 0;

    // Returns the real dialogs of the desktop (one object per process).
    static UserPrompts &desktop();

    // Returns message as the platform's error report shows it.
    static QString withFinalPeriod(const QString &message);
};

// The real dialogs of the desktop.
class DesktopPrompts : public UserPrompts
{
public:
    void platformError(QWidget *parent, const QString &message) override;
    void error(QWidget *parent, const QString &message) override;
    void message(QWidget *parent, const QString &message) override;
    bool askYesNo(QWidget *parent, const QString &question) override;
    Answer askYesNoCancel(QWidget *parent, const QString &question) override;
    std::string openFileName(QWidget *parent) override;
    std::string saveFileName(QWidget *parent, const std::string &again) override;
    std::optional<QString> editText(QWidget *parent, const QString &title, const QString &label,
                                    const QString &text) override;
    std::string openFileOfType(QWidget *parent, const QString &caption, const FileType &type) override;
    std::string saveFileOfType(QWidget *parent, const QString &caption, const FileType &type) override;
    int chooseItem(QWidget *parent, const QString &question, const QStringList &items) override;
    void openUrl(QWidget *parent, const QString &url) override;
};

} // namespace quillet::ui
