/*
 * Passes work from the callers' threads to one background thread that keeps the journal file. The
 * public calls queue a Task under m_mutex and wake run(), which waits for a pause, takes the whole
 * queue, lets go of the lock and gives the tasks to carryOut() in the order they came. carryOut()
 * changes the thread's own members, which need no lock, and ends in a single write() for the
 * batch. The listeners are shared, so they are copied under the lock and called outside it.
 */
#include "recovery/journalwriter.h"

#include "files/platformerror.h"
#include "recovery/journalformat.h"

#include <algorithm>

namespace quillet::recovery {

JournalWriter::JournalWriter(Timing timing)
    : m_timing(timing)
    , m_thread([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so the thread cannot miss the wake between testing the flag and
        // going to sleep. run() returns only when the queue is empty, so what is still queued is
        // carried out before the join ends.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

// The bytes must be at least kJournalHeadSize long, as carryOut() seals the records that follow
// the head.
void JournalWriter::start(std::string path, std::string bytes)
{
    Task task(Task::Start);
    task.path = std::move(path);
    task.bytes = std::move(bytes);
    push(std::move(task), false);
}

void JournalWriter::adopt(std::unique_ptr<files::LockedFile> file, uint64_t keep)
{
    Task task(Task::Adopt);
    task.file = std::move(file);
    task.keep = keep;
    push(std::move(task), true);
}

void JournalWriter::retire(std::unique_ptr<files::LockedFile> file)
{
    Task task(Task::Retire);
    task.file = std::move(file);
    push(std::move(task), false);
}

void JournalWriter::append(std::string_view records, CellKey key)
{
    {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (m_queue.empty())
            m_firstPending = now;
        m_lastPending = now;
        if (!m_queue.empty() && m_queue.back().kind == Task::Append) {
            std::string &bytes = m_queue.back().bytes;
            // If the waiting bytes are 100 long and the last record began at 60, they are cut to
            // 60 and the new record goes there. The test for row >= 0 is needed because two
            // default keys are equal, and records without a cell must not replace each other.
            if (key.row >= 0 && key == m_lastKey)
                bytes.resize(m_lastRecordAt); // the same cell typed again before its record went
            m_lastRecordAt = bytes.size();
            bytes.append(records);
        } else {
            Task task(Task::Append);
            task.bytes.assign(records);
            m_queue.push_back(std::move(task));
            m_lastRecordAt = 0;
        }
        m_lastKey = key;
    }
    m_wake.notify_one();
}

void JournalWriter::append(std::string &&records)
{
    Task task(Task::Append);
    task.bytes = std::move(records);
    push(std::move(task), false);
}

void JournalWriter::remove()
{
    push(Task(Task::Remove), true);
}

void JournalWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    // Set only when something waits; otherwise the next change would be written without its pause.
    if (!m_queue.empty())
        m_urgent = true;
    m_wake.notify_one();
    // The queue is emptied before its tasks are carried out, so m_busy has to be tested too. A
    // failed write also ends the wait. A listener must not call this, since m_busy stays set while
    // it runs.
    m_done.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void JournalWriter::setTiming(Timing timing)
{
    {
        std::lock_guard lock(m_mutex);
        m_timing = timing;
    }
    // Wakes the thread so that it works out its due time again with the new timing.
    m_wake.notify_one();
}

void JournalWriter::setWrittenListener(std::function<void(uint64_t seq)> listener)
{
    std::lock_guard lock(m_mutex);
    m_written = std::move(listener);
}

void JournalWriter::setFailureListener(std::function<void(const std::string &message)> listener)
{
    std::lock_guard lock(m_mutex);
    m_failed = std::move(listener);
}

void JournalWriter::push(Task task, bool urgent)
{
    {
        std::lock_guard lock(m_mutex);
        const auto now = std::chrono::steady_clock::now();
        if (m_queue.empty())
            m_firstPending = now;
        m_lastPending = now;
        m_queue.push_back(std::move(task));
        // The task just queued did not set m_lastRecordAt, so a later append() must not cut
        // anything back to it.
        m_lastKey = {};
        m_urgent = m_urgent || urgent;
    }
    m_wake.notify_one();
}

void JournalWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        for (;;) {
            if (m_queue.empty()) {
                if (m_stopping)
                    return;
                m_wake.wait(lock);
                continue;
            }
            if (m_urgent || m_stopping)
                break;
            // With 250 and 1000 ms and a change every 100 ms from 0 on, the change at 700 gives
            // 950, but the one at 800 would give 1050 and is held to 1000. Each wake works this
            // out anew, as a change may have come meanwhile.
            const auto due = std::min(m_lastPending + m_timing.quiet, m_firstPending + m_timing.longest);
            if (std::chrono::steady_clock::now() >= due)
                break;
            m_wake.wait_until(lock, due);
        }
        std::deque<Task> tasks = std::move(m_queue);
        m_queue.clear();
        m_urgent = false;
        m_lastKey = {};
        // Set under the same lock that empties the queue, so waitUntilWritten() cannot find the
        // queue empty while its tasks are in hand.
        m_busy = true;
        lock.unlock();
        carryOut(tasks);
        tasks.clear(); // files given up close outside the lock
        lock.lock();
        m_busy = false;
        m_done.notify_all();
    }
}

void JournalWriter::carryOut(std::deque<Task> &tasks)
{
    for (Task &task : tasks) {
        switch (task.kind) {
        case Task::Start:
            m_file.reset();
            m_broken = false;
            m_startPath = std::move(task.path);
            // Sealed before the move below, which leaves task.bytes without its contents. Records
            // of an earlier journal not yet written are replaced.
            m_unwrittenSeq = SealRecords(task.bytes.data() + kJournalHeadSize, task.bytes.size() - kJournalHeadSize);
            m_unwritten = std::move(task.bytes);
            break;
        case Task::Adopt:
            m_file = std::move(task.file);
            m_startPath.clear();
            m_unwritten.clear();
            // write() cuts back to this length when an append fails, so it has to match the
            // truncated file.
            m_onDisk = task.keep;
            m_broken = false;
            try {
                m_file->truncate(task.keep);
            } catch (const files::PlatformError &error) {
                m_broken = true;
                fail(error.what());
            }
            break;
        case Task::Retire:
            m_retired.push_back(std::move(task.file));
            break;
        case Task::Append:
            if (!m_file && m_startPath.empty())
                break; // no journal: nothing unsaved to keep
            if (const uint64_t seq = SealRecords(task.bytes.data(), task.bytes.size()))
                m_unwrittenSeq = seq;
            if (m_unwritten.empty())
                m_unwritten = std::move(task.bytes); // a Replace All's record is not copied again
            else
                m_unwritten += task.bytes;
            break;
        // Drops what earlier tasks of the batch prepared: a Start, an Append and a Remove taken
        // together never make a file, as write() then finds nothing to write.
        case Task::Remove:
            if (m_file)
                m_file->remove();
            m_file.reset();
            m_startPath.clear();
            m_unwritten.clear();
            m_broken = false;
            for (auto &retired : m_retired)
                retired->remove();
            m_retired.clear();
            if (m_failing)
                fail({});
            break;
        }
    }
    write();
}

void JournalWriter::write()
{
    if (m_unwritten.empty() || m_broken)
        return;
    try {
        if (!m_file) {
            // If this throws, m_startPath is still set and the next write tries to make the file
            // again.
            m_file = files::LockedFile::Create(m_startPath);
            m_startPath.clear();
            m_onDisk = 0;
        }
        m_file->append(m_unwritten);
        m_file->sync();
    } catch (const files::PlatformError &error) {
        // What reached the file is cut back, and the records are tried again
        // with the next change.
        if (m_file) {
            try {
                // With 500 bytes on disk and 80 of 200 new ones written, the file goes back to
                // 500. All 200 stay in m_unwritten and are appended whole next time, so no partial
                // record stays in between.
                m_file->truncate(m_onDisk);
            } catch (const files::PlatformError &) {
                m_broken = true; // the journal ends where its last whole record does
            }
        }
        fail(error.what());
        return;
    }
    m_onDisk += m_unwritten.size();
    m_unwritten.clear();
    // Retired files go only after the sync, so their records are not given up before the new
    // journal is on disk.
    for (auto &retired : m_retired)
        retired->remove();
    m_retired.clear();
    std::function<void(uint64_t)> written;
    {
        std::lock_guard lock(m_mutex);
        written = m_written;
    }
    if (written)
        written(m_unwrittenSeq);
    if (m_failing)
        fail({});
}

// An empty message means that writing works again. The same message twice in a row reaches the
// listener once.
void JournalWriter::fail(const std::string &message)
{
    if (message == m_failure)
        return; // told already
    m_failure = message;
    m_failing = !message.empty();
    std::function<void(const std::string &)> failed;
    {
        std::lock_guard lock(m_mutex);
        failed = m_failed;
    }
    if (failed)
        failed(message);
}

} // namespace quillet::recovery
