#pragma once

// A file that one process at a time holds, written at its end and flushed
// to disk: the recovery journals' files.
//
// The process that holds the file holds its lock for as long as it has the
// file open, and the system lets a lock go when its process ends, however
// it ends (a crash, a kill, a power cut): so a file whose lock can be taken
// was left by a process that no longer runs, and one whose lock cannot be
// taken belongs to one that does. The lock is flock() on POSIX and
// LockFileEx() on Windows, on a byte beyond any data, so that others may
// still read the file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::files {

// What a locked file being made is called until it is locked.
constexpr std::string_view kMakingSuffix = ".new";

class LockedFile
{
public:
    ~LockedFile(); // closes the file, which lets its lock go
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    // Makes a new file at path, which must not exist, and locks it; its
    // folder is made first when missing (for the user alone). The file is
    // made as path + kMakingSuffix and renamed once locked, so that no one
    // meets it unlocked. Throws PlatformError "Cannot create file "<path>".
    // <reason>".
    static std::unique_ptr<LockedFile> Create(const std::string &path);

    // Opens the file at path and locks it, when no running process holds
    // its lock. Returns nullptr when one does, or when no file is at path
    // (also one removed while its lock was awaited). Throws PlatformError
    // "Cannot open file "<path>". <reason>" when it cannot be opened.
    static std::unique_ptr<LockedFile> Claim(const std::string &path);

    const std::string &path() const { return m_path; }

    // Returns the file's bytes. Throws PlatformError "Cannot open file ...".
    std::string readAll();
    // Writes bytes at the end of the file, starting the disk's writing of
    // each few MiB as they come, so that sync waits for the last ones only.
    // Throws PlatformError "Stream write error in file ...".
    void append(std::string_view bytes);
    // Makes what was written reach the disk (for a file made here, its
    // entry in the folder too). Throws PlatformError as append does.
    void sync();
    // Cuts the file to size bytes. Throws PlatformError as append does.
    void truncate(uint64_t size);
    // Removes the file, which stays open and locked until this object goes.
    // Returns "" when it is gone, else the system's reason; never throws.
    std::string remove();

private:
    struct Handle;
    LockedFile(std::string path, std::unique_ptr<Handle> handle, bool created);

    std::string m_path;
    std::unique_ptr<Handle> m_handle;
    bool m_created; // made by this object: its folder entry is synced once
};

// Returns the paths of the files in folder whose names end with suffix,
// sorted; none when the folder is missing or cannot be read. Never throws.
std::vector<std::string> FilesEndingWith(const std::string &folder, std::string_view suffix);

// Renames the file at from to to, replacing nothing. Returns whether it did;
// never throws.
bool RenameFile(const std::string &from, const std::string &to);

// Returns the user's folder for what programs keep between runs, ending
// with a separator: $XDG_STATE_HOME when it is an absolute path, else
// ~/.local/state/; on Windows the local application data folder
// (%LOCALAPPDATA%\). Read from the environment at each call. Never fails
// (for a user without a home, a folder that cannot be made).
std::string UserStateFolder();

// Returns the id of this process.
unsigned long CurrentProcessId();

} // namespace quillet::files
