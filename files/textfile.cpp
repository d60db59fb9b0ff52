#include "files/textfile.h"

#include "files/platformerror.h"
#include "files/textfile_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace quillet::files {

namespace {

// The reason given for a path that names no regular file (a pipe, a device).
constexpr const char *kNotRegularFile = "Not a regular file";

std::string g_programFolderOverride;
int (*g_sync)(int fd) = ::fsync;
FlushRunner g_flushRunner;

// Flushes fd's bytes to disk, through the flush runner when one is set.
// Returns 0 or an errno (taken on the thread that flushed).
int flushToDisk(int fd)
{
    auto flush = [fd] { return g_sync(fd) == 0 ? 0 : errno; };
    return g_flushRunner ? g_flushRunner(flush) : flush();
}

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
    void reset(int fd = -1) { if (m_fd >= 0) ::close(m_fd); m_fd = fd; }
private:
    int m_fd;
};

std::string cannotCreate(const std::string &path, int error)
{
    return detail::CannotCreateMessage(path, SystemErrorText(error));
}

std::string cannotCreate(const std::string &path, const char *reason)
{
    return detail::CannotCreateMessage(path, reason);
}

// Holds a folder's lock, which a save takes while it makes and locks its
// temporary file and a cleanup takes while it looks for leftovers: so a
// cleanup never meets another save's file before that save has locked it.
// A folder that cannot be opened is not locked (nor can it be cleaned up).
class FolderLock
{
public:
    explicit FolderLock(const std::string &folder)
        : m_fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd.get() >= 0) {
            while (::flock(m_fd.get(), LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }

private:
    FileDescriptor m_fd;
};

// Whether entry is the name of a temporary file of a save of name: "." +
// name + the mark + the six letters or digits that mkstemp chose.
bool isTemporaryOf(std::string_view entry, const std::string &name)
{
    const std::string prefix = "." + name + std::string(detail::kTemporaryMark);
    if (entry.size() != prefix.size() + 6 || entry.substr(0, prefix.size()) != prefix)
        return false;
    return std::all_of(entry.begin() + static_cast<long>(prefix.size()), entry.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Removes what interrupted saves of name left in folder: temporary files
// of name that no running save holds. Every save holds a lock on its
// temporary file while it writes, and the system drops the lock of a killed
// process, so a file whose lock can be taken is a leftover. The caller holds
// the folder's lock.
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
    detail::EarlyWriteback writeback(fd);
    return detail::WriteAll(bytes, [fd, &writeback](const char *data, size_t size, int &error) -> long long {
        for (;;) {
            const ssize_t n = ::write(fd, data, size);
            if (n >= 0 || errno != EINTR) {
                error = errno;
                if (n > 0)
                    writeback.wrote(static_cast<size_t>(n));
                return n;
            }
        }
    }, ENOSPC, limits);
}

// Writes size bytes of data at offset. Returns 0 or an errno.
int writeAt(int fd, const char *data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, std::min<size_t>(size, 1 << 20), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return 0;
}

// The folder where in-place saves keep the old bytes until the new ones are
// on disk: $XDG_CACHE_HOME/quillet, or ~/.cache/quillet.
std::string copyFolder()
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/quillet";
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : "/nonexistent") + "/.cache/quillet";
}

// Makes a new file for the copy of the file name: in the copy folder, or,
// where that cannot be (a user without a home), in the temporary folder.
// Returns its descriptor and sets path, or -1 with error set.
int makeCopyFile(const std::string &name, std::string &path, int &error)
{
    const std::string folder = copyFolder();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    ::mkdir(folder.c_str(), 0700); // the user's texts: for the user only
    path = folder + "/" + name + ".previous-XXXXXX";
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0)
        return fd;
    error = errno;
    const char *temp = std::getenv("TMPDIR");
    path = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/quillet-" + name + ".previous-XXXXXX";
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        path = folder;
    return fd;
}

