/*
 * Checks how FXT bytes are split into lines and how a line becomes an entry, then holds both
 * against the full reader. The helper lines() collects what ForEachFxtLine reports, while
 * rowsByLineRules chains ForEachFxtLine, ParseFxtLine and GameToDisplay into rows. Table-driven
 * cases pin the exact numbers, columns and offsets, and a seeded random test compares the chained
 * rows with those ReadFxtBytes puts in a DocumentTable. That last test needs the font map loaded
 * first, as the text conversion depends on it.
 */
#include "document/fxtlines.h"

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using quillet::document::FxtEntry;

namespace {

std::vector<std::pair<int, std::string>> lines(std::string_view bytes)
{
    std::vector<std::pair<int, std::string>> out;
    quillet::document::ForEachFxtLine(bytes, [&](int n, std::string_view l) { out.emplace_back(n, std::string(l)); });
    return out;
}

// The rows the line rules give, built as the editor's reader builds them.
std::vector<quillet::document::Row> rowsByLineRules(std::string_view bytes)
{
    std::vector<quillet::document::Row> rows;
    quillet::document::ForEachFxtLine(bytes, [&](int, std::string_view raw) {
        quillet::document::FxtEntry e = quillet::document::ParseFxtLine(raw);
        // Only the text is converted for display; the name keeps its bytes as parsed.
        if (e.isEntry)
            rows.push_back({std::string(e.name), GXT2Rus::GameToDisplay(e.text)});
    });
    return rows;
}

} // namespace

TEST(FxtLines, EveryLineEndCountsOneLine)
{
    using L = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(lines("a\r\nb\rc\nd"), (L{{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}));
    EXPECT_EQ(lines("a\n\n\r\r\nb\r\n"), (L{{1, "a"}, {2, ""}, {3, ""}, {4, ""}, {5, "b"}}));
    // The explicit length 7 carries the NUL into the view; a plain literal would end there and
    // leave the stop untested.
    EXPECT_EQ(lines(std::string_view("a\nb\0c\nd", 7)), (L{{1, "a"}, {2, "b"}}));
    EXPECT_TRUE(lines("").empty());
}

// Where a NUL ends the text: its line as ForEachPhysicalLine numbers them,
// its column, and the bytes after it.
TEST(FxtLines, ANulStopIsFoundWithItsLineColumnAndTheBytesAfterIt)
{
    using std::string_literals::operator""s;
    // Line and column count from 1, and the NUL itself is not in after: in the third case "\r\nC
    // 3\r\n" leaves 7.
    struct Case { std::string bytes; int line, column; size_t after; };
    const Case cases[] = {
        {"\0"s, 1, 1, 0},
        {"A 1\0"s, 1, 4, 0},
        {"A 1\r\nB 2\0\r\nC 3\r\n"s, 2, 4, 7},
        {"A 1\r\n\0B"s, 2, 1, 1},
        {"A\rB\nC\0\0"s, 3, 2, 1},
        {"A\r\0"s, 2, 1, 0},
        {"A\n\r\0xyz"s, 3, 1, 3},
    };
    for (const Case &c : cases) {
        const std::optional<quillet::document::NulStop> stop = quillet::document::FindNulStop(c.bytes);
        ASSERT_TRUE(stop) << c.bytes;
        EXPECT_EQ(stop->line, c.line) << c.bytes;
        EXPECT_EQ(stop->column, c.column) << c.bytes;
        EXPECT_EQ(stop->bytesAfter, c.after) << c.bytes;
    }
    EXPECT_FALSE(quillet::document::FindNulStop("A 1\r\nB 2\r\n"));
    EXPECT_FALSE(quillet::document::FindNulStop(""));
}

TEST(FxtLines, EntriesFollowTheReaderRules)
{
    struct Case
    {
        std::string line;
        bool isEntry;
        std::string name, text;
        // Counted from the start of the raw line, leading blanks included: three spaces, "KEY1"
        // and one separating space give 8. Further spaces belong to the text.
        size_t textOffset;
    };
    const Case cases[] = {
        {"KEY1 Hello", true, "KEY1", "Hello", 5},
        {"   KEY1 Hello   ", true, "KEY1", "Hello", 8},
        {"KEY1   Hello", true, "KEY1", "  Hello", 5},
        {"KEY1", true, "", "KEY1", 0},
        {"KEY1\tHello", true, "", "KEY1\tHello", 0},
        {"\x01\tKEY1 a\x7F", true, "KEY1", "a\x7F", 7},
        {"/ note", true, "/", "note", 2},
        {"; note", false, "", "", 0},
        {"# note", false, "", "", 0},
        {"  // note", false, "", "", 0},
        {" \t ", false, "", "", 0},
        {"", false, "", "", 0},
    };
    for (const Case &c : cases) {
        quillet::document::FxtEntry e = quillet::document::ParseFxtLine(c.line);
        EXPECT_EQ(e.isEntry, c.isEntry) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.text, c.text) << c.line;
        if (c.isEntry) {
            EXPECT_EQ(e.textOffset, c.textOffset) << c.line;
        }
    }
}

// Tools walk the lines themselves for line numbers; they must see the
// same rows as the editor's reader on every input.
TEST(FxtLines, AgreeWithTheEditorsReaderOnRandomFiles)
{
    GXT2Rus::LoadFontMapFromBytes(quillet::files::ReadFileOrThrow(SHIPPED_FONT_MAP));
    // Space and \n are listed twice to be drawn twice as often, so more rounds form names, texts
    // and several lines.
    const char alphabet[] = {' ', ' ', '\t', '\r', '\n', '\n', '#', ';', '/', 'a', 'b', 'c',
                             '\x01', '\x7F', '\xC0', '\xFF', '\0', '~'};
    std::mt19937 random(9);
    int compared = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        size_t size = random() % 60;
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(alphabet[random() % sizeof alphabet]);
        // A fresh table each round, so names from an earlier round cannot count as repeats.
        quillet::document::DocumentTable table;
        try {
            quillet::document::ReadFxtBytes(bytes, table);
        } catch (const std::exception &) {
            continue; // a repeated name: the reader stops, compared elsewhere
        }
        ++compared;
        ASSERT_EQ(rowsByLineRules(bytes), table.copyRows()) << testing::PrintToString(bytes);
    }
    // Skipped rounds compare nothing, so this keeps the test from passing when the reader throws
    // on nearly every input.
    EXPECT_GT(compared, 1000);
}
