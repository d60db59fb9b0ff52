// The platform-neutral half of the file layer: the settings-file line rules
// and the reads that throw. The system calls are in textfile.cpp (POSIX)
// and textfile_win.cpp (Windows).

#include "files/textfile.h"

#include "files/platformerror.h"
#include "files/textfile_parts.h"

#include <algorithm>

namespace quillet::files {

namespace {

// Shared by both throwing reads, so a file that opened but failed part-way gives the same "Cannot
// open file" message. The reason goes last and as given: no full stop is added here.
std::string cannotOpen(const std::string &path, const std::string &reason)
{
    return "Cannot open file \"" + FullPathOf(path) + "\". " + reason;
}

// The reason ends with a full stop, as a sentence between others.
std::string sentence(const std::string &text)
{
    // "Disk full" becomes "Disk full.", while a text that already ends with a full stop keeps its
    // single one.
    return !text.empty() && text.back() == '.' ? text : text + '.';
}

} // namespace

namespace detail {

int WriteAll(const ByteSource &bytes, const WriteCall &write, int fullDisk, IoLimits *limits)
{
    // Without limits the budget refers to this local -1, so the loop below needs no null checks
    // and its budget >= 0 tests stay false.
    long long unlimited = -1;
    long long &budget = limits ? limits->writable : unlimited;
    // The first empty piece ends the loop, so a source that hands one out early loses all that
    // would follow it.
    for (std::string_view piece = bytes(); !piece.empty(); piece = bytes()) {
        size_t done = 0;
        while (done < piece.size()) {
            size_t chunk = std::min<size_t>(piece.size() - done, 1 << 20);
            if (budget >= 0) {
                // Tested only while bytes are still waiting, so data that fits the budget exactly
                // succeeds. With writable at 5 and a piece of 8 bytes, the first call may take 5,
                // and the next round returns fullDisk with those 5 already written.
                if (budget == 0)
                    return fullDisk;
                chunk = std::min<size_t>(chunk, static_cast<size_t>(budget));
            }
            int error = 0;
            const long long n = write(piece.data() + done, chunk, error);
            if (n < 0)
                return error;
            if (budget >= 0)
                budget -= n;
            // A call may write less than chunk; the next one goes on from what was really written.
            done += static_cast<size_t>(n);
        }
    }
    return 0;
}

std::string CollectBytes(const ByteSource &bytes)
{
    std::string all;
    for (std::string_view piece = bytes(); !piece.empty(); piece = bytes())
        all.append(piece);
    return all;
}

bool ReserveRoom(IoLimits *limits, long long growth)
{
    // A file that shrinks or keeps its size takes no new room, so it passes even when the budget
    // is 0.
    if (!limits || limits->writable < 0 || growth <= 0)
        return true;
    if (limits->writable < growth)
        return false;
    limits->writable -= growth;
    return true;
}

std::string CannotCreateMessage(const std::string &path, const std::string &reason)
{
    return "Cannot create file \"" + FullPathOf(path) + "\". " + reason;
}

std::string CannotDeleteMessage(const std::string &path, const std::string &reason)
{
    return "Cannot delete file \"" + FullPathOf(path) + "\". " + reason;
}

std::string StreamWriteMessage(const std::string &path, const std::string &reason, const std::string &state)
{
    std::string message = "Stream write error in file \"" + FullPathOf(path) + "\". " + sentence(reason);
    if (!state.empty())
        message += " " + state;
    return message;
}

std::string UnchangedState(bool existed)
{
    return existed ? "The file is unchanged." : "No file was made.";
}

std::string IncompleteState(const std::string &copy)
{
    return "The file may be incomplete; its previous contents are kept in \"" + copy + "\".";
}

} // namespace detail

ReadStatus ReadFileBytes(const std::string &path, std::string &out, std::string *reason, IoLimits *limits)
{
    ReadStatus status = detail::ReadWholeFile(path, out, reason, limits);
    // ReadAll starts with at least 64 KiB, and resizing down keeps that block. For a 100-byte file
    // the bound is 4296, so the spare room is given up; a 100000-byte file read into a block of
    // about its size stays as it is, which spares a copy.
    if (out.capacity() > 2 * out.size() + 4096)
        out.shrink_to_fit();
    return status;
}

ReadStatus ReadFileBytes(const std::string &path, ByteBuffer &out, std::string *reason, IoLimits *limits)
{
    return detail::ReadWholeFile(path, out, reason, limits);
}

std::string ReadFileOrThrow(const std::string &path)
{
    std::string bytes;
    std::string reason;
    if (ReadFileBytes(path, bytes, &reason) != ReadStatus::Ok)
        throw PlatformError(cannotOpen(path, reason));
    return bytes;
}

ByteBuffer ReadFileBufferOrThrow(const std::string &path, IoLimits *limits)
{
    ByteBuffer bytes;
    std::string reason;
    if (ReadFileBytes(path, bytes, &reason, limits) != ReadStatus::Ok)
        throw PlatformError(cannotOpen(path, reason));
    return bytes;
}

std::vector<std::string> SplitSettingsLines(std::string_view bytes)
{
    // Without a 0x1A, find returns npos and substr keeps everything.
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    size_t pos = 0;
    // A line end that closes the bytes starts no further line: "a\n\nb\n" gives "a", "" and "b",
    // and empty input gives no lines.
    while (pos < bytes.size()) {
        const size_t lf = bytes.find('\n', pos);
        const std::string_view raw = bytes.substr(pos, lf == std::string_view::npos ? lf : lf - pos);
        // Each line is made in one block of its own size, so a huge line
        // costs its size once.
        std::string line;
        line.reserve(raw.size() - static_cast<size_t>(std::count(raw.begin(), raw.end(), '\r')));
        for (size_t from = 0; from < raw.size();) {
            // The min turns npos into raw.size(), so the stretch after the last CR is copied too
            // and from then passes the end. For "a\rb", cr is 1 and then 3, which appends "a" and
            // "b".
            const size_t cr = std::min(raw.find('\r', from), raw.size());
            line.append(raw.substr(from, cr - from));
            from = cr + 1;
        }
        lines.push_back(std::move(line));
        if (lf == std::string_view::npos)
            break;
        pos = lf + 1;
    }
    return lines;
}

ReadStatus ReadSettingsLines(const std::string &path, std::vector<std::string> &lines, IoLimits *limits)
{
    std::string bytes;
    ReadStatus status = ReadFileBytes(path, bytes, nullptr, limits);
    if (status == ReadStatus::CannotOpen) {
        lines.clear();
        return status;
    }
    if (status == ReadStatus::ReadFailed) {
        // This must be looked for before the cut below, which could drop the 0x1A along with an
        // unfinished last line.
        if (bytes.find('\x1A') != std::string::npos) {
            status = ReadStatus::Ok; // the file had ended before the failure
        } else {
            // A line cut off by the failure was not read.
            const size_t lastEnd = bytes.rfind('\n');
            // The LF itself is kept: "a=1\nb=2\nc" is cut to 8 bytes and gives two lines. With no
            // LF at all, nothing was read whole.
            bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
        }
    }
    lines = SplitSettingsLines(bytes);
    return status;
}

std::string FullPathToKeep(const std::string &path)
{
    // On Windows "C:\a" counts as rooted, but "C:a" does not and goes through FullPathOf. The size
    // test comes first so that path[2] exists.
    const bool rooted = !path.empty() && (path.front() == '/'
#ifdef _WIN32
                                          || path.front() == '\\'
                                          || (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
#endif
                                         );
    return rooted ? path : FullPathOf(path);
}

std::string FolderWithSeparator(const std::string &folder)
{
    // An empty folder stays empty, so that a name appended to it remains relative instead of
    // landing in the root.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder;
#ifdef _WIN32
    return folder + '\\';
#else
    return folder + '/';
#endif
}

ByteSource OnePiece(std::string_view bytes)
{
    // The flag lives inside the lambda, so each source works once, and a copy taken before the
    // first call hands out the bytes again. Empty bytes look like the end at once.
    return [bytes, given = false]() mutable {
        const std::string_view piece = given ? std::string_view() : bytes;
        given = true;
        return piece;
    };
}

void WriteFileSafely(const std::string &path, std::string_view bytes, IoLimits *limits)
{
    WriteFileSafely(path, OnePiece(bytes), limits);
}

void WriteOutputFile(const std::string &path, std::string_view bytes)
{
    WriteOutputFile(path, OnePiece(bytes));
}

} // namespace quillet::files
