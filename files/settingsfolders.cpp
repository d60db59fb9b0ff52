// Where "FONTS.dtf" and "QUILLET.ini" live: beside the program, or, when
// installed, in the user's settings folder and the package's data folder.

#include "files/settingsfolders.h"

#include "files/textfile.h"
#include "generated/installlayout.h"

#ifdef QT_CORE_LIB
#include <QFile>
#include <QStandardPaths>
#endif

#include <cstdlib>

#include <filesystem>
#include <system_error>

namespace quillet::files {

namespace {

std::optional<SettingsLayout> g_layoutOverride;

// Leaves an empty folder empty, since adding a slash would turn it into the root folder. "data"
// becomes "data/", and "data/" stays as it is.
std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

SettingsLayout ProgramSettingsLayout()
{
    // The override wins over the build's own layout, so tests can try either layout in any build.
    if (g_layoutOverride)
        return *g_layoutOverride;
    if (kInstalledLayout)
        return InstalledSettingsLayout(kInstalledDataFolder);
    SettingsLayout layout;
    layout.programFolder = ProgramFolder();
    return layout;
}

SettingsLayout InstalledSettingsLayout(const std::string &dataFolder)
{
    SettingsLayout layout;
    layout.installed = true;
#ifdef QT_CORE_LIB
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    layout.userFolder = withSlash(QFile::encodeName(config).toStdString()) + "quillet/";
#else
    // Without Qt (the tools' Windows build): the same folder by its rules.
    const char *config = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    // A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_CONFIG_HOME
    // the result is /home/u/.config/quillet/; with neither it is ./.config/quillet/.
    layout.userFolder = config && *config ? withSlash(config) + "quillet/"
                                          : withSlash(home ? home : ".") + ".config/quillet/";
#endif
    layout.dataFolder = withSlash(dataFolder);
    return layout;
}

std::string FontMapFolder(const SettingsLayout &layout)
{
    if (!layout.installed)
        return layout.programFolder;
    // The disk is checked at each call, so a font map the user adds later is found by the next
    // call. Passing ec keeps the check from throwing: a failed check counts as no file and leads
    // to the data folder.
    std::error_code ec;
    if (std::filesystem::is_regular_file(layout.userFolder + "FONTS.dtf", ec))
        return layout.userFolder;
    return layout.dataFolder;
}

std::string RecentListFolder(const SettingsLayout &layout)
{
    return layout.installed ? layout.userFolder : layout.programFolder;
}

bool MakeRecentListFolder(const SettingsLayout &layout)
{
    if (!layout.installed)
        return true; // the program folder is there already
    std::error_code ec;
    // Success is judged by ec, because create_directories also returns false when the folder
    // already exists.
    std::filesystem::create_directories(layout.userFolder, ec);
    return !ec;
}

void UseSettingsLayoutForTesting(std::optional<SettingsLayout> layout)
{
    // Callers join folder and file name directly, so a missing slash would turn "/t" into
    // "/tFONTS.dtf".
    if (layout) {
        layout->programFolder = withSlash(layout->programFolder);
        layout->userFolder = withSlash(layout->userFolder);
        layout->dataFolder = withSlash(layout->dataFolder);
    }
    g_layoutOverride = std::move(layout);
}

} // namespace quillet::files
