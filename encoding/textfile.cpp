/*
 * Reads whole files into memory, splits settings text into lines, and replaces files through a
 * temporary one that is renamed over the target. Both forms of ReadFileBytes share one template
 * reader, and the throwing forms turn its status and reason into a PlatformError. Two process-wide
 * budgets can make reads and writes fail after a set number of bytes; they are plain globals
 * without a lock.
 */
#include "textfile.h"

#include "platformerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

// Bytes that may still be written, or -1 for no limit. The count runs down over all calls of
// writeAll until it is set again, not per file.
long long g_writeBudget = -1;
long long g_readBudget = -1;
std::string g_programFolderOverride;

// Closes a descriptor when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    // Hands over the descriptor and leaves -1, so the destructor does not close it again.
    // WriteFileSafely needs this to check the result of close itself.
    int release() { int fd = m_fd; m_fd = -1; return fd; }
    void reset() { if (m_fd >= 0) ::close(m_fd); m_fd = -1; }
private:
    int m_fd;
};

std::string cannotCreate(const std::string &path, int error)
{
    return "Cannot create file \"" + path + "\". " + SystemErrorText(error);
}

// Writes all of bytes, honouring the test budget. Returns 0 or an errno.
int writeAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so done moves by what was really written. With
        // a budget of 10 and 25 bytes to write, the first pass writes at most 10 and, once the
        // budget is used up, the next returns ENOSPC, leaving a partial file as a full disk would.
        size_t chunk = std::min<size_t>(bytes.size() - done, 1 << 20);
        if (g_writeBudget >= 0) {
            if (g_writeBudget == 0)
                return ENOSPC;
            chunk = std::min<size_t>(chunk, static_cast<size_t>(g_writeBudget));
        }
        ssize_t n = ::write(fd, bytes.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (g_writeBudget >= 0)
            g_writeBudget -= n;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The file that a save really replaces: a link is followed to its target.
std::string resolveTarget(const std::string &path)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        // A link that cannot be resolved, such as one whose target is gone, falls through to path
        // itself.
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

namespace {

// Reads the whole file at path into out (a std::string or a ByteBuffer),
// straight into its memory: the size the file has when opened is read in
// one call, and a file that turns out longer grows out by doubling.
template<typename Out>
ReadStatus readWholeFile(const std::string &path, Out &out, std::string *reason)
{
    // Emptied before the open, so CannotOpen leaves no bytes from an earlier use of out. After
    // ReadFailed out holds what was read up to the failure.
    out.resize(0);
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (reason)
            *reason = SystemErrorText(errno);
        return ReadStatus::CannotOpen;
    }
    size_t expected = 0;
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0) {
        // Opening a folder for reading succeeds on POSIX and only the read fails, so it is caught
        // here and reported as a file that cannot be opened.
        if (S_ISDIR(st.st_mode)) {
            if (reason)
                *reason = SystemErrorText(EISDIR);
            return ReadStatus::CannotOpen;
        }
        // The size is only a hint. Files under /proc report 0 though they have content; they start
        // with the 64 KiB minimum and grow in the loop.
        if (S_ISREG(st.st_mode) && st.st_size > 0)
            expected = static_cast<size_t>(st.st_size);
    }
    // One byte more than the size, so that the end of the file is seen by a
    // read of 0 bytes without regrowing.
    out.resize(std::max<size_t>(expected + 1, 1 << 16));
    size_t done = 0;
    for (;;) {
        // There must be room before each read: a chunk of 0 bytes would make read return 0, which
        // the loop takes for the end of the file.
        if (done == out.size())
            out.resize(2 * out.size());
        size_t chunk = std::min<size_t>(out.size() - done, size_t(1) << 30);
        if (g_readBudget >= 0) {
            if (g_readBudget == 0) {
                out.resize(done);
                if (reason)
                    *reason = SystemErrorText(EIO);
                return ReadStatus::ReadFailed;
            }
            chunk = std::min<size_t>(chunk, static_cast<size_t>(g_readBudget));
        }
        ssize_t n = ::read(fd.get(), out.data() + done, chunk);
        if (n > 0 && g_readBudget >= 0)
            g_readBudget -= n;
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Saved first, since the resize may change errno.
            const int error = errno;
            out.resize(done);
            if (reason)
                *reason = SystemErrorText(error);
            return ReadStatus::ReadFailed;
        }
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return ReadStatus::Ok;
}

} // namespace

ReadStatus ReadFileBytes(const std::string &path, std::string &out, std::string *reason)
{
    ReadStatus status = readWholeFile(path, out, reason);
    // Gives back the spare room of the 64 KiB minimum: a 100-byte file would otherwise hold at
    // least 65536 bytes, well over the 2 * 100 + 4096 allowed here.
    if (out.capacity() > 2 * out.size() + 4096)
        out.shrink_to_fit();
    return status;
}

ReadStatus ReadFileBytes(const std::string &path, ByteBuffer &out, std::string *reason)
{
    return readWholeFile(path, out, reason);
}

