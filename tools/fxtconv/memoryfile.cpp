/*
 * Keeps bytes in a memory file: write appends at the descriptor's offset, while readAll sizes the
 * buffer with fstat and reads by position, so it also gets bytes put there through path().
 */
#include "tools/fxtconv/memoryfile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillet::fxtconv {

MemoryFile::MemoryFile()
    : m_fd(memfd_create("fxtconv", MFD_CLOEXEC))
{
}

MemoryFile::~MemoryFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool MemoryFile::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part: of 10 bytes with n = 4, the last 6 go next.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool MemoryFile::readAll(std::string &bytes) const
{
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        return false;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pread(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early; going on would loop for ever.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace quillet::fxtconv
