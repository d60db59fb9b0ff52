#pragma once

// What tells whether a file on disk is still the one this program read or
// wrote, without reading it: its device, inode, size and modification time.

#include <optional>
#include <string>

namespace quillet::files {

struct FileStamp
{
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    bool operator==(const FileStamp &) const = default;
};

// Returns the stamp of the regular file at path, or nothing when there is
// none there (a folder, a special file, nothing at all) or it cannot be
// examined. Never throws.
std::optional<FileStamp> StampOfFile(const std::string &path);

} // namespace quillet::files