std::string ReadFileOrThrow(const std::string &path)
{
    std::string bytes;
    std::string reason;
    // Both failure statuses throw, so the bytes of a read that broke off never reach the caller.
    if (ReadFileBytes(path, bytes, &reason) != ReadStatus::Ok)
        throw PlatformError("Cannot open file \"" + path + "\". " + reason);
    return bytes;
}

ByteBuffer ReadFileBufferOrThrow(const std::string &path)
{
    ByteBuffer bytes;
    std::string reason;
    if (ReadFileBytes(path, bytes, &reason) != ReadStatus::Ok)
        throw PlatformError("Cannot open file \"" + path + "\". " + reason);
    return bytes;
}

std::vector<std::string> SplitSettingsLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    bool pending = false; // a line has begun that no LF has ended yet
    for (char c : bytes) {
        // Byte 0x1A ends the text; it and what follows are dropped, but a line begun before it is
        // still returned.
        if (c == '\x1A')
            break;
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
        } else {
            // Set for a CR as well, though the CR is not stored: "a\n\r" gives "a" and an empty
            // line, while "a\n" gives only "a".
            pending = true;
            if (c != '\r')
                line.push_back(c);
        }
    }
    if (pending)
        lines.push_back(std::move(line));
    return lines;
}

ReadStatus ReadSettingsLines(const std::string &path, std::vector<std::string> &lines)
{
    std::string bytes;
    ReadStatus status = ReadFileBytes(path, bytes);
    if (status == ReadStatus::CannotOpen) {
        lines.clear();
        return status;
    }
    if (status == ReadStatus::ReadFailed) {
        if (bytes.find('\x1A') != std::string::npos) {
            status = ReadStatus::Ok; // the file had ended before the failure
        } else {
            // A line cut off by the failure was not read.
            const size_t lastEnd = bytes.rfind('\n');
            // Keeps the complete lines and still returns ReadFailed. For "a=1\nb=" the last LF is
            // at 3, so 4 bytes stay and the only line is "a=1".
            bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        }
    }
    lines = SplitSettingsLines(bytes);
    return status;
}

std::string FolderWithSeparator(const std::string &folder)
{
    // An empty folder stays empty, because adding a slash would turn a name in the current
    // directory into one at the root.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder;
    return folder + '/';
}

// Writes a hidden temporary file beside the target, flushes it and renames it over the target, so
// the target's name leads to either the old bytes or all of the new ones. The temporary shares the
// target's folder because rename cannot move a file between file systems. Each failure after it is
// made removes it before throwing.
void WriteFileSafely(const std::string &path, std::string_view bytes)
{
    const std::string target = resolveTarget(path);
    std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::string pattern = (folder.empty() ? std::string() : folder.string() + "/")
                          + "." + std::filesystem::path(target).filename().string() + ".XXXXXX";

    std::error_code ec;
    if (std::filesystem::is_directory(target, ec))
        throw PlatformError(cannotCreate(path, EISDIR));

    // A file the user has made read-only is not replaced behind their back.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
        throw PlatformError(cannotCreate(path, errno));

    FileDescriptor fd(::mkstemp(pattern.data()));
    if (fd.get() < 0)
        throw PlatformError(cannotCreate(path, errno));
    // mkstemp has put the real name in place of the X's in pattern, so it is taken only now.
    const std::string temp = pattern;

    // A replaced file keeps its permissions; a new one gets the usual ones.
    struct stat st {};
    // mkstemp makes the file with mode 0600, so the mode has to be set here. For a new file under
    // umask 022 it is 0666 & ~022 = 0644.
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd.get(), mode);

    // The flush comes before the rename, so that after a power cut the target's name does not lead
    // to bytes that never reached the disk. The close is done in any case, and its error counts
    // only when nothing failed earlier.
    int error = writeAll(fd.get(), bytes);
    if (error == 0 && ::fsync(fd.get()) != 0)
        error = errno;
    if (::close(fd.release()) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        throw PlatformError("Stream write error");
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // Saved before unlink, which may overwrite errno.
        int renameError = errno;
        ::unlink(temp.c_str());
        throw PlatformError(cannotCreate(path, renameError));
    }
}

void SetWriteBudgetForTesting(long long bytes)
{
    // Any negative number becomes -1, the value that switches the limit off; 0 makes the next
    // write of any bytes fail.
    g_writeBudget = bytes < 0 ? -1 : bytes;
}

void SetReadBudgetForTesting(long long bytes)
{
    g_readBudget = bytes < 0 ? -1 : bytes;
}

// The result ends with a slash in both branches, so callers can append a file name directly. If
// the link to the executable cannot be read, the current directory takes its place.
std::string ProgramFolder()
{
    if (!g_programFolderOverride.empty())
        return g_programFolderOverride;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string folder = ec ? std::filesystem::current_path(ec).string()
                            : exe.parent_path().string();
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

} // namespace quillet
