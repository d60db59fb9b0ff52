#pragma once

// Where the program keeps "FONTS.dtf" and "QUILLET.ini".
//
// A program run from a folder it may write into (the build folder, a
// portable folder) keeps both files in its ProgramFolder. A program built to
// be installed (QUILLET_INSTALLED_LAYOUT) cannot write beside itself: it keeps
// "QUILLET.ini" in the user's settings folder and reads "FONTS.dtf" from there
// when the user has one, otherwise the one shipped in the package's data
// folder. The files themselves are the same in both layouts.

#include <optional>
#include <string>

namespace quillet::files {

struct SettingsLayout
{
    bool installed = false;
    std::string programFolder; // not installed: the home of both files
    std::string userFolder;    // installed: "QUILLET.ini" and the user's own "FONTS.dtf"
    std::string dataFolder;    // installed: the shipped "FONTS.dtf"
};

// The layout of this program: not installed with ProgramFolder(), or, in a
// build made to be installed, the user's settings folder
// ($XDG_CONFIG_HOME/quillet/ through QStandardPaths) and the package's data
// folder. Every folder ends with "/". Never fails.
SettingsLayout ProgramSettingsLayout();

// The installed layout with the given data folder: the user's settings
// folder is $XDG_CONFIG_HOME/quillet/ (~/.config/quillet/ when unset), from
// QStandardPaths.
SettingsLayout InstalledSettingsLayout(const std::string &dataFolder);

// The folder whose "FONTS.dtf" the start-up sequence reads: the program
// folder; when installed, the user's folder if a file "FONTS.dtf" is there, else
// the data folder.
std::string FontMapFolder(const SettingsLayout &layout);

// The folder of "QUILLET.ini": the program folder, or the user's folder.
std::string RecentListFolder(const SettingsLayout &layout);

// Creates the folder of "QUILLET.ini" (with its parents) when it is missing,
// so the first write of the list can go there. Returns false when it cannot
// be created; the write then fails and reports why.
bool MakeRecentListFolder(const SettingsLayout &layout);

// Test seam: ProgramSettingsLayout returns layout until this is called with
// std::nullopt.
void UseSettingsLayoutForTesting(std::optional<SettingsLayout> layout);

} // namespace quillet::files
