#pragma once

// The journal's writer: a thread of its own that puts the records handed
// to it on disk, so that the user interface's thread never waits on the
// disk. Records are written once no change has come for a quarter of a
// second, and at the latest a second after the first one not yet written;
// each write ends with the file flushed to disk. A write that fails (a full
// disk) is cut back and tried again with the next change; the journal on
// disk then ends with its last whole record.

#include "files/lockedfile.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillet::recovery {

// When the writer writes: once no change has come for quiet, and at the
// latest longest after the first change not yet written.
struct JournalTiming
{
    std::chrono::milliseconds quiet {250};
    std::chrono::milliseconds longest {1000};
};

// A cell that a record sets, and nothing else: the next record of the same
// cell replaces it while neither has been handed to the writer's thread.
struct JournalCellKey
{
    int row = -1;
    int column = -1;
    bool operator==(const JournalCellKey &) const = default;
};

class JournalWriter
{
public:
    using Timing = JournalTiming;
    using CellKey = JournalCellKey;

    explicit JournalWriter(Timing timing = {});
    // Writes everything handed over, then stops the thread. A journal not
    // removed stays on disk.
    ~JournalWriter();
    JournalWriter(const JournalWriter &) = delete;
    JournalWriter &operator=(const JournalWriter &) = delete;

    // Starts a new journal at path holding bytes (its head, its Begin record
    // and records): the file is made at the next write.
    void start(std::string path, std::string bytes);
    // Goes on with file, a journal left by a process that ended, cut to its
    // first keep bytes (its whole records).
    void adopt(std::unique_ptr<files::LockedFile> file, uint64_t keep);
    // Keeps file until the next journal started has reached the disk, and
    // then removes it; a removal of the journal removes it too.
    void retire(std::unique_ptr<files::LockedFile> file);

    // Appends whole records (as RecordEncoder writes them) to the journal;
    // key: the one cell they set, if so.
    void append(std::string_view records, CellKey key = {});
    void append(std::string &&records);

    // Removes the journal (and any retired one) without waiting for the
    // pause in the changes.
    void remove();

    // Blocks until everything handed over has been written and flushed.
    void waitUntilWritten();

    // Makes the writer wait as timing says from now on. For tests.
    void setTiming(Timing timing);

    // listener is called on the writer's thread after each flush, with the
    // seq of the last record on disk. For tests.
    void setWrittenListener(std::function<void(uint64_t seq)> listener);
    // listener is called on the writer's thread when a write fails, with its
    // message (again only when the message changes), and with "" once a
    // write succeeds after that.
    void setFailureListener(std::function<void(const std::string &message)> listener);

private:
    struct Task
    {
        enum Kind { Start, Adopt, Retire, Append, Remove };
        explicit Task(Kind kind) : kind(kind) {}
        Kind kind;
        std::string path;
        std::string bytes;
        std::unique_ptr<files::LockedFile> file;
        uint64_t keep = 0;
    };
    void push(Task task, bool urgent);
    void run();
    // On the thread: carries out tasks, then writes and flushes.
    void carryOut(std::deque<Task> &tasks);
    void write();
    void fail(const std::string &message);

    Timing m_timing;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Task> m_queue;
    bool m_urgent = false;
    bool m_stopping = false;
    bool m_busy = false;
    std::chrono::steady_clock::time_point m_firstPending;
    std::chrono::steady_clock::time_point m_lastPending;
    // The last record appended to the queue's last task, for a later one of
    // the same cell to replace.
    CellKey m_lastKey;
    size_t m_lastRecordAt = 0;
    std::function<void(uint64_t)> m_written;
    std::function<void(const std::string &)> m_failed;

    // The thread's own.
    std::unique_ptr<files::LockedFile> m_file;
    std::string m_startPath;          // a journal to make at the next write
    std::string m_unwritten;          // sealed records not on disk yet
    uint64_t m_unwrittenSeq = 0;      // the seq of its last record
    uint64_t m_onDisk = 0;            // the bytes of m_file written and flushed
    bool m_broken = false;            // the file can be neither written nor cut back
    bool m_failing = false;
    std::string m_failure;            // the failure told last; "" when none
    std::vector<std::unique_ptr<files::LockedFile>> m_retired;

    std::thread m_thread; // last: starts once the rest is made
};

} // namespace quillet::recovery
