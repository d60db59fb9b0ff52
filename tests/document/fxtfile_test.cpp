// Reading and writing FXT files with the shipped map: line rules, comments,
// the name/text split, refusals that stop a read, the written form, and
// saves that fail without harming the previous file.

#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "files/textfile.h"
#include "tests/support/rowprinter.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace quillet::document;

namespace {

namespace fs = std::filesystem;
using quillet::document::DocumentTable;
using quillet::document::Row;
using Rows = std::vector<Row>;

const std::string kBe = "\xC1"; // Б, in glyph slot 96 (game code 0x7F) of the shipped map
const std::string kGe = "\xC3"; // Г, in slot 97 (game code 0x80)

// gtest builds a new fixture object for each test, so each test gets its own TempFolder object and
// can compare folder.entries() with the exact list of files it expects to find there.
class DocumentFxt : public ::testing::Test
{
protected:
    // The expected bytes in the tests depend on the shipped map. A fatal failure in SetUp keeps
    // the test body from running, so a missing map shows up as this one failure and not as many
    // wrong texts.
    void SetUp() override { ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR)); }

    // Parses into a table of its own, so names from one case cannot clash with those of the next.
    // The NUL report that ReadFxtBytes returns is dropped here; a cut text shows only by its
    // missing rows.
    static Rows read(std::string_view bytes)
    {
        DocumentTable t;
        quillet::document::ReadFxtBytes(bytes, t);
        return t.copyRows();
    }

    // Returns the message of the error the call raises, or "" for none.
    template <typename F>
    static std::string errorOf(F &&call)
    {
        try {
            call();
        } catch (const quillet::files::CommandError &e) {
            return e.what();
        }
        return {};
    }

    // Rows go in through appendRow, so its name rules hold here too: names must be acceptable and
    // differ by more than case, though empty ones may repeat.
    static DocumentTable tableOf(const Rows &rows)
    {
        DocumentTable t;
        for (const Row &r : rows)
            t.appendRow(r.name, r.text);
        return t;
    }

    // The body of a written file: what follows the three header lines.
    static std::string body(const std::string &file)
    {
        // Each pass moves just past the next CR LF. For "#a\r\n#b\r\n\r\nK x\r\n" the offset goes
        // 4, 8, 10 and the result is "K x\r\n". The file must hold at least three CR LF pairs,
        // because npos + 2 wraps round to 1.
        size_t at = 0;
        for (int line = 0; line < 3; ++line)
            at = file.find("\r\n", at) + 2;
        return file.substr(at);
    }

    TempFolder folder;
};

