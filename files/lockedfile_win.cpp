// Locked files on Windows: LockFileEx() on a byte far beyond any data for
// the lock, FlushFileBuffers() for the disk; paths in UTF-16.

#include "files/lockedfile.h"

#include "files/platformerror.h"
#include "files/textfile.h"
#include "files/widetext.h"

#include <windows.h>

#include <algorithm>

namespace quillet::files {

// Owns the open file, and with it the lock: Windows drops the lock when this handle closes, so the
// lock lasts just as long as this object. Create and Claim test for INVALID_HANDLE_VALUE before
// they build one, so the destructor has a real handle to close.
struct LockedFile::Handle
{
    explicit Handle(HANDLE file) : file(file) {}
    ~Handle() { ::CloseHandle(file); }
    HANDLE file;
};

namespace {

// The byte locked: beyond any file this program writes, so that reads of
// the data are never refused.
constexpr DWORD kLockOffsetLow = 0xFFFFFFF0u;
// Together the halves give offset 0x7FFFFFFFFFFFFFF0, 15 below the largest signed 64-bit value.
// Windows allows a lock past the end of a file and does not lengthen the file for it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFFu;

// Tries for the lock without waiting, so a file held elsewhere gives false at once. The caller
// must read GetLastError() before any other system call, as Claim tells a held lock from a real
// failure by that code.
bool lock(HANDLE file)
{
    OVERLAPPED at {};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

std::string reason(DWORD error)
{
    return SystemErrorText(static_cast<int>(error));
}

// Takes the error code as an argument because the calls that build the message could overwrite the
// thread's last error.
[[noreturn]] void throwFailure(const char *what, const std::string &path, DWORD error)
{
    throw PlatformError(std::string(what) + " \"" + FullPathOf(path) + "\". " + reason(error));
}

HANDLE openFile(const std::string &path, DWORD access, DWORD disposition)
{
    // Others may read, write and remove it: only the lock keeps them off.
    // No DELETE access of its own, or every other opener would have to let
    // it be removed too (plain readers do not).
    return ::CreateFileW(WidePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string parentOf(const std::string &path)
{
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : path.substr(0, separator);
}

void makeFolder(const std::string &folder)
{
    const std::wstring wide = WidePath(folder);
    // The search starts at index 3 to step over a drive prefix: for C:\a\b it first stops at index
    // 4 and makes C:\a, and the call after the loop makes C:\a\b. Results are ignored because a
    // folder that exists fails too; one that is really missing shows up when Create opens its
    // file.
    for (size_t at = wide.find_first_of(L"\\/", 3); at != std::wstring::npos; at = wide.find_first_of(L"\\/", at + 1))
        ::CreateDirectoryW(wide.substr(0, at).c_str(), nullptr);
    ::CreateDirectoryW(wide.c_str(), nullptr);
}

} // namespace

LockedFile::LockedFile(std::string path, std::unique_ptr<Handle> handle, bool created)
    : m_path(std::move(path))
    , m_handle(std::move(handle))
    , m_created(created)
{
}

LockedFile::~LockedFile() = default;

std::unique_ptr<LockedFile> LockedFile::Create(const std::string &path)
{
    makeFolder(parentOf(path));
    const std::string made = path + std::string(kMakingSuffix);
    HANDLE file = openFile(made, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE)
        throwFailure("Cannot create file", path, ::GetLastError());
    auto handle = std::make_unique<Handle>(file);
    // The lock comes before the rename, so the final name never appears on an unlocked file. With
    // flags of 0 the move refuses an existing target, and it works on the open file because
    // openFile shares delete access.
    if (!lock(file) || !::MoveFileExW(WidePath(made).c_str(), WidePath(path).c_str(), 0)) {
        // Saved first, since DeleteFileW may replace the last error with its own.
        const DWORD error = ::GetLastError();
        ::DeleteFileW(WidePath(made).c_str());
        throwFailure("Cannot create file", path, error);
    }
    return std::unique_ptr<LockedFile>(new LockedFile(path, std::move(handle), true));
}

std::unique_ptr<LockedFile> LockedFile::Claim(const std::string &path)
{
    HANDLE file = openFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    // A file that denies writing can still be claimed and read, as LockFileEx needs only read
    // access; append and truncate then throw.
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        file = openFile(path, GENERIC_READ, OPEN_EXISTING); // to read, not to write
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return nullptr;
        throwFailure("Cannot open file", path, error);
    }
    auto handle = std::make_unique<Handle>(file);
    if (!lock(file)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return nullptr; // a running process writes it
        throwFailure("Cannot open file", path, error);
    }
    return std::unique_ptr<LockedFile>(new LockedFile(path, std::move(handle), false));
}

std::string LockedFile::readAll()
{
    std::string bytes;
    // Reading, appending and truncating share one file position, so each sets it first. Without
    // this, a read after an append would start at the end and return nothing.
    LARGE_INTEGER start {};
    if (!::SetFilePointerEx(m_handle->file, start, nullptr, FILE_BEGIN))
        throwFailure("Cannot open file", m_path, ::GetLastError());
    char buffer[1 << 16];
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(m_handle->file, buffer, sizeof buffer, &n, nullptr))
            throwFailure("Cannot open file", m_path, ::GetLastError());
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

void LockedFile::append(std::string_view bytes)
{
    LARGE_INTEGER none {};
    if (!::SetFilePointerEx(m_handle->file, none, nullptr, FILE_END))
        throwFailure("Stream write error in file", m_path, ::GetLastError());
    while (!bytes.empty()) {
        DWORD n = 0;
        // WriteFile takes a 32-bit length, so larger input goes out in pieces of at most 1 GiB:
        // 2.5 GiB takes writes of 1, 1 and 0.5 GiB. The loop advances by what was really written,
        // which also covers a short write.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), size_t(1) << 30));
        if (!::WriteFile(m_handle->file, bytes.data(), chunk, &n, nullptr))
            throwFailure("Stream write error in file", m_path, ::GetLastError());
        bytes.remove_prefix(n);
    }
}

void LockedFile::sync()
{
    if (!::FlushFileBuffers(m_handle->file))
        throwFailure("Stream write error in file", m_path, ::GetLastError());
    m_created = false; // the folder's entry goes with the file's metadata
}

void LockedFile::truncate(uint64_t size)
{
    LARGE_INTEGER at {};
    at.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts at the current position, so the move must come first.
    if (!::SetFilePointerEx(m_handle->file, at, nullptr, FILE_BEGIN) || !::SetEndOfFile(m_handle->file))
        throwFailure("Stream write error in file", m_path, ::GetLastError());
}

std::string LockedFile::remove()
{
    // Deletes by path while the handle is still open, which the delete sharing in openFile
    // permits. A file that is already gone counts as removed.
    if (::DeleteFileW(WidePath(m_path).c_str()))
        return {};
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? std::string() : reason(error);
}

std::vector<std::string> FilesEndingWith(const std::string &folder, std::string_view suffix)
{
    std::vector<std::string> paths;
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileW((WidePath(FolderWithSeparator(folder)) + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return paths;
    do {
        // In a do-while loop, continue goes to the condition, so the search still moves on to the
        // next entry.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::string name = NarrowFromWide(entry.cFileName);
        // The name must be longer than the suffix, which keeps the subtraction from wrapping and
        // leaves out a file named by the suffix alone. For ".log", "a.log" passes (5 > 4, tail
        // taken from index 1). Case matters.
        if (name.size() > suffix.size() && std::string_view(name).substr(name.size() - suffix.size()) == suffix)
            paths.push_back(FolderWithSeparator(folder) + name);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool RenameFile(const std::string &from, const std::string &to)
{
    // Without the replace and copy flags, an existing target or one on another volume makes this
    // return false.
    return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), 0) != 0;
}

std::string UserStateFolder()
{
    const std::wstring local = EnvironmentFolder(L"LOCALAPPDATA");
    if (!local.empty())
        return NarrowFromWide(local) + "\\";
    return NarrowFromWide(EnvironmentFolder(L"USERPROFILE")) + "\\AppData\\Local\\";
}

unsigned long CurrentProcessId()
{
    return ::GetCurrentProcessId();
}

} // namespace quillet::files
