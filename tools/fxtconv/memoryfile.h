#pragma once

// A file that lives in memory only (memfd), for library calls that take a
// file name and for the results of child processes.

#include <string>
#include <string_view>

namespace quillet::fxtconv {

class MemoryFile
{
public:
    MemoryFile();
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    // Returns whether the file was made; errno says why not.
    bool isOpen() const { return m_fd >= 0; }
    // Returns a path that names the file for this process and its children.
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

    // Appends bytes. Returns false when they cannot all be written.
    bool write(std::string_view bytes);
    // Reads the whole file into bytes. Returns false when it cannot.
    bool readAll(std::string &bytes) const;

private:
    int m_fd;
};

} // namespace quillet::fxtconv