// Copies the size bytes of the open file fd to a new file named after name
// (see makeCopyFile), flushed to disk. Returns the copy's path, or empty
// with error set and where holding the folder that could not take it.
std::string keepCopy(int fd, off_t size, const std::string &name, int &error, std::string &where)
{
    std::string copy;
    FileDescriptor out(makeCopyFile(name, copy, error));
    if (out.get() < 0) {
        where = copy;
        return {};
    }
    error = 0;
    std::string buffer(1 << 20, '\0');
    for (off_t at = 0; at < size && error == 0;) {
        const ssize_t n = ::pread(fd, buffer.data(), static_cast<size_t>(std::min<off_t>(size - at, off_t(buffer.size()))), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO; // the file ended before its size
            break;
        }
        error = writeAt(out.get(), buffer.data(), static_cast<size_t>(n), at);
        at += n;
    }
    if (error == 0 && g_sync(out.get()) != 0)
        error = errno;
    if (::close(out.release()) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(copy.c_str());
        where = copy;
        return {};
    }
    detail::SyncFolder(std::filesystem::path(copy).parent_path().string());
    return copy;
}

// Makes room on the disk for the file fd to grow to size, without changing
// it. Returns 0, or the errno of a disk without that room. A file system
// that cannot reserve room counts as a success: the copy of the old bytes
// is then the only guard.
int reserveRoom(int fd, off_t size)
{
#ifdef __linux__
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0)
        return 0;
    const int error = errno;
#else
    const int error = ::posix_fallocate(fd, 0, size);
    if (error == 0)
        return 0;
#endif
    return error == EOPNOTSUPP || error == ENOSYS || error == EINVAL ? 0 : error;
}

