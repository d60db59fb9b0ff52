#include "files/textfile.h"

#include "files/platformerror.h"
#include "files/textfile_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::files {

namespace {

// The reason given for a path that names no regular file (a pipe, a device).
constexpr const char *kNotRegularFile = "Not a regular file";

std::string g_programFolderOverride;
int (*g_sync)(int fd) = ::fsync;

// Closes a descriptor when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    int release() { int fd = m_fd; m_fd = -1; return fd; }
    void reset() { if (m_fd >= 0) ::close(m_fd); m_fd = -1; }
private:
    int m_fd;
};

std::string cannotCreate(const std::string &path, int error)
{
    return "Cannot create file \"" + FullPathOf(path) + "\". " + SystemErrorText(error);
}

// The temporary file of a safe replace of name: "." + name + "." and six
// characters that mkstemp chooses.
constexpr std::string_view kTempSuffix = ".XXXXXX";

bool isTemporaryOf(std::string_view entry, const std::string &name)
{
    const size_t prefix = 1 + name.size() + 1;
    if (entry.size() != prefix + kTempSuffix.size() - 1 || entry[0] != '.'
        || entry.substr(1, name.size()) != name || entry[prefix - 1] != '.')
        return false;
    return std::all_of(entry.begin() + static_cast<long>(prefix), entry.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Removes what interrupted saves of name left in folder: temporary files
// of name that no running save holds. Every save holds a lock on its
// temporary file while it writes, and the system drops the lock of a killed
// process, so a file whose lock can be taken is a leftover.
void removeLeftTemporaries(const std::string &folder, const std::string &name)
{
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, name))
            continue;
        const std::string path = (folder.empty() ? std::string() : folder + "/") + entry->d_name;
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// Writes every piece that bytes hands out, spending limits. Returns 0 or an
// errno.
int writeAll(int fd, const ByteSource &bytes, IoLimits *limits)
{
    return detail::WriteAll(bytes, [fd](const char *data, size_t size, int &error) -> long long {
        for (;;) {
            const ssize_t n = ::write(fd, data, size);
            if (n >= 0 || errno != EINTR) {
                error = errno;
                return n;
            }
        }
    }, ENOSPC, limits);
}

// Writes bytes over the file at target itself, for a folder where no new
// file can be made: the file is emptied first, so a failure part-way leaves
// it incomplete. Throws as WriteFileSafely does.
void writeInPlace(const std::string &path, const std::string &target, const ByteSource &bytes, IoLimits *limits)
{
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        throw PlatformError(cannotCreate(path, errno));
    int error = writeAll(fd.get(), bytes, limits);
    if (error == 0 && g_sync(fd.get()) != 0)
        error = errno;
    if (::close(fd.release()) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw PlatformError("Stream write error");
}

// The file that a save really replaces: a link is followed to its target.
std::string resolveTarget(const std::string &path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto real = std::filesystem::canonical(path, ec);
        if (!ec)
            return real.string();
    }
    return path;
}

} // namespace

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

namespace detail {

// Reads the whole file at path into out (a std::string or a ByteBuffer),
// straight into its memory: the size the file has when opened is read in
// one call, and a file that turns out longer grows out by doubling.
template<typename Out>
ReadStatus ReadWholeFile(const std::string &path, Out &out, std::string *reason, IoLimits *limits)
{
    out.resize(0);
    // O_NONBLOCK: opening a named pipe must not wait for a writer.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (reason)
            *reason = SystemErrorText(errno);
        return ReadStatus::CannotOpen;
    }
    // Only regular files are read: a pipe could block for good and a device
    // such as /dev/zero never ends.
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        if (reason)
            *reason = SystemErrorText(errno);
        return ReadStatus::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        if (reason)
            *reason = S_ISDIR(st.st_mode) ? SystemErrorText(EISDIR) : std::string(kNotRegularFile);
        return ReadStatus::CannotOpen;
    }
    const size_t expected = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    const int descriptor = fd.get();
    return detail::ReadAll(out, expected, [descriptor](char *data, size_t size, std::string &error) -> long long {
        for (;;) {
            const ssize_t n = ::read(descriptor, data, size);
            if (n >= 0)
                return n;
            if (errno != EINTR) {
                error = SystemErrorText(errno);
                return -1;
            }
        }
    }, reason, SystemErrorText(EIO), limits);
}

template ReadStatus ReadWholeFile<std::string>(const std::string &, std::string &, std::string *, IoLimits *);
template ReadStatus ReadWholeFile<ByteBuffer>(const std::string &, ByteBuffer &, std::string *, IoLimits *);

} // namespace detail

void WriteFileSafely(const std::string &path, const ByteSource &bytes, IoLimits *limits)
{
    const std::string target = resolveTarget(path);
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const std::string name = std::filesystem::path(target).filename().string();
    std::string pattern = (folder.empty() ? std::string() : folder + "/") + "." + name
                          + std::string(kTempSuffix);

    // What is at the target now, looked at once: a folder is refused, and a
    // replaced file keeps its permissions.
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw PlatformError(cannotCreate(path, EISDIR));

    // A file the user has made read-only is not replaced behind their back.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        throw PlatformError(cannotCreate(path, errno));

    removeLeftTemporaries(folder, name);

    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0) {
        const int error = errno;
        // No new file can be made beside a writable file (a folder the user
        // may not write): write the file itself, as a plain save would.
        if ((error == EACCES || error == EPERM) && exists && S_ISREG(st.st_mode))
            return writeInPlace(path, target, bytes, limits);
        throw PlatformError(cannotCreate(path, error));
    }
    const std::string temp = pattern;
    // Held until the file is closed: tells a later save that this temporary
    // file is still being written (see removeLeftTemporaries).
    ::flock(fd.get(), LOCK_EX | LOCK_NB);

    // A replaced file keeps its permissions; a new one gets the usual ones.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd.get(), mode);

    int error = 0;
    try {
        error = writeAll(fd.get(), bytes, limits);
    } catch (...) {
        ::unlink(temp.c_str()); // the pieces could not be made
        throw;
    }
    if (error == 0 && g_sync(fd.get()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        throw PlatformError("Stream write error");
    }
    // Renamed while still open and locked, so that no other save takes it
    // for a leftover; every byte is on disk by now.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temp.c_str());
        throw PlatformError(cannotCreate(path, renameError));
    }
}

void SetSyncForTesting(int (*sync)(int fd))
{
    g_sync = sync ? sync : ::fsync;
}

std::string FullPathOf(const std::string &path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? path : (current / path).string();
}

std::string RunningProgramPath()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

std::string ProgramFolder()
{
    if (!g_programFolderOverride.empty())
        return g_programFolderOverride;
    const std::string exe = RunningProgramPath();
    std::error_code ec;
    std::string folder = exe.empty() ? std::filesystem::current_path(ec).string()
                                     : std::filesystem::path(exe).parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

void SetProgramFolderForTesting(const std::string &folder)
{
    g_programFolderOverride = folder;
    if (!g_programFolderOverride.empty() && g_programFolderOverride.back() != '/')
        g_programFolderOverride += '/';
}

} // namespace quillet::files
