#pragma once

// What both sides of the file layer share (textfile.cpp on POSIX,
// textfile_win.cpp on Windows): the loops that read a whole file and write
// all bytes around one system call each, spending the IoLimits given.
// Internal to files/.

#include "files/textfile.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/types.h>
#endif

namespace quillet::files::detail {

// One read of at most size bytes into data: returns the bytes read, 0 at the
// end of the file, or -1 with error set to the system's text.
using ReadCall = std::function<long long(char *data, size_t size, std::string &error)>;

// One write of at most size bytes: returns the bytes written, or -1 with
// error set to the system's code.
using WriteCall = std::function<long long(const char *data, size_t size, int &error)>;

// Reads with read into out until the end of the file; expected is the size
// the file had when opened. Returns Ok, or ReadFailed with out holding what
// was read and reason (if given) the system's text; a spent read limit
// fails with budgetText.
template<typename Out>
ReadStatus ReadAll(Out &out, size_t expected, const ReadCall &read, std::string *reason,
                   const std::string &budgetText, IoLimits *limits)
{
    // One byte more than the size, so that the end of the file is seen by a
    // read of 0 bytes without regrowing.
    out.resize(std::max<size_t>(expected + 1, 1 << 16));
    size_t done = 0;
    long long unlimited = -1;
    long long &budget = limits ? limits->readable : unlimited;
    for (;;) {
        if (done == out.size())
            out.resize(2 * out.size());
        size_t chunk = std::min<size_t>(out.size() - done, size_t(1) << 30);
        std::string error = budgetText;
        if (budget >= 0)
            chunk = std::min<size_t>(chunk, static_cast<size_t>(budget));
        const long long n = chunk == 0 ? -1 : read(out.data() + done, chunk, error);
        if (n == 0)
            break;
        if (n < 0) {
            out.resize(done);
            if (reason)
                *reason = error;
            return ReadStatus::ReadFailed;
        }
        if (budget >= 0)
            budget -= n;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return ReadStatus::Ok;
}

// Reads the whole file at path into out, as ReadFileBytes does; defined
// by each side of the layer for std::string and ByteBuffer.
template<typename Out>
ReadStatus ReadWholeFile(const std::string &path, Out &out, std::string *reason, IoLimits *limits);

// Writes every piece that bytes hands out with write, in calls of at most
// 1 MiB. Returns 0, the system's code of a failed write, or fullDisk once
// the writable bytes of limits (if given) are spent. An exception from the
// source is passed on.
int WriteAll(const ByteSource &bytes, const WriteCall &write, int fullDisk, IoLimits *limits);

// Returns every piece that bytes hands out, joined. An exception from the
// source is passed on.
std::string CollectBytes(const ByteSource &bytes);

// Spends the room that a file growing by growth bytes takes from the
// writable bytes of limits (if given). Returns false, spending nothing, when
// there is not that much room left.
bool ReserveRoom(IoLimits *limits, long long growth);

// The messages of a failed save. path is shown made absolute; reason is the
// system's text; state says what the target holds now.
std::string CannotCreateMessage(const std::string &path, const std::string &reason);
// The message of a file that could not be removed.
std::string CannotDeleteMessage(const std::string &path, const std::string &reason);
std::string StreamWriteMessage(const std::string &path, const std::string &reason, const std::string &state);

// What a failed save left: the target as it was, or no new file at all.
std::string UnchangedState(bool existed);
// What a failed in-place save left: the target part-written, its previous
// bytes in copy.
std::string IncompleteState(const std::string &copy);

#ifndef _WIN32
// Flushes the entries of folder (a new file in it) to disk; nothing when it
// cannot be opened.
void SyncFolder(const std::string &folder);

// Starts the disk writing the bytes from written on once a few MiB have
// come since, so that the flush at the end finds most of them on disk
// already: the writing overlaps the making of the next pieces, and the
// flush waits only for the last ones. Only a start: the flush still
// guarantees them. from: where in the file the writes begin.
class EarlyWriteback
{
public:
    explicit EarlyWriteback(int fd, off_t from = 0) : m_fd(fd), m_started(from), m_end(from) {}
    void wrote(size_t n)
    {
        m_end += static_cast<off_t>(n);
#ifdef __linux__
        if (m_end - m_started >= kStep) {
            ::sync_file_range(m_fd, m_started, m_end - m_started, SYNC_FILE_RANGE_WRITE);
            m_started = m_end;
        }
#endif
    }

private:
    static constexpr off_t kStep = off_t(4) << 20;
    int m_fd;
    off_t m_started;
    off_t m_end;
};
#endif

// The temporary file of a safe replace of the file name: "." + name +
// kTemporaryMark and then characters of the system's choosing. Only this
// program makes such names, so a cleanup may remove them.
inline constexpr std::string_view kTemporaryMark = ".quillet-save-";

} // namespace quillet::files::detail
