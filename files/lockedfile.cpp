// Locked files on POSIX: flock() for the lock, fdatasync() for the disk.

#include "files/lockedfile.h"

#include "files/platformerror.h"
#include "files/textfile.h"
#include "files/textfile_parts.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::files {

// Owns the open descriptor. No explicit unlock is made anywhere: closing the descriptor gives up
// the lock, so the lock lasts as long as the LockedFile that holds this handle.
struct LockedFile::Handle
{
    explicit Handle(int fd) : fd(fd) {}
    ~Handle() { ::close(fd); }
    int fd;
};

namespace {

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".".
std::string parentOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

[[noreturn]] void throwCannotCreate(const std::string &path, int error)
{
    throw PlatformError("Cannot create file \"" + FullPathOf(path) + "\". "
                               + SystemErrorText(error));
}

[[noreturn]] void throwCannotOpen(const std::string &path, int error)
{
    throw PlatformError("Cannot open file \"" + FullPathOf(path) + "\". "
                               + SystemErrorText(error));
}

[[noreturn]] void throwWriteError(const std::string &path, int error)
{
    throw PlatformError("Stream write error in file \"" + FullPathOf(path) + "\". "
                               + SystemErrorText(error));
}

// Makes folder and its parents; the last one, which holds the user's texts,
// for the user alone.
void makeFolder(const std::string &folder)
{
    // Errors are dropped here, as the folder usually exists already; a folder that could not be
    // made shows when Create opens its file. An existing folder keeps its permissions.
    std::error_code ec;
    std::filesystem::create_directories(parentOf(folder), ec);
    ::mkdir(folder.c_str(), 0700);
}

} // namespace

LockedFile::LockedFile(std::string path, std::unique_ptr<Handle> handle, bool created)
    : m_path(std::move(path))
    , m_handle(std::move(handle))
    , m_created(created)
{
}

LockedFile::~LockedFile() = default;

// The file is made under a temporary name, locked, and only then renamed to path, so it is already
// locked when it appears there and Claim in another process cannot take it. RenameFile refuses to
// replace a file, so a path already in use throws.
std::unique_ptr<LockedFile> LockedFile::Create(const std::string &path)
{
    makeFolder(parentOf(path));
    const std::string made = path + std::string(kMakingSuffix);
    const int fd = ::open(made.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throwCannotCreate(path, errno);
    auto handle = std::make_unique<Handle>(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !RenameFile(made, path)) {
        // Saved before unlink, which may overwrite errno.
        const int error = errno;
        ::unlink(made.c_str());
        throwCannotCreate(path, error);
    }
    return std::unique_ptr<LockedFile>(new LockedFile(path, std::move(handle), true));
}

// Takes over a file that no running process has locked. Returns nullptr when there is none, when
// another holds the lock, or when the path has come to name another file; other failures throw.
std::unique_ptr<LockedFile> LockedFile::Claim(const std::string &path)
{
    // A link at path is refused by O_NOFOLLOW and ends in the exception below. With the read-only
    // fallback readAll works, but append of any bytes and truncate throw.
    int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); // to read, not to write
    if (fd < 0) {
        if (errno == ENOENT)
            return nullptr;
        throwCannotOpen(path, errno);
    }
    auto handle = std::make_unique<Handle>(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        throwCannotOpen(path, errno);
    if (!S_ISREG(opened.st_mode))
        throw PlatformError("Cannot open file \"" + FullPathOf(path) + "\". Not a regular file");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR)
            return nullptr; // a running process writes it
        throwCannotOpen(path, errno);
    }
    // The writer may have removed the file while its lock was held: then
    // the path names another file, or none.
    struct stat now {};
    // Compared only once the lock is held: before that, the writer could still remove the file
    // between the check and the lock. Device and inode together identify the file.
    if (::stat(path.c_str(), &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino)
        return nullptr;
    return std::unique_ptr<LockedFile>(new LockedFile(path, std::move(handle), false));
}

std::string LockedFile::readAll()
{
    std::string bytes;
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        // pread takes its own offset, so the whole file is read from 0 wherever append has left
        // the file position.
        const ssize_t n = ::pread(m_handle->fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwCannotOpen(m_path, errno);
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

void LockedFile::append(std::string_view bytes)
{
    // O_APPEND already puts each write at the end; the seek only finds where the new bytes start,
    // for writeback.
    const off_t end = ::lseek(m_handle->fd, 0, SEEK_END);
    detail::EarlyWriteback writeback(m_handle->fd, end < 0 ? 0 : end);
    while (!bytes.empty()) {
        // A write may be partial, so the loop drops what was written and goes on with the rest.
        // When a later piece fails, the earlier ones are already in the file.
        const ssize_t n = ::write(m_handle->fd, bytes.data(), std::min<size_t>(bytes.size(), size_t(1) << 20));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwWriteError(m_path, errno);
        writeback.wrote(static_cast<size_t>(n));
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void LockedFile::sync()
{
    if (::fdatasync(m_handle->fd) != 0)
        throwWriteError(m_path, errno);
    if (m_created) {
        // The new file's entry in its folder, or a power cut may lose the
        // whole file.
        detail::SyncFolder(parentOf(m_path));
        // Cleared only after the folder is synced, so this is done once per new file. A claimed
        // file starts with false and skips it.
        m_created = false;
    }
}

void LockedFile::truncate(uint64_t size)
{
    // Since the file is open with O_APPEND, the next append continues at the new end.
    if (::ftruncate(m_handle->fd, static_cast<off_t>(size)) != 0)
        throwWriteError(m_path, errno);
}

std::string LockedFile::remove()
{
    // A file that is already gone counts as removed. Failure is returned as text, not thrown, and
    // the lock stays held until the object is destroyed.
    if (::unlink(m_path.c_str()) == 0 || errno == ENOENT)
        return {};
    return SystemErrorText(errno);
}

std::vector<std::string> FilesEndingWith(const std::string &folder, std::string_view suffix)
{
    std::vector<std::string> paths;
    DIR *dir = ::opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty list as one without matches.
    if (!dir)
        return paths;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The name must be longer than the suffix: for ".log", "a.log" is listed but a file named
        // just ".log" is not.
        if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix)
            paths.push_back(FolderWithSeparator(folder) + std::string(name));
    }
    ::closedir(dir);
    // readdir gives names in no set order; sorting makes the result repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool RenameFile(const std::string &from, const std::string &to)
{
    // The kernel checks and renames in one step, failing with EEXIST when something is at to.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that flag: make sure nothing is at to first.
    struct stat st {};
    // lstat does not follow links, so even a link to nothing counts as taken. Only ENOENT lets the
    // rename go ahead; another error means it is not known what is there.
    return ::lstat(to.c_str(), &st) != 0 && errno == ENOENT && ::rename(from.c_str(), to.c_str()) == 0;
}

std::string UserStateFolder()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    // A relative or empty value is ignored, as it would make the folder depend on the current
    // directory.
    if (state && state[0] == '/')
        return FolderWithSeparator(state);
    const char *home = std::getenv("HOME");
    // HOME=/home/u gives "/home/u/.local/state/". Without HOME the path lies under "/nonexistent",
    // a folder not expected to exist, rather than in the current directory.
    return FolderWithSeparator(home && *home ? home : "/nonexistent") + ".local/state/";
}

unsigned long CurrentProcessId()
{
    return static_cast<unsigned long>(::getpid());
}

} // namespace quillet::files
