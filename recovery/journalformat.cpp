/*
 * Writes journal records into a string and reads them back from bytes. Writing takes two passes:
 * RecordEncoder lays a record out with its crc left as 0, and SealRecords later walks the finished
 * records by their sizes and fills each crc in. ParseJournal goes the other way: it checks the
 * head, takes the Begin record, then collects whole records until one fails, and decides whether
 * that end is a cut or damage. The field order in PutBegin and readBase has to stay the same.
 */
#include "recovery/journalformat.h"

#include "recovery/crc32c.h"

#include <chrono>
#include <cstring>

namespace quillet::recovery {

namespace {

// Stores the low byte first whatever the processor's own order: 0x01020304 becomes 04 03 02 01.
void put32(char *at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t get32(const char *at)
{
    uint32_t value = 0;
    // Starts from the highest byte. The cast keeps a byte of 0x80 or above from being
    // sign-extended over the bytes already gathered.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(at[i]);
    return value;
}

uint64_t get64(const char *at)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(at[i]);
    return value;
}

enum class Frame { Whole, Cut, Bad };

// Reads the record at pos of bytes into record. Cut: the bytes end inside
// it; Bad: its size or crc is wrong.
Frame readRecord(std::string_view bytes, size_t pos, JournalRecord &record, size_t &next)
{
    // pos must not be past the end of bytes, or this subtraction wraps; pos at the very end gives
    // 0 and so Cut.
    const size_t left = bytes.size() - pos;
    if (left < kRecordFrameSize + kRecordFixedSize)
        return Frame::Cut;
    const char *at = bytes.data() + pos;
    const uint32_t size = get32(at);
    if (size < kRecordFixedSize)
        return Frame::Bad;
    // A damaged size that is too large also ends here as Cut, so the caller can't take Cut alone
    // as proof of a lost tail.
    if (size > left - kRecordFrameSize)
        return Frame::Cut;
    if (Crc32c(std::string_view(at + kRecordFrameSize, size)) != get32(at + 4))
        return Frame::Bad;
    record.kind = static_cast<unsigned char>(at[8]);
    record.seq = get64(at + 9);
    record.timeMs = static_cast<int64_t>(get64(at + 17));
    // The body stays a view into bytes. A size of 17 gives an empty body, and next is set for a
    // whole record only.
    record.body = std::string_view(at + kRecordFrameSize + kRecordFixedSize, size - kRecordFixedSize);
    next = pos + kRecordFrameSize + size;
    return Frame::Whole;
}

bool isKindLetter(unsigned char kind)
{
    return (kind >= 'A' && kind <= 'Z') || (kind >= 'a' && kind <= 'z');
}

// Returns whether a whole record later than the change lastSeq starts
// anywhere after from: then the journal is damaged in its middle, not cut.
// Each place is first checked for a kind letter and a seq that may follow
// lastSeq, so that the crc is computed only where a record may start.
bool wholeRecordFollows(std::string_view bytes, size_t from, uint64_t lastSeq)
{
    // Moves one byte at a time, because the size of the record that failed can't be relied on to
    // find the next one.
    for (size_t pos = from; pos + kRecordFrameSize + kRecordFixedSize <= bytes.size(); ++pos) {
        const char *at = bytes.data() + pos;
        if (!isKindLetter(static_cast<unsigned char>(at[8])))
            continue;
        const uint64_t seq = get64(at + 9);
        // The first test keeps the subtraction from wrapping. After change 5, seqs from 6 to
        // 4294967301 pass.
        if (seq <= lastSeq || seq - lastSeq > (uint64_t(1) << 32))
            continue;
        JournalRecord record;
        size_t next = 0;
        if (readRecord(bytes, pos, record, next) == Frame::Whole)
            return true;
    }
    return false;
}

bool readBase(std::string_view body, JournalBase &base)
{
    BodyReader in(body);
    uint8_t kind = 0;
    std::string_view path;
    uint8_t hasStamp = 0;
    // Snapshot is the highest BaseKind value, so a larger byte is refused before the cast. A new
    // kind has to move this bound.
    if (!in.u8(kind) || kind > static_cast<uint8_t>(BaseKind::Snapshot) || !in.bytes(path) || !in.u8(hasStamp))
        return false;
    base.kind = static_cast<BaseKind>(kind);
    base.path = std::string(path);
    if (hasStamp) {
        files::FileStamp stamp;
        uint64_t device = 0, inode = 0;
        int64_t size = 0, seconds = 0, nanoseconds = 0;
        if (!in.u64(device) || !in.u64(inode) || !in.i64(size) || !in.i64(seconds) || !in.i64(nanoseconds))
            return false;
        stamp.device = device;
        stamp.inode = inode;
        stamp.size = size;
        stamp.modifiedSeconds = seconds;
        stamp.modifiedNanoseconds = nanoseconds;
        base.stamp = stamp;
    }
    // Bytes left over make the body invalid too. On failure base may already be partly filled, so
    // the caller must go by the result.
    return in.atEnd();
}

} // namespace

void RecordEncoder::begin(RecordKind kind, uint64_t seq, int64_t timeMs)
{
    // Kept as an offset, not a pointer, since appending the body may move the string's storage.
    m_start = m_out.size();
    m_out.append(kRecordFrameSize, '\0');
    u8(static_cast<uint8_t>(kind));
    u64(seq);
    u64(static_cast<uint64_t>(timeMs));
}

void RecordEncoder::u32(uint32_t value)
{
    char b[4];
    put32(b, value);
    m_out.append(b, 4);
}

void RecordEncoder::u64(uint64_t value)
{
    // The low half goes first, which makes the eight bytes little-endian as get64 expects.
    u32(static_cast<uint32_t>(value & 0xFFFFFFFFu));
    u32(static_cast<uint32_t>(value >> 32));
}

void RecordEncoder::end()
{
    // The frame itself isn't counted: a record with an empty body takes 25 bytes and stores 17.
    put32(m_out.data() + m_start, static_cast<uint32_t>(m_out.size() - m_start - kRecordFrameSize));
}

std::string JournalHead()
{
    std::string head(kJournalMagic);
    // Used without begin, as the version is a bare number outside any record; 8 magic bytes and
    // these 4 make kJournalHeadSize.
    RecordEncoder(head).u32(kJournalVersion);
    return head;
}

void PutBegin(std::string &out, const JournalBase &base, int64_t timeMs)
{
    RecordEncoder e(out);
    // Seq 0, since no change has been made yet; the first field of the base follows the fixed part
    // directly.
    e.begin(RecordKind::Begin, 0, timeMs);
    e.u8(static_cast<uint8_t>(base.kind));
    e.bytes(base.path);
    e.u8(base.stamp ? 1 : 0);
    if (base.stamp) {
        e.u64(base.stamp->device);
        e.u64(base.stamp->inode);
        e.u64(static_cast<uint64_t>(base.stamp->size));
        e.u64(static_cast<uint64_t>(base.stamp->modifiedSeconds));
        e.u64(static_cast<uint64_t>(base.stamp->modifiedNanoseconds));
    }
    e.end();
}

uint64_t SealRecords(char *records, size_t size)
{
    uint64_t lastSeq = 0;
    for (size_t at = 0; at + kRecordFrameSize + kRecordFixedSize <= size;) {
        const uint32_t recordSize = get32(records + at);
        // The crc covers kind, seq, time and body, so these must be final by now. The step to the
        // next record relies on the size that end filled in.
        put32(records + at + 4, Crc32c(std::string_view(records + at + kRecordFrameSize, recordSize)));
        lastSeq = get64(records + at + 9);
        at += kRecordFrameSize + recordSize;
    }
    return lastSeq;
}

bool BodyReader::take(size_t n, const char *&at)
{
    // The failure sticks: a later, smaller read can't succeed at a wrong position. That lets
    // readBase chain its reads and test them together.
    if (!m_ok || m_rest.size() < n)
        return m_ok = false;
    at = m_rest.data();
    m_rest.remove_prefix(n);
    return true;
}

bool BodyReader::u8(uint8_t &value)
{
    const char *at = nullptr;
    if (!take(1, at))
        return false;
    value = static_cast<unsigned char>(*at);
    return true;
}

bool BodyReader::u32(uint32_t &value)
{
    const char *at = nullptr;
    if (!take(4, at))
        return false;
    value = get32(at);
    return true;
}

bool BodyReader::u64(uint64_t &value)
{
    const char *at = nullptr;
    if (!take(8, at))
        return false;
    value = get64(at);
    return true;
}

bool BodyReader::i64(int64_t &value)
{
    uint64_t raw = 0;
    if (!u64(raw))
        return false;
    value = static_cast<int64_t>(raw);
    return true;
}

bool BodyReader::bytes(std::string_view &value)
{
    uint32_t size = 0;
    const char *at = nullptr;
    // A length larger than what is left fails in take, before any view is made.
    if (!u32(size) || !take(size, at))
        return false;
    value = std::string_view(at, size);
    return true;
}

ParsedJournal ParseJournal(std::string_view bytes)
{
    ParsedJournal journal;
    // Compares only as much of the magic as there is, so an empty file or one holding just "QUIL"
    // counts as cut short, not as a foreign file.
    const size_t magicBytes = std::min(bytes.size(), kJournalMagic.size());
    if (bytes.substr(0, magicBytes) != kJournalMagic.substr(0, magicBytes)) {
        journal.fault = "it is not a recovery journal";
        return journal;
    }
    if (bytes.size() < kJournalHeadSize) {
        journal.beforeFirstChange = true;
        return journal;
    }
    const uint32_t version = get32(bytes.data() + kJournalMagic.size());
    if (version != kJournalVersion) {
        // Versions count from 1, so a lower number, 0, can't come from an older format.
        journal.fault = version > kJournalVersion ? "it was written by a newer version of Quillet (Rus)"
                                                  : "it is not a recovery journal";
        return journal;
    }
    size_t pos = kJournalHeadSize;
    JournalRecord begin;
    size_t next = 0;
    switch (readRecord(bytes, pos, begin, next)) {
    case Frame::Cut:
        journal.beforeFirstChange = true;
        return journal;
    case Frame::Bad:
        journal.fault = "its first record is damaged";
        return journal;
    case Frame::Whole:
        break;
    }
    if (begin.kind != static_cast<uint8_t>(RecordKind::Begin) || !readBase(begin.body, journal.base)) {
        journal.fault = "its first record is damaged";
        return journal;
    }
    journal.beganMs = begin.timeMs;
    pos = next;
    for (;;) {
        JournalRecord record;
        // On anything but Whole, next and pos stay as they were, so pos remains the end of the
        // last good record.
        const Frame frame = readRecord(bytes, pos, record, next);
        if (frame == Frame::Whole) {
            journal.changes.push_back(record);
            pos = next;
            continue;
        }
        // Cut and Bad are treated alike here: what follows decides. Ten stray bytes at the end
        // give CutTail; a later whole record gives Damaged. With pos at the end, the journal stays
        // Whole.
        if (pos < bytes.size() && wholeRecordFollows(bytes, pos + 1, journal.changeCount()))
            journal.end = JournalEnd::Damaged;
        else if (pos < bytes.size())
            journal.end = JournalEnd::CutTail;
        break;
    }
    journal.wholeSize = pos;
    return journal;
}

int64_t NowMs()
{
    using namespace std::chrono;
    // This is the wall clock, which can be set back, so later records may carry earlier times.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace quillet::recovery