TEST_F(DocumentFxt, ReadingLines)
{
    struct Case { const char *label; std::string file; Rows rows; };
    // The cases fix the order of the steps. Bytes up to 0x20 are stripped from both ends first, so
    // "KEY1   " has no space left to split at and becomes a nameless text. The first remaining
    // space then separates name from text, and further ones stay: "KEY1   Hello" gives a text with
    // two leading spaces. A tab becomes a space in the text but never splits, so "KEY1\tHello" is
    // nameless as well. Ctrl-Z needs no rule of its own, since 0x1A falls in the stripped range.
    const Case cases[] = {
        {"plain", "KEY1 Hello", {{"KEY1", "Hello"}}},
        {"stripped both ends", "   KEY1 Hello   \r\n", {{"KEY1", "Hello"}}},
        {"control characters stripped", "\x01\t\x1F" "KEY1 Hi\x1F\x20\x0B", {{"KEY1", "Hi"}}},
        {"0x7F not stripped", "KEY1 Hi\x7F", {{"KEY1", "Hi" + kBe}}},
        {"extra spaces belong to the text", "KEY1   Hello", {{"KEY1", "  Hello"}}},
        {"text converted, name not", "\x7F" "K \x7F\x80~", {{"\x7F" "K", kBe + kGe + "~"}}},
        {"names keep their case", "key1 x", {{"key1", "x"}}},
        {"tab read as a space", "K a\tb", {{"K", "a b"}}},
        {"no space", "KEY1", {{"", "KEY1"}}},
        {"tab does not separate", "KEY1\tHello", {{"", "KEY1 Hello"}}},
        {"only trailing spaces", "KEY1   ", {{"", "KEY1"}}},
        {"empty names repeat", "one\r\ntwo\r\n", {{"", "one"}, {"", "two"}}},
        {"comments", "; note\r\n# note\r\n// note\r\n\r\n   \r\n\t\r\n#\r\n;x y\r\n", {}},
        {"single slash is an entry", "/ note\r\n/\r\n", {{"/", "note"}, {"", "/"}}},
        {"comment after stripping", "   # note\r\n  // x\r\n", {}},
        {"empty file", "", {}},
        {"LF", "A 1\nB 2\n", {{"A", "1"}, {"B", "2"}}},
        {"CR alone", "A 1\rB 2\r", {{"A", "1"}, {"B", "2"}}},
        {"mixed line ends", "A 1\r\nB 2\rC 3\nD 4", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}},
        {"LF CR is two line ends", "A 1\n\rB 2", {{"A", "1"}, {"B", "2"}}},
        {"NUL ends the text", std::string("A 1\r\nB 2\0\r\nC 3\r\n", 17), {{"A", "1"}, {"B", "2"}}},
        {"NUL first", std::string("\0A 1", 4), {}},
        {"byte-order mark is part of the name", "\xEF\xBB\xBFKEY1 Hi", {{"\xEF\xBB\xBFKEY1", "Hi"}}},
        {"Ctrl-Z is not special", "A 1\r\n\x1A\r\nB 2\x1A", {{"A", "1"}, {"B", "2"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(c.file), c.rows) << c.label;
}

// The read says where a NUL ended the text, from a file as from bytes.
TEST_F(DocumentFxt, ReadTellsWhereANulEndedTheText)
{
    // The length is given because construction from a plain literal would stop at the NUL. The NUL
    // is the ninth of 16 bytes, which leaves 7 after it: CR LF, "C 3", CR LF.
    const std::string bytes("A 1\r\nB 2\0\r\nC 3\r\n", 16);
    DocumentTable t;
    std::optional<quillet::document::NulStop> stop = quillet::document::ReadFxtBytes(bytes, t);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->line, 2);
    EXPECT_EQ(stop->bytesAfter, 7u);
    const std::string path = folder.write("cut.fxt", bytes);
    // The table still holds A and B from the read above. The load has to empty it first, or A
    // would be refused as a duplicate.
    stop = quillet::document::LoadFxtFile(path, t);
    ASSERT_TRUE(stop);
    // Columns count from 1 within the line: in "B 2" the digit is column 3 and the NUL follows at
    // 4.
    EXPECT_EQ(stop->column, 4);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_FALSE(quillet::document::ReadFxtBytes("A 1\r\n", t));
}

TEST_F(DocumentFxt, HugeLine)
{
    // 6 MiB in a single line. The short entries on either side show that the line ends around it
    // are still found in the right places.
    const std::string text(6 << 20, 'w');
    EXPECT_EQ(read("A 1\r\nBIG " + text + "\r\nC 3"), (Rows{{"A", "1"}, {"BIG", text}, {"C", "3"}}));
}

TEST_F(DocumentFxt, RefusedNameStopsTheRead)
{
    struct Case { const char *label; std::string file; Rows kept; std::string message; };
    // Rows before the refused line stay, and the rest of the file is not read into the table: KEY3
    // and C are missing from the kept rows. The message quotes the name as the refused line spells
    // it, key1 and not KEY1.
    const Case cases[] = {
        {"duplicate in another case", "KEY1 a\r\nKEY2 b\r\nkey1 c\r\nKEY3 d\r\n",
         {{"KEY1", "a"}, {"KEY2", "b"}}, "A key with the name of \"key1\" already exists"},
        {"Cyrillic duplicate", "\xCA\xCB\xDE\xD7 a\r\n\xEA\xEB\xFE\xF7 b\r\n",
         {{"\xCA\xCB\xDE\xD7", "a"}}, "A key with the name of \"ключ\" already exists"},
        {"equals sign", "A 1\r\nA=B hello\r\nC 3\r\n", {{"A", "1"}},
         "Key may not contain equals sign (\"=\")"},
    };
    for (const Case &c : cases) {
        const std::string path = folder.write("in.fxt", c.file);
        DocumentTable t;
        EXPECT_EQ(errorOf([&] { quillet::document::LoadFxtFile(path, t); }), c.message) << c.label;
        EXPECT_EQ(t.copyRows(), c.kept) << c.label;
        // A refused load must leave the file on disk byte for byte as it was.
        EXPECT_EQ(TempFolder::read(path), c.file) << c.label;
    }
}

TEST_F(DocumentFxt, LoadReplacesTheTable)
{
    // The old KEY1 would clash with key1 from the file if the names were not freed before reading,
    // so this also covers the name index and not just the rows.
    DocumentTable t = tableOf({{"OLD", "x"}, {"KEY1", "y"}});
    const std::string path = folder.write("in.fxt", "# header\r\nkey1 new\r\n");
    quillet::document::LoadFxtFile(path, t);
    EXPECT_EQ(t.copyRows(), (Rows{{"key1", "new"}}));

    // A file with comments alone is a valid load with no entries, and it still clears what the
    // table held.
    folder.write("comments.fxt", "# only\r\n; comments\r\n");
    quillet::document::LoadFxtFile(folder.file("comments.fxt"), t);
    EXPECT_TRUE(t.isEmpty());
}

#ifndef _WIN32 // POSIX reasons, pipes and access rights
TEST_F(DocumentFxt, CannotOpen)
{
    fs::create_directory(folder.file("dir.fxt"));
    struct Case { std::string path; std::string reason; };
    // A plain read-only open() of a directory succeeds on POSIX, so the loader has to notice this
    // case beyond that call and still report it as a file it cannot open.
    std::vector<Case> cases = {
        {folder.file("missing.fxt"), "No such file or directory"},
        {folder.file("dir.fxt"), "Is a directory"},
    };
    // Root passes over access rights, so the locked file would open and the case would not hold.
    if (::geteuid() != 0) {
        const std::string locked = folder.write("locked.fxt", "A 1\r\n");
        fs::permissions(locked, fs::perms::none);
        cases.push_back({locked, "Permission denied"});
    }
    for (const Case &c : cases) {
        // The table starts with a row so that the isEmpty check means something: a load that fails
        // to open its file still leaves the table empty, not with its old rows.
        DocumentTable t = tableOf({{"OLD", "x"}});
        EXPECT_EQ(errorOf([&] { quillet::document::LoadFxtFile(c.path, t); }),
                  "Cannot open file \"" + c.path + "\". " + c.reason);
        EXPECT_TRUE(t.isEmpty()) << c.path;
    }
}

#endif

TEST_F(DocumentFxt, WrittenForm)
{
    const DocumentTable t = tableOf({
        {"key1", "Hello"},
        {"", "no name"},
        {"NOTEXT", ""},
        {"\xEA\xEB\xFE\xF7", kBe + kGe + " ~"}, // ключ
        {"k\xB8", "  lead"},
    });
    const std::string bytes = quillet::document::FxtFileBytes(t);

    // Three header lines: two comments and an empty one.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], '#');
    const size_t first = bytes.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(bytes[first + 2], '#');
    const size_t second = bytes.find("\r\n", first + 2);
    // These four bytes are the end of the second comment line followed by the empty third line.
    EXPECT_EQ(bytes.substr(second, 4), "\r\n\r\n");

    // Rows without a name or without a text are left out. Names are written in upper case by the
    // Windows-1251 rules, so 0xB8 becomes 0xA8, while texts keep their case and go back to game
    // codes. The last line has three spaces: one separator and the two that belong to the text.
    EXPECT_EQ(body(bytes), "KEY1 Hello\r\n"
                           "\xCA\xCB\xDE\xD7 \x7F\x80 ~\r\n"
                           "K\xA8   lead\r\n");

    // CR LF after every line, no other line ends.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            // For a CR in last place, i + 1 equals size(), where a const string yields a NUL
            // character, so the check fails without reading past the end.
            EXPECT_EQ(bytes[i + 1], '\n') << i;
        } else if (bytes[i] == '\n') {
            EXPECT_EQ(bytes[i - 1], '\r') << i;
        }
    }

    // The header alone for an empty table; readers skip it.
    const std::string empty = quillet::document::FxtFileBytes(DocumentTable());
    EXPECT_EQ(body(empty), "");
    EXPECT_EQ(empty.substr(empty.size() - 4), "\r\n\r\n");
    EXPECT_TRUE(read(empty).empty());
    // The header does not depend on the rows: the file of an empty table is an exact prefix of the
    // file of a full one.
    EXPECT_EQ(bytes.substr(0, empty.size()), empty);
}

