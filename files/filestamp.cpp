#include "files/filestamp.h"

#include <sys/stat.h>

namespace quillet::files {

std::optional<FileStamp> StampOfFile(const std::string &path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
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