// Writes bytes over the file at target itself, for a file that no new file
// can replace (a folder the user may not write, other hard links, an owner
// a new file cannot be given). As safe as that can be: a copy of the old
// bytes is kept in the copy folder until the new ones are flushed, and the
// room a larger file needs is reserved before the first byte is
// overwritten, so a full disk changes nothing. Throws as WriteFileSafely
// does; the message says whether the file was touched and where the copy is.
void writeInPlace(const std::string &path, const std::string &target, const ByteSource &bytes, IoLimits *limits)
{
    FileDescriptor fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0)
        throw PlatformError(cannotCreate(path, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw PlatformError(cannotCreate(path, errno));
    if (!S_ISREG(st.st_mode))
        throw PlatformError(cannotCreate(path, kNotRegularFile));
    const std::string all = detail::CollectBytes(bytes);
    const off_t oldSize = st.st_size;
    const off_t newSize = static_cast<off_t>(all.size());

    int error = 0;
    std::string where;
    const std::string copy = keepCopy(fd.get(), oldSize, std::filesystem::path(target).filename().string(), error, where);
    if (copy.empty()) {
        throw PlatformError(detail::StreamWriteMessage(
            path, "No copy of its contents could be kept in \"" + where + "\": " + SystemErrorText(error),
            detail::UnchangedState(true)));
    }
    auto fail = [&](int reason, bool touched) {
        if (!touched)
            ::unlink(copy.c_str());
        throw PlatformError(detail::StreamWriteMessage(
            path, SystemErrorText(reason), touched ? detail::IncompleteState(copy) : detail::UnchangedState(true)));
    };
    if (newSize > oldSize) {
        if (!detail::ReserveRoom(limits, newSize - oldSize))
            fail(ENOSPC, false);
        if (const int reserveError = reserveRoom(fd.get(), newSize))
            fail(reserveError, false);
    }
    error = writeAt(fd.get(), all.data(), all.size(), 0);
    if (error == 0 && newSize < oldSize && ::ftruncate(fd.get(), newSize) != 0)
        error = errno;
    if (error == 0)
        error = flushToDisk(fd.get());
    if (::close(fd.release()) != 0 && error == 0)
        error = errno;
    if (error != 0)
        fail(error, true);
    ::unlink(copy.c_str());
}

// Where a path leads: the file it names once every link on the way is
// followed, also to a target that does not exist yet, and whether one of
// those names lies in /proc or /dev/fd, where names stand for the open
// descriptors of a process (as /dev/stdout does).
struct Destination
{
    std::string file;
    bool descriptor = false;
    int error = 0; // a loop of links, or a link that cannot be read
};

Destination followLinks(const std::string &path)
{
    Destination destination{path};
    for (int hops = 0;; ++hops) {
        std::string &file = destination.file;
        if (file.starts_with("/proc/") || file.starts_with("/dev/fd/"))
            destination.descriptor = true;
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return destination;
        if (hops == 40) {
            destination.error = ELOOP;
            return destination;
        }
        // The links of /proc give no size.
        std::string link(static_cast<size_t>(std::max<off_t>(st.st_size, 4096)) + 1, '\0');
        const ssize_t n = ::readlink(file.c_str(), link.data(), link.size());
        if (n < 0) {
            destination.error = errno;
            return destination;
        }
        link.resize(static_cast<size_t>(n));
        const size_t slash = file.rfind('/');
        if (link.starts_with('/') || slash == std::string::npos)
            file = link;
        else
            file = file.substr(0, slash + 1) + link;
    }
}

// Returns 0 when this process may write the file at path (st its status),
// or the reason it may not. A file that grants no one write access is
// read-only for root too, which the system would let write it.
int writeRefusal(const std::string &path, const struct stat &st)
{
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return errno;
    return (st.st_mode & 0222) == 0 ? EACCES : 0;
}

// Reads the names of the extended attributes of the open file fd, or of the
// file at path when fd is -1. Returns false when they cannot be listed; a
// file system without them gives none.
bool attributeNames(int fd, const std::string &path, std::vector<std::string> &names)
{
    names.clear();
    for (;;) {
        const ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP || errno == ENOSYS;
        std::string list(static_cast<size_t>(size), '\0');
        const ssize_t n = size == 0 ? 0
                          : fd >= 0 ? ::flistxattr(fd, list.data(), list.size())
                                    : ::llistxattr(path.c_str(), list.data(), list.size());
        if (n < 0 && errno == ERANGE)
            continue; // the list grew in between
        if (n < 0)
            return false;
        list.resize(static_cast<size_t>(n));
        for (size_t at = 0; at < list.size();) {
            std::string name(list.c_str() + at);
            at += name.size() + 1;
            if (!name.empty())
                names.push_back(std::move(name));
        }
        return true;
    }
}

// Gives the open file to the extended attributes of the file at from (its
// ACLs among them) and no others. Returns false when one cannot be given.
bool copyAttributes(const std::string &from, int to)
{
    std::vector<std::string> names;
    if (!attributeNames(-1, from, names))
        return false;
    for (const std::string &name : names) {
        std::string value;
        for (;;) {
            const ssize_t size = ::lgetxattr(from.c_str(), name.c_str(), nullptr, 0);
            if (size < 0)
                return false;
            value.assign(static_cast<size_t>(size), '\0');
            const ssize_t n = ::lgetxattr(from.c_str(), name.c_str(), value.data(), value.size());
            if (n < 0 && errno == ERANGE)
                continue;
            if (n < 0)
                return false;
            value.resize(static_cast<size_t>(n));
            break;
        }
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    // What the new file took from its folder (a default ACL) and the file
    // it replaces did not have.
    std::vector<std::string> present;
    if (attributeNames(to, {}, present)) {
        for (const std::string &name : present) {
            if (std::find(names.begin(), names.end(), name) == names.end())
                ::fremovexattr(to, name.c_str());
        }
    }
    return true;
}

// Gives the new file fd what the file at target (st its status) has: owner
// and group, mode, extended attributes and ACLs. Returns false when any of
// them cannot be given.
bool carryMetadata(int fd, const std::string &target, const struct stat &st)
{
    // In this order: a change of owner clears the set-user-ID bits, and an
    // ACL sets the mode's group bits.
    return ::fchown(fd, st.st_uid, st.st_gid) == 0 && ::fchmod(fd, st.st_mode & 07777) == 0
           && copyAttributes(target, fd);
}

} // namespace

std::string SystemErrorText(int error)
{
    return std::strerror(error);
}

namespace detail {

void SyncFolder(const std::string &folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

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
    const Destination destination = followLinks(path);
    if (destination.error != 0)
        throw PlatformError(cannotCreate(path, destination.error));
    const std::string &target = destination.file;

    // What is at the end of the path now, looked at once: only a regular
    // file is replaced, and only one this process may write.
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw PlatformError(cannotCreate(path, EISDIR));
    if (exists && !S_ISREG(st.st_mode))
        throw PlatformError(cannotCreate(path, kNotRegularFile));
    if (exists) {
        if (const int refusal = writeRefusal(path, st))
            throw PlatformError(cannotCreate(path, refusal));
    }
    // A file with other names is written where it is, so they all see it.
    if (exists && st.st_nlink > 1)
        return writeInPlace(path, target, bytes, limits);

    const std::string folder = std::filesystem::path(target).parent_path().string();
    const std::string name = std::filesystem::path(target).filename().string();
    std::string temp = (folder.empty() ? std::string() : folder + "/") + "." + name
                       + std::string(detail::kTemporaryMark) + "XXXXXX";
    FileDescriptor fd(-1);
    int error = 0;
    {
        FolderLock lock(folder);
        removeLeftTemporaries(folder, name);
        fd.reset(::mkostemp(temp.data(), O_CLOEXEC));
        error = errno;
        // Held until the file is closed: tells a later save that this
        // temporary file is still being written (see removeLeftTemporaries).
        if (fd.get() >= 0)
            ::flock(fd.get(), LOCK_EX | LOCK_NB);
    }
    if (fd.get() < 0) {
        // No new file can be made beside a writable file (a folder the user
        // may not write): write the file itself.
        if ((error == EACCES || error == EPERM) && exists)
            return writeInPlace(path, target, bytes, limits);
        throw PlatformError(cannotCreate(path, error));
    }

    if (exists) {
        // A replaced file keeps its owner, mode and attributes; where the
        // new file cannot be given them, the file is written in place.
        if (!carryMetadata(fd.get(), target, st)) {
            fd.reset();
            ::unlink(temp.c_str());
            return writeInPlace(path, target, bytes, limits);
        }
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd.get(), 0666 & ~mask);
    }

    try {
        error = writeAll(fd.get(), bytes, limits);
    } catch (...) {
        ::unlink(temp.c_str()); // the pieces could not be made
        throw;
    }
    if (error == 0)
        error = flushToDisk(fd.get());
    if (error != 0) {
        ::unlink(temp.c_str());
        throw PlatformError(detail::StreamWriteMessage(path, SystemErrorText(error), detail::UnchangedState(exists)));
    }
    // Renamed while still open and locked, so that no other save takes it
    // for a leftover; every byte is on disk by now.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temp.c_str());
        throw PlatformError(cannotCreate(path, renameError));
    }
}