TEST_F(DocumentFxt, SaveAndReadBack)
{
    const DocumentTable t = tableOf({
        {"key1", "Hello"},
        {"NOTEXT", ""},
        {"TWO", "words x y"},
        {"K3", "  three spaces"},
    });
    const std::string path = folder.file("out.fxt");
    quillet::document::SaveFxtFile(path, t);
    EXPECT_EQ(TempFolder::read(path), quillet::document::FxtFileBytes(t));
    // Only the target may be left in the folder, with no helper file from the save beside it.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.fxt"});

    DocumentTable back;
    quillet::document::LoadFxtFile(path, back);
    // A save is not a perfect copy of the table: key1 comes back as KEY1 and NOTEXT is gone.
    // Leading spaces in a text do survive, because reading splits at the first space only.
    EXPECT_EQ(back.copyRows(), (Rows{{"KEY1", "Hello"}, {"TWO", "words x y"}, {"K3", "  three spaces"}}));
}

// A save bigger than the pieces it is written in: lines across the piece
// borders, a line longer than a piece, and rows left out in between still
// give exactly the bytes of the whole file.
TEST_F(DocumentFxt, BigSaveIsWrittenWhole)
{
    DocumentTable t;
    for (int i = 0; i < 40000; ++i) {
        t.appendRow("key" + std::to_string(i), "text \xE0\xE1 number " + std::to_string(i));
        if (i % 1000 == 0)
            t.appendRow("", "nameless, not written");
        // This adds one line of over 3 MiB in the middle of the short ones, right after key25000.
        if (i == 25000)
            t.appendRow("LONG", std::string(3 << 20, 'x'));
    }
    const std::string path = folder.file("big.fxt");
    quillet::document::SaveFxtFile(path, t);
    const std::string written = TempFolder::read(path);
    // The short lines come to about 1.2 million bytes, so the size passes 4 MiB only if the long
    // line was written as well.
    EXPECT_GT(written.size(), size_t(4) << 20);
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both strings of several
    // megabytes on a failure.
    EXPECT_TRUE(written == quillet::document::FxtFileBytes(t)) << "the saved bytes differ from the file's bytes";
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"big.fxt"});
}

