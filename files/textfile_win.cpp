// The Windows side of the file layer: the same contract as the POSIX one,
// on the Win32 API. Paths arrive as UTF-8 (or, when they are not valid
// UTF-8, as Windows-1251 bytes, as older settings files hold them) and go to
// the system as UTF-16.

#include "files/textfile.h"

#include "files/platformerror.h"
#include "files/textfile_parts.h"
#include "files/widetext.h"

#include <algorithm>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace quillet::files {

namespace {

std::string g_programFolderOverride;

// Closes a handle when it goes out of scope.
class Handle
{
public:
    explicit Handle(HANDLE h) : m_h(h) {}
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return m_h; }
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    // Closes the handle; returns false when closing failed.
    bool reset()
    {
        bool ok = true;
        if (valid())
            ok = ::CloseHandle(m_h) != 0;
        m_h = INVALID_HANDLE_VALUE;
        return ok;
    }
private:
    HANDLE m_h;
};

std::string cannotCreate(const std::string &path, DWORD error)
{
    return detail::CannotCreateMessage(path, SystemErrorText(static_cast<int>(error)));
}

// The reason given for a target that is no file on a disk (a device such
// as NUL or CON, a pipe).
constexpr const char *kNotRegularFile = "Not a regular file";

// Writes every piece that bytes hands out, spending limits. Returns 0 or a
// system error code.
DWORD writeAll(HANDLE file, const ByteSource &bytes, IoLimits *limits)
{
    return static_cast<DWORD>(detail::WriteAll(bytes, [file](const char *data, size_t size, int &error) -> long long {
        DWORD written = 0;
        if (!::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr)) {
            error = static_cast<int>(::GetLastError());
            return -1;
        }
        return written;
    }, ERROR_DISK_FULL, limits));
}

// Writes all of bytes from where the file pointer of file stands. Returns 0
// or a system error code.
FlushRunner g_flushRunner;

// Flushes the file's bytes to disk, through the flush runner when one is
// set. Returns 0 or the system's error code.
DWORD flushToDisk(HANDLE file)
{
    auto flush = [file]() -> int { return ::FlushFileBuffers(file) ? 0 : static_cast<int>(::GetLastError()); };
    return static_cast<DWORD>(g_flushRunner ? g_flushRunner(flush) : flush());
}

DWORD writeWhole(HANDLE file, std::string_view bytes)
{
    return writeAll(file, OnePiece(bytes), nullptr);
}

// The temporary file of a safe replace of name: "." + name + the mark, a
// suffix of digits, and ".tmp".
std::wstring temporaryPrefix(const std::wstring &name)
{
    std::wstring mark;
    WideFromUtf8(std::string(detail::kTemporaryMark), mark);
    return L"." + name + mark;
}

