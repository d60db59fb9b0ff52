#pragma once

// The system's reasons that the messages of failed file calls end with, as
// the file layer words them: errno texts on POSIX, the system's messages on
// Windows (whose words differ between Windows and Wine).

#include "files/textfile.h"

#include <string>

#ifdef _WIN32
#include <winerror.h>
#else
#include <cerrno>
#endif

namespace systemreason {
#ifdef _WIN32
constexpr int kFolderInPlace = ERROR_ACCESS_DENIED;
constexpr int kMissingFile = ERROR_FILE_NOT_FOUND;
constexpr int kDiskFull = ERROR_DISK_FULL;
constexpr int kMissingFolder = ERROR_PATH_NOT_FOUND;
#else
constexpr int kFolderInPlace = EISDIR;
constexpr int kMissingFile = ENOENT;
constexpr int kDiskFull = ENOSPC;
constexpr int kMissingFolder = ENOENT;
#endif
} // namespace systemreason

// A file created where a folder is.
inline std::string FolderInPlaceReason()
{
    return quillet::files::SystemErrorText(systemreason::kFolderInPlace);
}

// A file opened that does not exist.
inline std::string MissingFileReason()
{
    return quillet::files::SystemErrorText(systemreason::kMissingFile);
}

// A write that found the disk full.
inline std::string DiskFullReason()
{
    return quillet::files::SystemErrorText(systemreason::kDiskFull);
}

// A file created in a folder that does not exist.
inline std::string MissingFolderReason()
{
    return quillet::files::SystemErrorText(systemreason::kMissingFolder);
}

// The report of a file that a write found no room for: one that was there
// (existed) and is unchanged, or one that was not made.
inline std::string FullDiskReport(const std::string &path, bool existed = true)
{
    std::string reason = DiskFullReason();
    if (reason.empty() || reason.back() != '.')
        reason += '.';
    return "Stream write error in file \"" + path + "\". " + reason
           + (existed ? " The file is unchanged." : " No file was made.");
}
