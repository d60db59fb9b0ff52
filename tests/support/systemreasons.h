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

// A file created where a folder is.
inline std::string FolderInPlaceReason()
{
#ifdef _WIN32
    return quillet::files::SystemErrorText(ERROR_ACCESS_DENIED);
#else
    return quillet::files::SystemErrorText(EISDIR);
#endif
}

// A file opened that does not exist.
inline std::string MissingFileReason()
{
#ifdef _WIN32
    return quillet::files::SystemErrorText(ERROR_FILE_NOT_FOUND);
#else
    return quillet::files::SystemErrorText(ENOENT);
#endif
}

// A write that found the disk full.
inline std::string DiskFullReason()
{
#ifdef _WIN32
    return quillet::files::SystemErrorText(ERROR_DISK_FULL);
#else
    return quillet::files::SystemErrorText(ENOSPC);
#endif
}

// The report of a file that was there and that a write found no room for.
inline std::string FullDiskReport(const std::string &path)
{
    std::string reason = DiskFullReason();
    if (reason.empty() || reason.back() != '.')
        reason += '.';
    return "Stream write error in file \"" + path + "\". " + reason + " The file is unchanged.";
}

// A file created in a folder that does not exist.
inline std::string MissingFolderReason()
{
#ifdef _WIN32
    return quillet::files::SystemErrorText(ERROR_PATH_NOT_FOUND);
#else
    return quillet::files::SystemErrorText(ENOENT);
#endif
}