void splitPath(const std::wstring &path, std::wstring &folder, std::wstring &name)
{
    const size_t slash = path.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    name = slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Returns a name for the new file beside target that no file has yet.
std::wstring temporaryBeside(const std::wstring &target)
{
    std::wstring folder, name;
    splitPath(target, folder, name);
    static unsigned counter = 0;
    const unsigned long stamp = ::GetTickCount() ^ (::GetCurrentProcessId() << 16);
    return folder + temporaryPrefix(name) + std::to_wstring(stamp) + std::to_wstring(++counter) + L".tmp";
}

// Removes what interrupted saves of target left beside it. A save keeps
// its temporary file open without sharing from the moment it makes it until
// it is in place, so only a leftover can be deleted.
void removeLeftTemporaries(const std::wstring &target)
{
    std::wstring folder, name;
    splitPath(target, folder, name);
    const std::wstring prefix = temporaryPrefix(name);
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + prefix + L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring entry = found.cFileName;
        if (entry.size() < prefix.size() + 4)
            continue;
        const std::wstring middle = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
        const bool digits = !middle.empty()
            && std::all_of(middle.begin(), middle.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        if (digits && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ::DeleteFileW((folder + entry).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// What is at target now: nothing, a folder, a file on a disk (with its
// number of names), or something else (a device, a pipe).
struct TargetState
{
    bool exists = false;
    bool folder = false;
    bool onDisk = false;
    DWORD attributes = 0;
    DWORD links = 1;
};

TargetState stateOf(const std::wstring &target)
{
    TargetState state;
    state.attributes = ::GetFileAttributesW(target.c_str());
    Handle file(::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        state.exists = state.attributes != INVALID_FILE_ATTRIBUTES;
        state.folder = state.exists && (state.attributes & FILE_ATTRIBUTE_DIRECTORY);
        state.onDisk = state.exists;
        return state;
    }
    state.exists = true;
    state.onDisk = ::GetFileType(file.get()) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION info {};
    if (state.onDisk && ::GetFileInformationByHandle(file.get(), &info)) {
        state.attributes = info.dwFileAttributes;
        state.links = info.nNumberOfLinks;
    }
    state.folder = state.onDisk && state.attributes != INVALID_FILE_ATTRIBUTES
                   && (state.attributes & FILE_ATTRIBUTE_DIRECTORY);
    return state;
}

// Makes a new file for the copy of the file name: in the user's cache
// folder (%LOCALAPPDATA%\quillet), or, where that cannot be, in the
// temporary folder. Returns it open for writing and sets path; an invalid
// handle with error set when neither takes it.
HANDLE makeCopyFile(const std::wstring &name, std::wstring &path, DWORD &error)
{
    std::vector<std::wstring> folders;
    if (const std::wstring local = EnvironmentFolder(L"LOCALAPPDATA"); !local.empty()) {
        ::CreateDirectoryW((local + L"\\quillet").c_str(), nullptr);
        folders.push_back(local + L"\\quillet\\");
    }
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, temp);
    if (n > 0 && n <= MAX_PATH)
        folders.push_back(std::wstring(temp, n) + L"quillet-");
    error = ERROR_PATH_NOT_FOUND;
    static unsigned counter = 0;
    for (const std::wstring &folder : folders) {
        path = folder + name + L".previous-" + std::to_wstring(::GetCurrentProcessId()) + L"-"
               + std::to_wstring(::GetTickCount()) + std::to_wstring(++counter);
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return file;
        error = ::GetLastError();
    }
    path = folders.empty() ? std::wstring() : folders.front();
    return INVALID_HANDLE_VALUE;
}

// Copies the bytes of the open file to a new file named after name (see
// makeCopyFile), flushed to disk. Returns the copy's path, or empty with
// error set and where holding the folder that could not take it.
std::wstring keepCopy(HANDLE file, const std::wstring &name, DWORD &error, std::wstring &where)
{
    std::wstring copy;
    Handle out(makeCopyFile(name, copy, error));
    if (!out.valid()) {
        where = copy;
        return {};
    }
    error = 0;
    std::string buffer(1 << 20, '\0');
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
            error = ::GetLastError();
            break;
        }
        if (n == 0)
            break;
        if ((error = writeWhole(out.get(), std::string_view(buffer.data(), n))) != 0)
            break;
    }
    if (error == 0 && !::FlushFileBuffers(out.get()))
        error = ::GetLastError();
    if (!out.reset() && error == 0)
        error = ::GetLastError();
    if (error != 0) {
        ::DeleteFileW(copy.c_str());
        where = copy;
        return {};
    }
    return copy;
}

// Writes bytes over the file at target itself, for a file that no new file
// can replace (a folder the user may not write, other hard links): a copy of
// the old bytes is kept until the new ones are flushed, and the room a
// larger file needs is reserved before the first byte is overwritten, so a
// full disk changes nothing. Throws as WriteFileSafely does; the message
// says whether the file was touched and where the copy is.
void writeInPlace(const std::string &path, const std::wstring &target, const ByteSource &bytes,
                  IoLimits *limits)
{
    Handle file(::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        throw PlatformError(cannotCreate(path, ::GetLastError()));
    LARGE_INTEGER size {};
    if (!::GetFileSizeEx(file.get(), &size))
        throw PlatformError(cannotCreate(path, ::GetLastError()));
    const std::string all = detail::CollectBytes(bytes);
    const long long oldSize = size.QuadPart;
    const long long newSize = static_cast<long long>(all.size());

    std::wstring folder, name;
    splitPath(target, folder, name);
    DWORD error = 0;
    std::wstring where;
    const std::wstring copy = keepCopy(file.get(), name, error, where);
    if (copy.empty()) {
        throw PlatformError(detail::StreamWriteMessage(
            path, "No copy of its contents could be kept in \"" + NarrowFromWide(where) + "\": "
                      + SystemErrorText(static_cast<int>(error)),
            detail::UnchangedState(true)));
    }
    auto fail = [&](DWORD reason, bool touched) {
        file.reset();
        if (!touched)
            ::DeleteFileW(copy.c_str());
        throw PlatformError(detail::StreamWriteMessage(path, SystemErrorText(static_cast<int>(reason)),
                                                       touched ? detail::IncompleteState(NarrowFromWide(copy))
                                                               : detail::UnchangedState(true)));
    };
    if (newSize > oldSize) {
        if (!detail::ReserveRoom(limits, newSize - oldSize))
            fail(ERROR_DISK_FULL, false);
        // Room on the disk without changing the file's size; a file system
        // that cannot reserve leaves the copy as the only guard.
        FILE_ALLOCATION_INFO allocation {};
        allocation.AllocationSize.QuadPart = newSize;
        if (!::SetFileInformationByHandle(file.get(), FileAllocationInfo, &allocation, sizeof allocation)) {
            const DWORD reserveError = ::GetLastError();
            if (reserveError == ERROR_DISK_FULL || reserveError == ERROR_HANDLE_DISK_FULL)
                fail(reserveError, false);
        }
    }
    LARGE_INTEGER start {};
    if (!::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN))
        fail(::GetLastError(), false);
    error = writeWhole(file.get(), all);
    if (error == 0 && !::SetEndOfFile(file.get()))
        error = ::GetLastError();
    if (error == 0)
        error = flushToDisk(file.get());
    if (!file.reset() && error == 0)
        error = ::GetLastError();
    if (error != 0)
        fail(error, true);
    ::DeleteFileW(copy.c_str());
}

} // namespace

namespace detail {

// Reads the whole file at path into out (a std::string or a ByteBuffer),
// straight into its memory.
template<typename Out>
ReadStatus ReadWholeFile(const std::string &path, Out &out, std::string *reason, IoLimits *limits)
{
    out.resize(0);
    Handle file(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        if (reason)
            *reason = SystemErrorText(static_cast<int>(::GetLastError()));
        return ReadStatus::CannotOpen;
    }
    // Only files on a disk are read: a pipe or a device could block or
    // never end.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) {
        if (reason)
            *reason = SystemErrorText(ERROR_ACCESS_DENIED);
        return ReadStatus::CannotOpen;
    }
    LARGE_INTEGER size {};
    const size_t expected = ::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0
        ? static_cast<size_t>(size.QuadPart) : 0;
    const HANDLE handle = file.get();
    return detail::ReadAll(out, expected, [handle](char *data, size_t size, std::string &error) -> long long {
        DWORD n = 0;
        if (!::ReadFile(handle, data, static_cast<DWORD>(size), &n, nullptr)) {
            error = SystemErrorText(static_cast<int>(::GetLastError()));
            return -1;
        }
        return n;
    }, reason, SystemErrorText(ERROR_READ_FAULT), limits);
}

template ReadStatus ReadWholeFile<std::string>(const std::string &, std::string &, std::string *, IoLimits *);
template ReadStatus ReadWholeFile<ByteBuffer>(const std::string &, ByteBuffer &, std::string *, IoLimits *);

} // namespace detail