// A file without comments, with upper-case names and one space after each
// name, comes back entry for entry.
TEST_F(DocumentFxt, RoundTripReproducesTheEntries)
{
    // The fixed seed gives the same entries on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::string entries;
    std::string expected;
    for (int n = 0; n < 2000; ++n) {
        std::string name = "KEY" + std::to_string(n);
        std::string text;
        int length = 1 + static_cast<int>(rng() % 60);
        // Draws from 0x20 to 0xAF, 144 values, the same range the loop at the end checks code by
        // code.
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>(0x20 + rng() % (0xB0 - 0x20)));
        text.front() = 'x'; // keeps the line's ends unstripped
        text.back() = 'x';
        entries += name + " " + text + "\r\n";
        // The expected text goes through the map both ways, so the comparison with the saved file
        // tests reading and writing apart from whether the map is reversible. The checks at the
        // end add that it is, which makes the saved body equal to the input entries.
        expected += name + " " + GXT2Rus::DisplayToGame(GXT2Rus::GameToDisplay(text)) + "\r\n";
    }
    const std::string in = folder.write("in.fxt", entries);
    DocumentTable t;
    quillet::document::LoadFxtFile(in, t);
    ASSERT_EQ(t.rowCount(), 2000);
    const std::string out = folder.file("out.fxt");
    quillet::document::SaveFxtFile(out, t);
    EXPECT_EQ(body(TempFolder::read(out)), expected);

    // With this map every game code reads back as itself.
    std::string all;
    for (int c = 0x20; c <= 0xAF; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(GXT2Rus::DisplayToGame(GXT2Rus::GameToDisplay(all)), all);
    EXPECT_EQ(expected, entries);
}

