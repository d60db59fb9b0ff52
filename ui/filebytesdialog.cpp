/*
 * Lists a folder through POSIX calls and keeps each entry's raw name bytes beside the text shown
 * for it, so that a path can be built without converting that text back. setFolder fills the list
 * and replaces m_folder only after the folder could be opened, and inFolder joins relative names
 * to it. A choice ends in take, which stores the path before it closes the dialog. take is reached
 * from a double click and from accept, which decides by the focused widget what is meant.
 */
#include "ui/filebytesdialog.h"

#include "ui/pathtext.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::ui {

namespace {

// Roles under which a list item carries its name's bytes and its folder flag; the item's text
// alone may not convert back to the same bytes.
constexpr int kBytesRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;

// One directory entry while a listing is built: name holds the bytes, shown the decoded text that
// is displayed and sorted by.
struct Entry
{
    std::string name;
    QString shown;
    bool folder = false;
};

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined, such as a dangling link, does not.
bool isFolder(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The filter "*" + extension (lower case), without regard to case as the
// desktop's dialogs match.
bool matchesFilter(const std::string &name, const std::string &extension)
{
    // The subtraction below would wrap around for a name shorter than the extension.
    if (name.size() < extension.size())
        return false;
    std::string end = name.substr(name.size() - extension.size());
    // Only ASCII letters are lowered, so other bytes stay as they are whatever the locale: "A.FXT"
    // ends in ".fxt" and matches.
    std::transform(end.begin(), end.end(), end.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return end == extension;
}

// getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 4096 to 8192
// and on. After another failure, such as a removed directory, the root is used.
std::string currentFolder()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

QByteArray toBytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

// The widgets must exist before setFolder is called near the end, since it writes to the folder
// field, list, status line and parent button. The type box only displays its one caption; the
// listing is filtered by m_extension.
FileBytesDialog::FileBytesDialog(Mode mode, QWidget *parent, const QString &type, const std::string &extension)
    : QDialog(parent)
    , m_extension(extension)
{
    setWindowTitle(mode == Mode::Open ? tr("Open") : tr("Save As"));

    m_folderEdit = new QLineEdit(this);
    m_up = new QToolButton(this);
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    m_up->setToolTip(tr("Parent folder"));
    m_entries = new QListWidget(this);
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->hide();
    m_name = new QLineEdit(this);
    m_filter = new QComboBox(this);
    m_filter->addItem(type);
    m_buttons = new QDialogButtonBox(
        (mode == Mode::Open ? QDialogButtonBox::Open : QDialogButtonBox::Save) | QDialogButtonBox::Cancel,
        this);

    auto *lookIn = new QLabel(tr("Look in:"), this);
    lookIn->setBuddy(m_folderEdit);
    auto *nameLabel = new QLabel(tr("File &name:"), this);
    nameLabel->setBuddy(m_name);
    auto *typeLabel = new QLabel(tr("Files of type:"), this);
    typeLabel->setBuddy(m_filter);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lookIn, 0, 0);
    grid->addWidget(m_folderEdit, 0, 1);
    grid->addWidget(m_up, 0, 2);
    grid->addWidget(m_entries, 1, 0, 1, 3);
    grid->addWidget(m_status, 2, 0, 1, 3);
    grid->addWidget(nameLabel, 3, 0);
    grid->addWidget(m_name, 3, 1, 1, 2);
    grid->addWidget(typeLabel, 4, 0);
    grid->addWidget(m_filter, 4, 1, 1, 2);
    grid->addWidget(m_buttons, 5, 0, 1, 3);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &FileBytesDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &FileBytesDialog::reject);
    connect(m_up, &QToolButton::clicked, this, &FileBytesDialog::goUp);
    // textEdited is sent for the user's typing but not for setText, so the flag stays false when
    // setFolder fills the field.
    connect(m_folderEdit, &QLineEdit::textEdited, this, [this] { m_folderTyped = true; });
    connect(m_entries, &QListWidget::itemDoubleClicked, this, &FileBytesDialog::activate);
    connect(m_entries, &QListWidget::currentItemChanged, this, &FileBytesDialog::pick);

    resize(560, 400);
    setFolder(currentFolder());
    m_name->setFocus();
}

// Splits at the last slash: "/a/b.fxt" lists "/a" and names "b.fxt", "/b.fxt" lists "/", and a
// path without a slash is taken wholly as the name.
void FileBytesDialog::showPath(const std::string &path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos)
        setFolder(slash == 0 ? std::string("/") : path.substr(0, slash));
    m_name->setText(displayName(slash == std::string::npos ? path : path.substr(slash + 1)));
}

bool FileBytesDialog::isUtf8(const std::string &name)
{
    return IsUtf8(name);
}

QString FileBytesDialog::displayName(const std::string &name)
{
    return PathText(name);
}