bool WideFromUtf8(const std::string &utf8, std::wstring &wide)
{
    wide.clear();
    if (utf8.empty())
        return true;
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                             static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0)
        return false;
    wide.resize(static_cast<size_t>(length));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                 static_cast<int>(utf8.size()), wide.data(), length)
           == length;
}

std::string NarrowFromWide(const std::wstring &wide)
{
    if (wide.empty())
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                             nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(),
                          length, nullptr, nullptr);
    return narrow;
}

std::wstring WidePath(const std::string &path)
{
    std::wstring wide;
    if (WideFromUtf8(path, wide))
        return wide;
    const int size = static_cast<int>(path.size());
    const int n = ::MultiByteToWideChar(1251, 0, path.data(), size, nullptr, 0);
    wide.assign(static_cast<size_t>(std::max(n, 0)), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(1251, 0, path.data(), size, wide.data(), n);
    return wide;
}

std::wstring EnvironmentFolder(const wchar_t *variable)
{
    wchar_t buffer[32768];
    const DWORD n = ::GetEnvironmentVariableW(variable, buffer, 32768);
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : std::wstring();
}

std::string SystemErrorText(int error)
{
    wchar_t *buffer = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                         | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, static_cast<DWORD>(error), 0,
                                     reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
    if (buffer)
        ::LocalFree(buffer);
    // The system ends its texts with a line break, which a message box
    // does not want.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        return "System error " + std::to_string(error);
    return NarrowFromWide(text);
}

void WriteFileSafely(const std::string &path, const ByteSource &bytes, IoLimits *limits)
{
    const std::wstring target = WidePath(path);
    const TargetState state = stateOf(target);
    if (state.folder)
        throw PlatformError(cannotCreate(path, ERROR_ACCESS_DENIED));
    // A device or a pipe is never replaced by a file.
    if (state.exists && !state.onDisk)
        throw PlatformError(detail::CannotCreateMessage(path, kNotRegularFile));
    // A file the user has made read-only is not replaced behind their back.
    if (state.exists && (state.attributes & FILE_ATTRIBUTE_READONLY))
        throw PlatformError(cannotCreate(path, ERROR_ACCESS_DENIED));

    removeLeftTemporaries(target);
    // A file with other names is written where it is, so they all see it.
    if (state.exists && state.links > 1)
        return writeInPlace(path, target, bytes, limits);

    const std::wstring temp = temporaryBeside(target);
    Handle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        // No new file can be made beside a writable file (a folder the user
        // may not write): write the file itself.
        if (error == ERROR_ACCESS_DENIED && state.exists)
            return writeInPlace(path, target, bytes, limits);
        throw PlatformError(cannotCreate(path, error));
    }

    DWORD error = 0;
    try {
        error = writeAll(file.get(), bytes, limits);
    } catch (...) {
        file.reset();
        ::DeleteFileW(temp.c_str()); // the pieces could not be made
        throw;
    }
    if (error == 0)
        error = flushToDisk(file.get());
    if (!file.reset() && error == 0)
        error = ::GetLastError();
    if (error != 0) {
        ::DeleteFileW(temp.c_str());
        throw PlatformError(detail::StreamWriteMessage(path, SystemErrorText(static_cast<int>(error)),
                                                       detail::UnchangedState(state.exists)));
    }
    // The new file shows like any other once it is in place.
    ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    // ReplaceFileW keeps the old file's attributes and security; a new
    // target is moved into place, written through to the disk.
    BOOL replaced = state.exists ? ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                                 : FALSE;
    if (!replaced)
        replaced = ::MoveFileExW(temp.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced) {
        const DWORD moveError = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        throw PlatformError(cannotCreate(path, moveError));
    }
}

