#pragma once

// The File > "Open Recent" submenu and the window side of the recent-files
// list: one item per entry of the main window's list, the messages of a
// settings file that cannot be read, and the check of a chosen item.

#include "files/textfile.h"
#include "recent/recentlist.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace quillet::ui {

class UserPrompts;

class RecentMenu : public QObject
{
    Q_OBJECT
public:
    // Keeps the items of openRecent in step with recentFiles (the window's
    // list, which must outlive this object). window is asked to close after
    // a settings file that cannot be read. The settings file is
    // "QUILLET.ini" in RecentListFolder (files/settingsfolders.h). The
    // messages are shown through prompts (which must outlive this object).
    RecentMenu(QMenu *openRecent, std::vector<std::string> &recentFiles, QWidget *window, UserPrompts &prompts);

    // Reads the list when the settings file exists, else disables the
    // submenu until the first store. Fails as load() does.
    void startUp();

    // Appends the settings file's entries to the list and rebuilds the
    // submenu. Returns false when the file cannot be opened or read: the
    // message "Отсутствует файл" or "Ошибка чтения строки из файла" is
    // shown, the window's close is posted to run after the current event,
    // and the submenu is not rebuilt.
    bool load();

    // Rewrites the settings file with path first when putFirst, then empties
    // the list and reads it back as load() does. Throws PlatformError when
    // the file cannot be written; the previous file, the list and the
    // submenu are then unchanged.
    void store(const std::string &path, bool putFirst);

    // Makes the reads and writes of the settings file spend limits (not
    // owned; nullptr, the default, is no limits).
    void setIoLimits(files::IoLimits *limits) { m_limits = limits; }

    // Replaces the submenu's items by items "opr0", "opr1", ... captioned
    // "0: path", ... for the list's entries, and enables the submenu.
    void rebuild();

    // Returns the list position of item, or -1 when it is not one of the
    // submenu's items.
    int indexOf(QAction *item) const;

    // Returns the path of item when a file (not a folder) exists there.
    // Otherwise shows "Couldn't find <path>.", drops the entry with
    // store(path, false) (throwing as store() does) and returns nothing;
    // nothing is returned either for an item not in the submenu.
    std::optional<std::string> existingFileOf(QAction *item);

signals:
    // One of the submenu's items was clicked.
    void itemClicked(QAction *item);

private:
    bool finishLoad(recent::RecentLoad status);
    void enableSubmenu(bool enabled);

    QMenu *m_menu;
    std::vector<std::string> &m_recentFiles;
    QWidget *m_window;
    UserPrompts &m_prompts;
    files::IoLimits *m_limits = nullptr;
};

} // namespace quillet::ui