#ifndef _WIN32 // POSIX reasons, pipes and access rights
TEST_F(DocumentFxt, FailedSaveKeepsThePreviousFile)
{
    // The text of 1 MiB makes the file larger than each budget below, so each save runs out of
    // room: at once, within the first bytes, or about halfway at 524,288.
    const DocumentTable t = tableOf({{"KEY1", std::string(1 << 20, 'a')}, {"KEY2", "b"}});
    const std::string previous = "OLD file\r\n";
    const std::string path = folder.write("doc.fxt", previous);
    for (long long budget : {0LL, 10LL, 1LL << 19}) {
        // A new IoLimits for each round keeps the rounds independent, as the save gets a pointer
        // to it.
        quillet::files::IoLimits disk;
        disk.writable = budget;
        EXPECT_EQ(errorOf([&] { quillet::document::SaveFxtFile(path, t, &disk); }),
                  "Stream write error in file \"" + path + "\". No space left on device. The file is unchanged.")
            << budget;
        // The old content must survive even when half of the new one was already written, and no
        // partial file may stay in the folder.
        EXPECT_EQ(TempFolder::read(path), previous) << budget;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"doc.fxt"}) << budget;
    }

    fs::create_directory(folder.file("dir.fxt"));
    // These targets fail before any content is written, so the message speaks of creating the file
    // and lacks the closing words about it being unchanged.
    std::vector<std::pair<std::string, std::string>> cases = {
        {folder.file("dir.fxt"), "Is a directory"},
        {folder.file("no/such/a.fxt"), "No such file or directory"},
    };
    if (::geteuid() != 0) {
        fs::create_directory(folder.file("locked"));
        // Without the write right no file can be created inside, while the folder can still be
        // listed and entered.
        fs::permissions(folder.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({folder.file("locked/a.fxt"), "Permission denied"});
    }
    for (const auto &[target, reason] : cases)
        EXPECT_EQ(errorOf([&] { quillet::document::SaveFxtFile(target, t); }),
                  "Cannot create file \"" + target + "\". " + reason);
    // The names stand in alphabetical order, not in order of creation. The missing folder "no"
    // must not appear, since a save does not create parent folders.
    std::vector<std::string> left = {"dir.fxt", "doc.fxt"};
    if (::geteuid() != 0)
        left.push_back("locked");
    EXPECT_EQ(folder.entries(), left);
    // A save aimed at a directory must not leave anything inside it either.
    EXPECT_TRUE(fs::is_empty(folder.file("dir.fxt")));
}

#endif

} // namespace
