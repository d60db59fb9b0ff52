/*
 * Turns what stat says about a regular file into a stamp that can be compared with a later one. On
 * POSIX a link is followed, so the stamp is that of its target. On Windows the time has whole
 * seconds only and modifiedNanoseconds stays 0.
 */
#include "files/filestamp.h"

#include <sys/stat.h>

#ifdef _WIN32
#include "files/widetext.h"
#endif

namespace quillet::files {

std::optional<FileStamp> StampOfFile(const std::string &path)
{
#ifdef _WIN32
    // The path goes to the system as UTF-16, as for every other file call.
    struct _stat64 st {};
    if (path.empty() || ::_wstat64(WidePath(path).c_str(), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
#else
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
#endif
    FileStamp stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
#ifdef _WIN32
    stamp.modifiedSeconds = static_cast<long long>(st.st_mtime);
#else
    stamp.modifiedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
#endif
    return stamp;
}

} // namespace quillet::files
