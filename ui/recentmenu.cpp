#include "ui/recentmenu.h"

#include "files/settingsfolders.h"
#include "files/textfile.h"
#include "recent/recentlist.h"
#include "ui/pathtext.h"
#include "ui/userprompts.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <filesystem>

namespace quillet::ui {

namespace {

const char kItemPrefix[] = "opr";

// Returns path as shown in a caption or a message. A path far longer than
// the system takes (a hand-edited settings line) is shown by its start and
// end around "…", so that a menu or a box never lays out a huge string.
QString shownPath(const std::string &path)
{
    constexpr size_t kLongest = 4096; // PATH_MAX
    if (path.size() <= kLongest)
        return PathText(path);
    constexpr size_t kKept = kLongest / 2;
    return PathText(std::string_view(path).substr(0, kKept)) + QChar(0x2026)
           + PathText(std::string_view(path).substr(path.size() - kKept));
}

// A menu caption shows "&" as a mnemonic mark; doubling it shows the path
// as it is.
QString captionFor(int index, const std::string &path)
{
    QString shown = shownPath(path);
    shown.replace(u'&', QStringLiteral("&&"));
    return QString::number(index) + QStringLiteral(": ") + shown;
}

// The folder of "QUILLET.ini": the program folder, or the user's settings
// folder of an installed program.
std::string settingsFolder()
{
    return files::RecentListFolder(files::ProgramSettingsLayout());
}

// Whether something that is no folder is at path: a file to open, whose read
// then says what it is when it is no regular file.
bool isExistingFile(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

} // namespace

RecentMenu::RecentMenu(QMenu *openRecent, std::vector<std::string> &recentFiles, QWidget *window,
                       UserPrompts &prompts)
    : QObject(openRecent), m_menu(openRecent), m_recentFiles(recentFiles), m_window(window), m_prompts(prompts)
{
}

void RecentMenu::startUp()
{
    if (recent::RecentSettingsExist(settingsFolder()))
        load();
    else
        enableSubmenu(false);
}

bool RecentMenu::load()
{
    return finishLoad(recent::LoadRecentList(settingsFolder(), m_recentFiles, m_limits));
}

void RecentMenu::store(const std::string &path, bool putFirst)
{
    // An installed program's first list creates the user's settings folder;
    // when that fails, the write below reports why.
    files::MakeRecentListFolder(files::ProgramSettingsLayout());
    finishLoad(recent::StoreRecentList(settingsFolder(), path, putFirst, m_recentFiles, m_limits));
}

bool RecentMenu::finishLoad(recent::RecentLoad status)
{
    QString failure;
    switch (status) {
    case recent::RecentLoad::Ok:
        rebuild();
        return true;
    case recent::RecentLoad::Missing:
        failure = QStringLiteral("Отсутствует файл");
        break;
    case recent::RecentLoad::ReadFailed:
        failure = QStringLiteral("Ошибка чтения строки из файла");
        break;
    }
    m_prompts.message(m_window, failure);
    // Posted, so the close runs once the event being handled has finished.
    QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
    return false;
}

void RecentMenu::rebuild()
{
    // The old items leave the submenu at once but are deleted later: the
    // rebuild may run inside the click of one of them.
    const int k = int(m_menu->actions().size());
    for (int n = 0; n < k; ++n) {
        const QString name = kItemPrefix + QString::number(n);
        auto *old = m_menu->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
        if (!old)
            continue;
        m_menu->removeAction(old);
        old->setObjectName(QString());
        old->deleteLater();
    }
    for (int i = 0; i < int(m_recentFiles.size()); ++i) {
        auto *item = new QAction(captionFor(i, m_recentFiles[size_t(i)]), m_menu);
        item->setObjectName(kItemPrefix + QString::number(i));
        // Handled once the menu's own event has returned: opening the file
        // may show boxes, and rebuilding the menu deletes this item.
        connect(item, &QAction::triggered, this, [this, item] {
            QMetaObject::invokeMethod(
                this, [this, item = QPointer<QAction>(item)] {
                    if (item)
                        emit itemClicked(item);
                },
                Qt::QueuedConnection);
        });
        m_menu->addAction(item);
    }
    enableSubmenu(true);
}

int RecentMenu::indexOf(QAction *item) const
{
    const int i = int(m_menu->actions().indexOf(item));
    return i < int(m_recentFiles.size()) ? i : -1;
}

std::optional<std::string> RecentMenu::existingFileOf(QAction *item)
{
    const int i = indexOf(item);
    if (i < 0)
        return std::nullopt;
    const std::string path = m_recentFiles[size_t(i)];
    if (isExistingFile(path))
        return path;
    m_prompts.message(
        m_window, QStringLiteral("Couldn't find ") + shownPath(path) + u'.');
    store(path, false);
    return std::nullopt;
}

void RecentMenu::enableSubmenu(bool enabled)
{
    // The item in the File menu follows its action, the popup its widget.
    m_menu->setEnabled(enabled);
    m_menu->menuAction()->setEnabled(enabled);
}

} // namespace quillet::ui
