/*
 * Makes a new directory for a test, fills and lists it, and removes it with the object. The
 * constructor either stores the path it made in m_path or throws, so the other methods work on a
 * folder that was created. Writing reports failure by an exception, reading by a marker text, and
 * clean-up drops errors, since a destructor must not throw.
 */
#include "tests/support/tempfolder.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <iterator>
#include <random>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
#ifdef _WIN32
    std::random_device random;
    // create_directory returns false for a name already taken, so a clash draws a new number;
    // other failures use up the tries the same way and end in the throw.
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("quillet-test-" + std::to_string(random()));
        std::error_code ec;
        if (fs::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
#else
    std::string pattern = (fs::temp_directory_path() / "quillet-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    // mkdtemp has replaced the six X in place, so pattern now holds the real name.
    m_path = pattern;
#endif
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Give back the access a test may have taken away, then remove.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // A directory gets its access back before increment steps into it, or the walk could stop
        // there. Links are skipped because permissions would change their target, perhaps outside
        // the folder.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(m_path, ec);
}

std::string TempFolder::write(const std::string &name, std::string_view bytes) const
{
    const std::string p = file(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // close flushes the buffer, so a write that fails late shows only now.
    if (!out)
        throw std::runtime_error("cannot write " + p);
    return p;
}

std::string TempFolder::read(const std::string &path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return "<missing>";
#ifdef _WIN32
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.bad() ? "<missing>" : bytes;
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            bytes = "<missing>"; // a read error is no file content
            break;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
#endif
}

std::vector<std::string> TempFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(m_path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
