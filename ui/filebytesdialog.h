#pragma once

// The open and save dialogs for FXT files. The folder is listed with the
// system's own calls, so every entry shows, also names whose bytes are not
// UTF-8 (those are shown decoded as Windows-1251, in italics), and the
// chosen path is returned as the file system's bytes.

#include <QDialog>
#include <QString>

#include <string>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace quillet::ui {

class FileBytesDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Open, Save };

    // Lists the current directory. Open also takes a name that does not
    // exist; Save takes an existing file too (whoever shows the dialog asks
    // before replacing it).
    // type: the filter's caption; extension: the lower-case extension of
    // the files it lists.
    explicit FileBytesDialog(Mode mode, QWidget *parent = nullptr, const QString &type = QStringLiteral("File(.FXT)"),
                             const std::string &extension = ".fxt");

    // Lists folder (the file system's bytes). Returns false, keeping the
    // listing shown and reporting the reason below it, when it cannot be read.
    bool setFolder(const std::string &folder);
    // Returns the folder listed, as bytes.
    const std::string &folder() const { return m_folder; }

    // Lists the folder of path and puts its file name in the name field
    // (bytes; a folder that cannot be read keeps the current listing).
    void showPath(const std::string &path);

    // Returns the path chosen by the last accepted run, as bytes; empty
    // when the dialog was cancelled.
    const std::string &chosenPath() const { return m_chosen; }

    // Returns name (bytes) as the dialog shows it: UTF-8 when it is valid
    // UTF-8, Windows-1251 otherwise.
    static QString displayName(const std::string &name);
    // Returns whether name is valid UTF-8.
    static bool isUtf8(const std::string &name);

    QListWidget *entries() const { return m_entries; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *folderEdit() const { return m_folderEdit; }
    QComboBox *filterBox() const { return m_filter; }
    QToolButton *upButton() const { return m_up; }

    // Enter in the folder field lists the typed folder; Enter in the list
    // enters a folder or takes a file; otherwise the name field's name is
    // taken (a folder is entered instead).
    void accept() override;

private:
    void goUp();
    void activate(QListWidgetItem *item);
    void pick(QListWidgetItem *item);
    void take(const std::string &path);
    std::string nameBytes() const;
    std::string inFolder(const std::string &name) const;

    std::string m_extension;
    std::string m_folder;
    std::string m_chosen;
    bool m_folderTyped = false;
    QLineEdit *m_folderEdit = nullptr;
    QToolButton *m_up = nullptr;
    QListWidget *m_entries = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_filter = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};

} // namespace quillet::ui
