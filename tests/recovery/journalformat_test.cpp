// The journal's format on its own: the checksum, records written and read
// back, a journal cut at every byte, a damaged record in the middle, and
// the files that are no journal of this version.

#include "recovery/crc32c.h"
#include "recovery/journalformat.h"
#include "recovery/journalrecords.h"
#include "tests/support/rowprinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillet::recovery;
using quillet::document::DocumentTable;
using quillet::document::Row;

namespace {

TEST(JournalCrc, GivesTheStandardValuesWithAndWithoutTheProcessorsInstruction)
{
    for (auto crc : {Crc32c, Crc32cPortable}) {
        EXPECT_EQ(crc("", 0), 0u);
        EXPECT_EQ(crc("123456789", 0), 0xE3069283u);
        EXPECT_EQ(crc("The quick brown fox jumps over the lazy dog", 0), 0x22620404u);
    }
    // Every length about the eight-byte steps, and in pieces as in one go.
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text.push_back(static_cast<char>(i * 37 + 11));
        ASSERT_EQ(Crc32c(text), Crc32cPortable(text)) << text.size() << " bytes";
        ASSERT_EQ(Crc32c(text.substr(i / 3), Crc32c(text.substr(0, i / 3))), Crc32c(text));
    }
}

// A journal of a file base with one record of each kind, and the seq each
// record carries.
struct Sample
{
    std::string bytes;
    JournalBase base;
    std::vector<size_t> ends; // the end of each record, the Begin's first
};

Sample sampleJournal()
{
    Sample s;
    s.base.kind = BaseKind::File;
    s.base.path = "/home/user/\xCF\xF0\xE8\xEC\xE5\xF0.fxt"; // a Windows-1251 name, as bytes
    s.base.stamp = quillet::files::FileStamp {7, 1234567, 4096, 1766400000, 123456789};
    s.bytes = JournalHead();
    PutBegin(s.bytes, s.base, 1000);
    s.ends.push_back(s.bytes.size());
    DocumentTable table;
    table.appendRow("INTRO", "\xC4\xEE\xE1\xF0\xEE"); // "Добро"
    table.appendRow("", "");
    PutSnapshot(s.bytes, 1, 1001, table);
    s.ends.push_back(s.bytes.size());
    PutCell(s.bytes, 2, 1002, 0, 1, "~n~");
    s.ends.push_back(s.bytes.size());
    DocumentTable inserted;
    inserted.appendRow("MIS_1", "a");
    inserted.appendRow("MIS_2", "b");
    PutInsert(s.bytes, 3, 1003, inserted, 0, 2);
    s.ends.push_back(s.bytes.size());
    PutRemove(s.bytes, 4, 1004, 1, 2);
    s.ends.push_back(s.bytes.size());
    SealRecords(s.bytes.data() + kJournalHeadSize, s.bytes.size() - kJournalHeadSize);
    return s;
}

TEST(JournalFormat, ReadsBackTheRecordsWritten)
{
    const Sample s = sampleJournal();
    const ParsedJournal j = ParseJournal(s.bytes);
    ASSERT_TRUE(j.readable()) << j.fault;
    EXPECT_EQ(j.base, s.base);
    EXPECT_EQ(j.beganMs, 1000);
    ASSERT_EQ(j.changes.size(), 4u);
    const std::vector<uint8_t> kinds {'S', 'C', 'I', 'R'};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(j.changes[i].kind, kinds[i]);
        EXPECT_EQ(j.changes[i].seq, i + 1);
        EXPECT_EQ(j.changes[i].timeMs, int64_t(1001 + i));
    }
    EXPECT_EQ(j.end, JournalEnd::Whole);
    EXPECT_EQ(j.wholeSize, s.bytes.size());
    EXPECT_EQ(j.changeCount(), 4u);
    EXPECT_EQ(j.lastChangeMs(), 1004);

    // Played back: the snapshot, "~n~" as the first text, two rows before
    // them, then MIS_2 and INTRO removed.
    DocumentTable table;
    table.appendRow("GONE", "the snapshot replaces what was there");
    const ReplayOutcome outcome = ReplayRecords(j.changes, table);
    EXPECT_TRUE(outcome.complete()) << outcome.fault;
    EXPECT_EQ(outcome.records, 4u);
    EXPECT_EQ(outcome.changes, 4u);
    EXPECT_EQ(table.copyRows(), (std::vector<Row> {{"MIS_1", "a"}, {"", ""}}));
}

TEST(JournalFormat, ACutTailGivesTheWholeRecordsBeforeIt)
{
    const Sample s = sampleJournal();
    for (size_t size = 0; size < s.bytes.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
        const ParsedJournal j = ParseJournal(std::string_view(s.bytes).substr(0, size));
        ASSERT_TRUE(j.readable()) << j.fault;
        if (size < s.ends[0]) {
            EXPECT_TRUE(j.beforeFirstChange);
            EXPECT_TRUE(j.changes.empty());
            continue;
        }
        size_t whole = 0;
        while (whole + 1 < s.ends.size() && s.ends[whole + 1] <= size)
            ++whole;
        EXPECT_EQ(j.changes.size(), whole);
        EXPECT_EQ(j.wholeSize, s.ends[whole]);
        EXPECT_EQ(j.end, size == s.ends[whole] ? JournalEnd::Whole : JournalEnd::CutTail);
    }
}