void WriteOutputFile(const std::string &path, const ByteSource &bytes)
{
    const std::wstring target = WidePath(path);
    const TargetState state = stateOf(target);
    if (!state.exists || state.onDisk)
        return WriteFileSafely(path, bytes);
    // A device (NUL, CON) or a pipe: written into, as a redirection would.
    Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        throw PlatformError(cannotCreate(path, ::GetLastError()));
    DWORD error = writeAll(file.get(), bytes, nullptr);
    if (!file.reset() && error == 0)
        error = ::GetLastError();
    if (error != 0)
        throw PlatformError(detail::StreamWriteMessage(path, SystemErrorText(static_cast<int>(error)), {}));
}

void SetFlushRunner(FlushRunner runner)
{
    g_flushRunner = std::move(runner);
}

bool NothingAt(const std::string &path)
{
    if (::GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void RemoveFile(const std::string &path)
{
    if (::DeleteFileW(WidePath(path).c_str()))
        return;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return;
    throw PlatformError(detail::CannotDeleteMessage(path, SystemErrorText(static_cast<int>(error))));
}

std::string FullPathOf(const std::string &path)
{
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool unc = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    if (path.empty() || drive || unc)
        return path;
    const std::wstring wide = WidePath(path);
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return path;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n)
        return path;
    full.resize(got);
    return NarrowFromWide(full);
}

std::string RunningProgramPath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return NarrowFromWide(buffer);
        }
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFolder()
{
    if (!g_programFolderOverride.empty())
        return g_programFolderOverride;
    const std::string exe = RunningProgramPath();
    if (exe.empty())
        return ".\\";
    const size_t slash = exe.find_last_of("\\/");
    return (slash == std::string::npos ? std::string() : exe.substr(0, slash)) + "\\";
}

void SetProgramFolderForTesting(const std::string &folder)
{
    g_programFolderOverride = folder;
    if (!g_programFolderOverride.empty() && g_programFolderOverride.back() != '/'
        && g_programFolderOverride.back() != '\\')
        g_programFolderOverride += '\\';
}

} // namespace quillet::files
