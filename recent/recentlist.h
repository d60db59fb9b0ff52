#pragma once

// The recent-files list: the paths kept in "QUILLET.ini" in the program
// folder, newest first, one "FilePass=" line each. Paths are bytes in the
// file system's own encoding; a new entry is stored in full.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::files {
struct IoLimits;
}

namespace quillet::recent {

// How a read of the settings file ended.
enum class RecentLoad {
    Ok,         // read to its end
    Missing,    // could not be opened (missing, no access, or a folder)
    ReadFailed, // opened, but a read failed part-way
};

// Returns the path of the settings file in folder (which ends with "/").
std::string RecentSettingsPath(const std::string &folder);

// Returns true when a file (not a folder) named "QUILLET.ini" is in folder.
bool RecentSettingsExist(const std::string &folder);

// Returns the entry that one line of the settings file gives, or nothing
// when the line is skipped: both the line and the rest after "FilePass="
// (exact case) are stripped of bytes 0x00-0x20 at both ends, and an empty
// rest or a missing prefix skips the line.
std::optional<std::string> RecentEntryFromLine(std::string_view line);

// Returns the entries of the settings file's bytes, in file order, repeats
// and any number of them kept. Never fails.
std::vector<std::string> ReadRecentEntries(std::string_view bytes);

// Returns true when a and b are the same path for the list: equal once the
// ASCII letters a-z are upper-cased; every other byte compares as it is.
bool SameRecentPath(std::string_view a, std::string_view b);

// Returns true when the settings file can hold path so that it reads back
// as the same entry: no CR, LF or Ctrl-Z in it, and no byte 0x00-0x20 at
// either end.
bool RecentListCanHold(std::string_view path);

// Returns the bytes of a rewritten settings file: path first when putFirst,
// then those of entries 0-8 that are not the same path as path, each line
// "FilePass=" + path ended by CR LF. Never fails.
std::string RecentFileBytes(const std::string &path, bool putFirst,
                            const std::vector<std::string> &entries);

// Reads the settings file in folder and appends its entries to
// recentFiles, which it does not empty first. Returns Missing when the file
// cannot be opened (nothing appended) and ReadFailed when a read fails
// part-way (the entries of the lines read whole before it are appended).
// The read spends limits when given.
RecentLoad LoadRecentList(const std::string &folder, std::vector<std::string> &recentFiles,
                          files::IoLimits *limits = nullptr);

// Rewrites the settings file in folder from path (made full as
// files::FullPathToKeep does, when putFirst) and putFirst as RecentFileBytes
// gives it, from the entries the file holds now (what another editor wrote
// meanwhile) followed by those of recentFiles it does not hold; then empties
// recentFiles and reads the new file back into it. Returns the status of the read-back. Throws
// PlatformError when the file cannot be written, and
// "The path "<path>" cannot be kept in the recent-files list" when putFirst
// and the file cannot hold path (RecentListCanHold); the previous file and
// recentFiles are then unchanged. The write and the read-back spend limits
// when given.
RecentLoad StoreRecentList(const std::string &folder, const std::string &path, bool putFirst,
                           std::vector<std::string> &recentFiles, files::IoLimits *limits = nullptr);

} // namespace quillet::recent