bool FileBytesDialog::setFolder(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) {
        // errno is saved at once, because the calls that build the message may change it.
        const int error = errno;
        m_status->setText(tr("Cannot read folder \"%1\": %2")
                              .arg(displayName(folder), QString::fromLocal8Bit(std::strerror(error))));
        m_status->show();
        return false;
    }
    std::vector<Entry> found;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue; // ".", ".." and hidden entries, as the desktop's dialogs list them
        std::string full = folder == "/" ? "/" + name : folder + "/" + name;
        // Folders are listed whatever their names, so that they can be entered; the extension
        // narrows only the other entries.
        const bool folderEntry = isFolder(full);
        if (folderEntry || matchesFilter(name, m_extension))
            found.push_back({name, displayName(name), folderEntry});
    }
    ::closedir(dir);
    // Folders come first, then names without regard to case. Names equal in that way, such as
    // "a.fxt" and "A.fxt", are ordered by their bytes, so the result does not depend on the order
    // readdir gives.
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        if (a.folder != b.folder)
            return a.folder;
        const int order = QString::compare(a.shown, b.shown, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });

    m_folder = folder;
    // The field is about to show decoded text again, so accept must use the bytes in m_folder
    // until the user types.
    m_folderTyped = false;
    m_folderEdit->setText(displayName(folder));
    m_status->hide();
    m_entries->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (const Entry &entry : found) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto *item = new QListWidgetItem(entry.folder ? folderIcon : fileIcon, entry.shown, m_entries);
        item->setData(kBytesRole, toBytes(entry.name));
        item->setData(kFolderRole, entry.folder);
        if (!isUtf8(entry.name)) {
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
            item->setToolTip(tr("This name is not UTF-8; it is shown as Windows-1251."));
        }
    }
    m_up->setEnabled(folder != "/");
    return true;
}

// Cuts off the last component: "/home/docs" gives "/home", and "/home", whose slash is at 0, gives
// "/".
void FileBytesDialog::goUp()
{
    if (m_folder == "/")
        return;
    const std::string::size_type slash = m_folder.find_last_of('/');
    setFolder(slash == 0 || slash == std::string::npos ? std::string("/") : m_folder.substr(0, slash));
}

// The item is null when the list loses its current one, as on clear. A folder leaves the name
// field as it was.
void FileBytesDialog::pick(QListWidgetItem *item)
{
    if (item && !item->data(kFolderRole).toBool())
        m_name->setText(item->text());
}

// The path is built from the item's bytes before setFolder runs, because that clears the list and
// deletes the item. The name field is emptied only when the folder could be read.
void FileBytesDialog::activate(QListWidgetItem *item)
{
    if (!item)
        return;
    const QByteArray name = item->data(kBytesRole).toByteArray();
    const std::string path = inFolder(name.toStdString());
    if (item->data(kFolderRole).toBool()) {
        if (setFolder(path))
            m_name->clear();
    } else {
        take(path);
    }
}

// An absolute name is returned unchanged. Others are joined to the listed folder without doubling
// the root's slash: "x" in "/" gives "/x".
std::string FileBytesDialog::inFolder(const std::string &name) const
{
    if (!name.empty() && name[0] == '/')
        return name;
    return m_folder == "/" ? "/" + name : m_folder + "/" + name;
}

// The name field's text as bytes: an entry's own bytes when the text is how
// that entry is shown (the selected one first), else the typed text in the
// file system's encoding.
std::string FileBytesDialog::nameBytes() const
{
    const QString text = m_name->text();
    // Two entries with different bytes can be shown alike, so a search by text alone could return
    // the wrong one of them.
    QListWidgetItem *current = m_entries->currentItem();
    if (current && current->text() == text)
        return current->data(kBytesRole).toByteArray().toStdString();
    for (int i = 0; i < m_entries->count(); ++i) {
        if (m_entries->item(i)->text() == text)
            return m_entries->item(i)->data(kBytesRole).toByteArray().toStdString();
    }
    return QFile::encodeName(text).toStdString();
}

// Calls the base class's accept, since the dialog's own would go through the choice by focus
// again.
void FileBytesDialog::take(const std::string &path)
{
    m_chosen = path;
    QDialog::accept();
}

// Listing a folder leaves the dialog open, whichever widget led to it.
void FileBytesDialog::accept()
{
    QWidget *focus = focusWidget();
    if (focus == m_folderEdit) {
        // Text the user has not edited may be a decoded form that does not convert back, so the
        // stored bytes stand in for it. A typed relative path such as "sub" is joined to the
        // listed folder.
        const std::string typed = m_folderTyped ? QFile::encodeName(m_folderEdit->text()).toStdString() : m_folder;
        if (!typed.empty())
            setFolder(typed[0] == '/' ? typed : inFolder(typed));
        return;
    }
    if (focus == m_entries && m_entries->currentItem()) {
        activate(m_entries->currentItem());
        return;
    }
    // An empty name would give the listed folder itself with a slash after it.
    if (m_name->text().isEmpty())
        return;
    const std::string path = inFolder(nameBytes());
    if (isFolder(path)) {
        if (setFolder(path))
            m_name->clear();
        return;
    }
    // Open takes a name that does not exist too (the read reports it);
    // Save takes an existing file (the command asks before replacing it).
    take(path);
}

} // namespace quillet::ui