void WriteOutputFile(const std::string &path, const ByteSource &bytes)
{
    struct stat st {};
    const bool special = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    if (!special && !followLinks(path).descriptor)
        return WriteFileSafely(path, bytes);
    // Into what is there, as a shell's redirection writes, and it stays what
    // it is. The file behind a descriptor's name is appended to, so that what
    // its owner wrote before stays.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (special ? 0 : O_APPEND)));
    if (fd.get() < 0)
        throw PlatformError(cannotCreate(path, errno));
    int error = writeAll(fd.get(), bytes, nullptr);
    if (::close(fd.release()) != 0 && error == 0)
        error = errno;
    if (error != 0)
        throw PlatformError(detail::StreamWriteMessage(path, SystemErrorText(error), {}));
}

void SetFlushRunner(FlushRunner runner)
{
    g_flushRunner = std::move(runner);
}

void SetSyncForTesting(int (*sync)(int fd))
{
    g_sync = sync ? sync : ::fsync;
}

bool NothingAt(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void RemoveFile(const std::string &path)
{
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return;
    throw PlatformError(detail::CannotDeleteMessage(path, SystemErrorText(errno)));
}

std::string FullPathOf(const std::string &path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::error_code ec;
    std::string full = std::filesystem::current_path(ec).string();
    if (ec || full.empty())
        return path;
    // "." and empty parts name the folder they stand in; ".." is kept, as
    // the part before it may be a link.
    for (size_t from = 0; from <= path.size();) {
        const size_t slash = std::min(path.find('/', from), path.size());
        const std::string_view part = std::string_view(path).substr(from, slash - from);
        if (!part.empty() && part != ".") {
            if (full.back() != '/')
                full += '/';
            full.append(part);
        }
        from = slash + 1;
    }
    return full;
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