TEST(JournalFormat, ADamagedRecordInTheMiddleEndsTheRecordsThere)
{
    const Sample s = sampleJournal();
    // A byte of each part of the third record (the Insert) flipped: its
    // size, its crc, its kind, its body.
    const size_t start = s.ends[2];
    for (size_t offset : {size_t(0), size_t(5), size_t(8), size_t(30)}) {
        SCOPED_TRACE("byte " + std::to_string(offset) + " of the record");
        std::string damaged = s.bytes;
        damaged[start + offset] = static_cast<char>(damaged[start + offset] ^ 0x40);
        const ParsedJournal j = ParseJournal(damaged);
        ASSERT_TRUE(j.readable());
        EXPECT_EQ(j.changes.size(), 2u);
        EXPECT_EQ(j.wholeSize, start);
        EXPECT_EQ(j.end, JournalEnd::Damaged) << "the Remove record after it is whole";
    }
    // The last record damaged has no whole record after it: a cut tail.
    std::string last = s.bytes;
    last[s.ends[3] + 20] ^= 0x01;
    EXPECT_EQ(ParseJournal(last).end, JournalEnd::CutTail);
    EXPECT_EQ(ParseJournal(last).changes.size(), 3u);
}

TEST(JournalFormat, FilesThatAreNoJournalOfThisVersionSaySo)
{
    const Sample s = sampleJournal();
    std::string newer = s.bytes;
    newer[8] = 2;
    std::string damagedBegin = s.bytes;
    damagedBegin[kJournalHeadSize + 20] ^= 0x10;
    std::string notBegin = JournalHead();
    PutRemove(notBegin, 1, 1, 0, 1);
    SealRecords(notBegin.data() + kJournalHeadSize, notBegin.size() - kJournalHeadSize);
    const struct
    {
        const char *what;
        std::string bytes;
        std::string fault;
    } cases[] = {
        {"another file", "# Created with Quillet (Rus)\r\n", "it is not a recovery journal"},
        {"a newer version", newer, "it was written by a newer version of Quillet (Rus)"},
        {"a damaged first record", damagedBegin, "its first record is damaged"},
        {"no Begin first", notBegin, "its first record is damaged"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseJournal(c.bytes).fault, c.fault);
    }
    // An empty file and a head alone are a journal that was cut off before
    // its first change: nothing to recover, and nothing wrong.
    for (const std::string &start : {std::string(), std::string("QUIL"), JournalHead()}) {
        const ParsedJournal j = ParseJournal(start);
        EXPECT_TRUE(j.readable());
        EXPECT_TRUE(j.beforeFirstChange);
    }
}

TEST(JournalFormat, ReplayStopsAtAChangeThatDoesNotFitAndAtAnUnknownKind)
{
    DocumentTable table;
    table.appendRow("A", "1");
    table.appendRow("B", "2");
    std::string bytes = JournalHead();
    PutBegin(bytes, JournalBase {}, 0);
    PutCell(bytes, 1, 0, 1, 1, "two");
    RecordEncoder note(bytes); // a kind in lower case: skipped
    note.begin(static_cast<RecordKind>('n'), 2, 0);
    note.bytes("a note");
    note.end();
    PutCell(bytes, 3, 0, 5, 1, "no such row");
    PutCell(bytes, 4, 0, 0, 1, "never");
    SealRecords(bytes.data() + kJournalHeadSize, bytes.size() - kJournalHeadSize);
    const ParsedJournal j = ParseJournal(bytes);
    ASSERT_EQ(j.changes.size(), 4u);
    ReplayOutcome outcome = ReplayRecords(j.changes, table);
    EXPECT_EQ(outcome.records, 2u);
    EXPECT_EQ(outcome.changes, 2u);
    EXPECT_EQ(outcome.fault, "row 6 is not in the document (it has 2)");
    EXPECT_EQ(table.copyRows(), (std::vector<Row> {{"A", "1"}, {"B", "two"}}));

    std::string unknown = JournalHead();
    PutBegin(unknown, JournalBase {}, 0);
    RecordEncoder later(unknown);
    later.begin(static_cast<RecordKind>('Q'), 1, 0);
    later.end();
    SealRecords(unknown.data() + kJournalHeadSize, unknown.size() - kJournalHeadSize);
    outcome = ReplayRecords(ParseJournal(unknown).changes, table);
    EXPECT_EQ(outcome.records, 0u);
    EXPECT_EQ(outcome.fault, "it holds a change that this version does not know");
}

} // namespace
