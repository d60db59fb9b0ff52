#pragma once

// The recovery journal's file format, version 1: the framing of its
// records, written into bytes and read back. What each kind of record
// holds for the document is in journalrecords.h; docs/journal.md describes
// the whole format for readers of the files.
//
// A journal is the magic "QUILJRNL", the format version (u32) and records;
// integers are little-endian. A record is
//   size  u32  the bytes after the crc: kind, seq, time and body
//   crc   u32  the CRC-32C of those bytes
//   kind  u8   what the record holds (RecordKind)
//   seq   u64  the changes made since the document was last unchanged,
//              this one included (what "N changes" counts)
//   time  i64  when, in milliseconds since 1970-01-01 UTC
//   body       size - 17 bytes
// A string in a body is its length (u32) and its bytes.
//
// A reader takes records up to the first one that is not whole or whose crc
// fails: the end of a journal that a crash or a power cut cut off is lost,
// never misread.

#include "files/filestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::recovery {

constexpr std::string_view kJournalMagic = "QUILJRNL";
constexpr uint32_t kJournalVersion = 1;
// The magic and the version.
constexpr size_t kJournalHeadSize = 12;
// A record's size and crc, and then its kind, seq and time.
constexpr size_t kRecordFrameSize = 8;
constexpr size_t kRecordFixedSize = 17;

// The kinds of record. A kind whose letter is in lower case may be skipped
// by a reader that does not know it (a note that changes no row); a reader
// that meets an unknown kind in upper case stops replaying there.
enum class RecordKind : uint8_t {
    Begin = 'B',    // the first record: what the changes apply to (JournalBase)
    Snapshot = 'S', // every row and state, in place of the table's
    Cells = 'C',    // cells set to new bytes
    Insert = 'I',   // rows inserted
    Remove = 'R',   // rows removed
    Placed = 'P',   // rows inserted at many places
    Deleted = 'D',  // rows removed at many places
    States = 'T',   // rows' translation states set
};

// Returns whether a reader that does not know kind may skip it.
constexpr bool IsSkippableKind(uint8_t kind)
{
    return kind >= 'a' && kind <= 'z';
}

// What the journal's changes apply to: the document as it was when it was
// last unchanged.
enum class BaseKind : uint8_t {
    Empty = 0,    // a new document without rows
    File = 1,     // the file at path as its stamp says it was read or written
    Snapshot = 2, // the rows of the Snapshot record that follows
};

struct JournalBase
{
    BaseKind kind = BaseKind::Empty;
    std::string path; // File: the document's full path
    std::optional<files::FileStamp> stamp;
    bool operator==(const JournalBase &) const = default;
};

// Appends records to out. Each record is begun, its body put, and ended;
// the crc is left as 0 for SealRecords, which the journal's writer runs off
// the user interface's thread.
class RecordEncoder
{
public:
    explicit RecordEncoder(std::string &out) : m_out(out) {}

    void begin(RecordKind kind, uint64_t seq, int64_t timeMs);
    void u8(uint8_t value) { m_out.push_back(static_cast<char>(value)); }
    void u32(uint32_t value);
    void u64(uint64_t value);
    void bytes(std::string_view bytes)
    {
        u32(static_cast<uint32_t>(bytes.size()));
        m_out.append(bytes);
    }
    // Ends the record begun last: its size is filled in.
    void end();

private:
    std::string &m_out;
    size_t m_start = 0;
};

// Returns the magic and the version, the first bytes of every journal.
std::string JournalHead();

// Appends the Begin record of base.
void PutBegin(std::string &out, const JournalBase &base, int64_t timeMs);

// Fills in the crc of each record in records, which holds whole records
// only, as RecordEncoder wrote them. Returns the seq of the last one (0 when
// there is none). Never fails.
uint64_t SealRecords(char *records, size_t size);

// Reads the fields of a record's body in order; each returns false, and
// every later call too, once the body has too few bytes.
class BodyReader
{
public:
    explicit BodyReader(std::string_view body) : m_rest(body) {}
    bool u8(uint8_t &value);
    bool u32(uint32_t &value);
    bool u64(uint64_t &value);
    bool i64(int64_t &value);
    bool bytes(std::string_view &value);
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_rest.empty(); }

private:
    bool take(size_t n, const char *&at);
    std::string_view m_rest;
    bool m_ok = true;
};

struct JournalRecord
{
    uint8_t kind = 0;
    uint64_t seq = 0;
    int64_t timeMs = 0;
    std::string_view body;
};

// How the records of a journal end.
enum class JournalEnd {
    Whole,   // with the last byte of a whole record
    CutTail, // with the start of a record the file lost its end in
    Damaged, // with a damaged record that whole records follow
};

struct ParsedJournal
{
    // Why the bytes are no journal that this version reads (another file,
    // a newer version, a damaged Begin record); empty when they are one.
    std::string fault;
    // The bytes end before the Begin record is whole: a journal cut off
    // before its first change reached the disk, nothing to recover.
    bool beforeFirstChange = false;
    JournalBase base;
    int64_t beganMs = 0;
    // The whole records after the Begin, in order, viewing the bytes read.
    std::vector<JournalRecord> changes;
    JournalEnd end = JournalEnd::Whole;
    // The bytes up to the end of the last whole record.
    size_t wholeSize = 0;

    bool readable() const { return fault.empty(); }
    // Returns the number of changes the whole records hold.
    uint64_t changeCount() const { return changes.empty() ? 0 : changes.back().seq; }
    // Returns when the last whole record's change was made; the Begin's time
    // without changes.
    int64_t lastChangeMs() const { return changes.empty() ? beganMs : changes.back().timeMs; }
};

// Reads a journal's bytes. The records view bytes, which must outlive
// them. Never fails: a file that is no journal has its fault set.
ParsedJournal ParseJournal(std::string_view bytes);

// Returns the current time in milliseconds since 1970-01-01 UTC.
int64_t NowMs();

} // namespace quillet::recovery
