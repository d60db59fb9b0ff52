#include "tools/fxtconv/fxtconverter.h"
#include "tools/fxtconv/fxtrows.h"

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"

#include "tests/tools/printers.h"
#include "tests/tools/shippedmap.h"

#include <gtest/gtest.h>

#include <random>

using namespace quillet::fxtconv;


namespace {

class FxtConverter : public ShippedMapTest
{
protected:

    static std::string roundTrip(std::string_view fxt)
    {
        DecodeResult decoded = DecodeFxt(fxt);
        EXPECT_TRUE(decoded.errors.empty());
        EncodeResult encoded = EncodeText(decoded.text);
        EXPECT_TRUE(encoded.errors.empty()) << encoded.errors.front().message;
        return encoded.fxt;
    }
};

} // namespace

TEST_F(FxtConverter, DecodeWritesOneUtf8LinePerRow)
{
    DecodeResult r = DecodeFxt("# comment\r\nKEY1 Hello\r\n\r\nkey2   two\rNAMELESS\n"
                               "RU \xC0\xC1\xC2\n");
    EXPECT_TRUE(r.errors.empty());
    // Game codes 0xC0.. are not glyph codes: they read as their fallbacks.
    EXPECT_EQ(r.text, "KEY1 Hello\nkey2   two\nNAMELESS\nRU A6B\n");
}

TEST_F(FxtConverter, DecodeShowsTheMappedLetters)
{
    // Slots 96 and 97 of the shipped map show "Б" and "Г" for codes 0x7F, 0x80.
    EXPECT_EQ(DecodeFxt("K \x7F\x80\n").text, "K БГ\n");
}

TEST_F(FxtConverter, RoundTripsReproduceTheEditorsSave)
{
    const std::string inputs[] = {
        "",
        "# only\r\n; comments\r\n// here\r\n",
        "KEY1 Hello\r\n   KEY2 Hello   \r\nKEY3   three spaces\r\n",
        "key1 lower\r\n\xEA\xEB\xFE\xF7 cyrillic name\r\nNAMELESS\r\n/ slash\r\n",
        "A ~n~~k~~PED_JUMPING~\rB \x7F\x80\x90\xA0\xAF\nC ()[]{}#@\n",
        "CRLESS last line",
        "N text\0after NUL\r\nX y\r\n",
    };
    for (const std::string &fxt : inputs)
        EXPECT_EQ(roundTrip(fxt), editorSave(fxt)) << testing::PrintToString(fxt);
}

TEST_F(FxtConverter, RoundTripsOfRandomFilesAndMapsReproduceTheEditorsSave)
{
    // Every byte value in texts, names and map slots (NUL included, which a
    // slot may hold); texts that end in white space, nameless texts with
    // spaces, backslashes and "#\\" as the map shows them.
    std::mt19937 random(1);
    auto randomByte = [&] { return static_cast<char>(random() % 256); };
    for (int round = 0; round < 300; ++round) {
        if (round % 3 == 0) {
            std::string map = "SYMB=";
            for (int i = 0; i < 144; ++i) {
                char c = randomByte();
                map.push_back(c == '\r' || c == '\n' || c == '\x1A' ? '#' : c);
            }
            GXT2Rus::LoadFontMapFromBytes(map + "\r\n");
        } else {
            SetUp();
        }
        std::string fxt;
        for (int row = 0; row < 30; ++row) {
            if (row % 4 != 0)
                fxt += "N" + std::to_string(round) + "_" + std::to_string(row) + " ";
            for (int i = 0, n = 1 + static_cast<int>(random() % 12); i < n; ++i) {
                char c = randomByte();
                fxt.push_back(c == '\r' || c == '\n' || c == '\0' || (row % 4 == 0 && c == ' ') ? 'x' : c);
            }
            fxt += row % 2 ? "z\r\n" : "\r\n";
        }
        ASSERT_EQ(roundTrip(fxt), editorSave(fxt)) << testing::PrintToString(fxt);
    }
}

TEST_F(FxtConverter, RowsThePlainLineCannotCarryAreEscaped)
{
    // 0xB0 is neither a glyph code nor a fallback: it reads as a space; a
    // tab reads as a space too.
    struct Case
    {
        std::string fxt, text;
    };
    const Case cases[] = {
        {"FINE text ~n~\n", "FINE text ~n~\n"},
        {"END Hello\xB0\xB0\n", "#\\END Hello\\x20\\x20\n"},
        {"IN\xB0SIDE\n", "#\\ IN SIDE\n"},
        {"\xB0LEAD\n", "#\\  LEAD\n"},
        {"\x01TAB\tBED\n", "#\\ TAB BED\n"},
        {"K a\\b\n", "K a\\b\n"},                // a backslash stays plain in a plain row
        {"K a\\b\xB0\n", "#\\K a\\\\b\\x20\n"},   // and is doubled in an escaped one
        {"NAMELESS\\\n", "NAMELESS\\\n"},
    };
    for (const Case &c : cases) {
        DecodeResult r = DecodeFxt(c.fxt);
        ASSERT_TRUE(r.errors.empty()) << c.fxt;
        EXPECT_EQ(r.text, c.text) << c.fxt;
        EXPECT_EQ(roundTrip(c.fxt), editorSave(c.fxt)) << c.fxt;
    }
}

TEST_F(FxtConverter, AMapSlotHoldingNulIsEscapedAndKeepsEveryRow)
{
    // The shipped map with slot 2 ("!") set to 0x00.
    std::string map = quillet::files::ReadFileOrThrow(SHIPPED_FONT_MAP);
    map[5 + 1] = '\0';
    GXT2Rus::LoadFontMapFromBytes(map);
    const std::string fxt = "K1 a!b\r\nK2 c\r\n";
    DecodeResult r = DecodeFxt(fxt);
    ASSERT_TRUE(r.errors.empty());
    EXPECT_EQ(r.text, "#\\K1 a\\x00b\nK2 c\n");
    EncodeResult back = EncodeText(r.text);
    ASSERT_TRUE(back.errors.empty()) << back.errors.front().message;
    EXPECT_EQ(back.fxt, editorSave(fxt));
    EXPECT_NE(back.fxt.find("K1 a!b\r\nK2 c\r\n"), std::string::npos);
}

// In an escaped row every control character is written "\xHH", 0x7F
// included; the bytes just outside stay plain.
TEST_F(FxtConverter, EscapedRowsWriteControlCharactersUpToTheirEdges)
{
    const std::string shipped = quillet::files::ReadFileOrThrow(SHIPPED_FONT_MAP);
    const struct { char slot; std::string written; } cases[] = {
        {'\x01', "\\x01"}, {'\x1F', "\\x1F"}, {'\x7F', "\\x7F"}, {'~', "~"}, {'\x80', "\xD0\x82"}, // Ђ
    };
    for (const auto &c : cases) {
        std::string map = shipped;
        map[5 + 1] = c.slot; // the slot of "!"
        GXT2Rus::LoadFontMapFromBytes(map);
        // 0xB0 reads as a space at the end: the row must be escaped.
        const std::string fxt = "K1 a!b\xB0\r\n";
        DecodeResult r = DecodeFxt(fxt);
        ASSERT_TRUE(r.errors.empty());
        EXPECT_EQ(r.text, "#\\K1 a" + c.written + "b\\x20\n") << int(c.slot);
        EXPECT_EQ(EncodeText(r.text).fxt, editorSave(fxt)) << int(c.slot);
    }
}

TEST_F(FxtConverter, DecodeWithCyrillicWritesRussianWordsInCyrillic)
{
    // The shipped map shows the codes of "P", "a", "o" as Latin letters;
    // 0x7F..0x81 show "Б", "Г", "Д".
    DecodeOptions cyrillic;
    cyrillic.cyrillic = true;
    const std::string fxt = "K Pa\x7Fo ~n~ Hello PaoB\x80, Ok-\x81" "a\r\n";
    EXPECT_EQ(DecodeFxt(fxt).text, "K PaБo ~n~ Hello PaoBГ, Ok-Дa\n");
    DecodeResult r = DecodeFxt(fxt, cyrillic);
    EXPECT_EQ(r.text, "K РаБо ~n~ Hello РаоВГ, Ok-Да\n");
    EXPECT_EQ(EncodeText(r.text).fxt, editorSave(fxt));
}

TEST_F(FxtConverter, DecodeRefusesWhatTheEditorRefusesWithLinesAndColumns)
{
    DecodeResult r = DecodeFxt("KEY1 a\r\n# c\r\n  key1 b\r\nA=B c\r\nOK d\r\nKey1 e\r\n");
    EXPECT_EQ(r.errors, (std::vector<LineMessage>{
                            {3, 3, "A key with the name of \"key1\" already exists (line 1)"},
                            {4, 2, "Key may not contain equals sign (\"=\")"},
                            {6, 1, "A key with the name of \"Key1\" already exists (line 1)"},
                        }));
    EXPECT_TRUE(r.text.empty());
    // Names compare without regard to Cyrillic case too.
    EXPECT_EQ(DecodeFxt("\xEA\xEB\xFE\xF7 a\n\xCA\xCB\xDE\xD7 b\n").errors.size(), 1u);
}

TEST_F(FxtConverter, DuplicatesAreFoundAmongManyNames)
{
    // Enough names for the name index to grow several times: every name is
    // still found after it moved.
    std::string fxt;
    for (int i = 0; i < 5000; ++i)
        fxt += "N" + std::to_string(i) + " t\r\n";
    EXPECT_TRUE(DecodeFxt(fxt).errors.empty());
    fxt += "n0 again\r\nn4999 again\r\nn2500 again\r\n";
    EXPECT_EQ(DecodeFxt(fxt).errors, (std::vector<LineMessage>{
                                         {5001, 1, "A key with the name of \"n0\" already exists (line 1)"},
                                         {5002, 1, "A key with the name of \"n4999\" already exists (line 5000)"},
                                         {5003, 1, "A key with the name of \"n2500\" already exists (line 2501)"},
                                     }));
    // Met one at a time without room made first, as the other commands
    // meet them: the index grows under the names.
    NameRules names;
    for (int i = 0; i < 5000; ++i)
        ASSERT_FALSE(names.check(i + 1, "N" + std::to_string(i), 1)) << i;
    EXPECT_EQ(names.find("n4321"), std::optional<size_t>(4321));
    EXPECT_EQ(names.check(5001, "n17", 1)->message, "A key with the name of \"n17\" already exists (line 18)");
    EXPECT_FALSE(names.find("n5000"));
}

TEST_F(FxtConverter, DecodeInPiecesGivesEveryRowAsAloneWhereverTheLineEndsFall)
{
    // Some 2.5 MiB of rows with every kind of line end, escaped rows and
    // comments, so that pieces end next to each kind: each row decodes as
    // it does on its own, and the text ends at a NUL as the editor's does.
    std::mt19937 rng(5);
    const char *ends[] = {"\r\n", "\n", "\r"};
    std::string fxt, expected;
    for (int i = 0; fxt.size() < (size_t(5) << 19); ++i) {
        std::string line = "K" + std::to_string(i) + " ";
        const int length = 1 + static_cast<int>(rng() % 90);
        for (int k = 0; k < length; ++k)
            line.push_back(static_cast<char>(0x20 + rng() % 0x90));
        if (i % 97 == 0)
            line += "   "; // trailing spaces are stripped
        if (i % 89 == 0)
            line = "#" + line; // a comment
        const std::string end = ends[rng() % 3];
        fxt += line + end;
        DecodeResult alone = DecodeFxt(line + end);
        ASSERT_TRUE(alone.errors.empty());
        expected += alone.text;
    }
    const std::string tail = "AFTER nul\r\n";
    DecodeResult whole = DecodeFxt(fxt + std::string(1, '\0') + tail);
    ASSERT_TRUE(whole.errors.empty());
    EXPECT_EQ(whole.text, expected);

    FxtDecoding decoding(fxt);
    size_t pieces = 0;
    std::string joined;
    for (std::string_view piece = decoding.next(); !piece.empty(); piece = decoding.next(), ++pieces) {
        EXPECT_EQ(piece.back(), '\n'); // whole rows
        joined += piece;
    }
    EXPECT_GE(pieces, 2u);
    EXPECT_EQ(joined, expected);

    // A refused name anywhere: its error, and no piece at all.
    FxtDecoding refused(fxt + "k5 again\r\n");
    ASSERT_EQ(refused.errors().size(), 1u);
    EXPECT_EQ(refused.errors()[0].message, "A key with the name of \"k5\" already exists (line 6)");
    EXPECT_TRUE(refused.next().empty());
}

TEST_F(FxtConverter, EncodeWritesWhatTheEditorsSaveWrites)
{
    EncodeResult r = EncodeText("\xEF\xBB\xBF# comment 😀 ignored\nkey1 Привет, мир\n"
                                "ключ   три пробела\r\nNAMELESS\n  \t\nK2 ~n~\r");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().message;
    quillet::document::DocumentTable table;
    table.appendRow("key1", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
    table.appendRow("\xEA\xEB\xFE\xF7", "  \xF2\xF0\xE8 \xEF\xF0\xEE\xE1\xE5\xEB\xE0");
    table.appendRow("", "NAMELESS");
    table.appendRow("K2", "~n~");
    EXPECT_EQ(r.fxt, quillet::document::FxtFileBytes(table));
    EXPECT_NE(r.fxt.find("\r\nKEY1 "), std::string::npos);
    EXPECT_EQ(r.fxt.find("NAMELESS"), std::string::npos);
}

TEST_F(FxtConverter, EncodeInPiecesWritesTheSaveOfTheRowsReadWhereverTheLineEndsFall)
{
    // Some 2.5 MiB of text with every kind of line end, Cyrillic letters,
    // escaped rows, names without a text, texts without a name, comments
    // and blank lines, so that pieces end next to each kind: the pieces are
    // whole lines of the file the editor's Save writes for the rows read.
    std::mt19937 rng(7);
    const char *ends[] = {"\r\n", "\n", "\r"};
    const char *words[] = {"go", "Привет", "~n~", "мир,", "$100", "ЖЁЛТЫЙ"};
    std::string text;
    for (int i = 0; text.size() < (size_t(5) << 19); ++i) {
        std::string line = (i % 97 == 0 ? "#\\K" : "K") + std::to_string(i);
        if (i % 89 == 0)
            line = "Текст" + std::to_string(i); // a text alone
        else if (i % 83 != 0) { // else a name without a text
            const int count = 1 + static_cast<int>(rng() % 8);
            for (int k = 0; k < count; ++k)
                line += std::string(" ") + words[rng() % 6];
        }
        if (i % 97 == 0)
            line += "\\x01 \\x20"; // a control character and a space at the end
        if (i % 79 == 0)
            text += "# comment\n  \r\n";
        text += line + ends[rng() % 3];
    }
    TextRows read = ReadTextRows(text);
    ASSERT_TRUE(read.errors.empty()) << read.errors.front().message;
    quillet::document::DocumentTable table;
    for (const TextRows::Row &row : read.rows)
        table.appendRow(row.name(read.bytes), row.text(read.bytes));
    const std::string expected = quillet::document::FxtFileBytes(table);
    ASSERT_NE(expected.find("  \r\nK98 "), std::string::npos); // the escaped row K97 keeps its spaces

    TextEncoding encoding(text);
    ASSERT_TRUE(encoding.errors().empty()) << encoding.errors().front().message;
    size_t pieces = 0;
    std::string joined;
    for (std::string_view piece = encoding.next(); !piece.empty(); piece = encoding.next(), ++pieces) {
        EXPECT_TRUE(piece.ends_with("\r\n")); // whole lines
        joined += piece;
    }
    EXPECT_GE(pieces, 2u);
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(EncodeText(text).fxt, expected);

    // A refused name at the very end: its error, and no piece at all.
    TextEncoding refused(text + "k5 again\n");
    ASSERT_EQ(refused.errors().size(), 1u);
    EXPECT_EQ(refused.errors()[0].message, "A key with the name of \"k5\" already exists (line 8)");
    EXPECT_TRUE(refused.next().empty());
}

TEST_F(FxtConverter, EncodeListsEveryBadCharacterAndNameAndWritesNothing)
{
    EncodeResult r = EncodeText("A ok\n"
                                "B fine ñ and ñ\n"
                                "  C \xD0 cut \xD0\n"
                                "a again\n"
                                "X=Y z\n"
                                "D 😀\n"
                                "Ж\xC3\x28\n"
                                "E a"
                                + std::string(1, '\0') + "b\n"
                                "#\\F \\q \\x4\n"
                                "#\\G\n"
                                "#\\A \\x41\n");
    EXPECT_EQ(r.errors, (std::vector<LineMessage>{
                            {2, 8, "\"ñ\" (U+00F1) cannot be written in Windows-1251"},
                            {2, 14, "\"ñ\" (U+00F1) cannot be written in Windows-1251"},
                            {3, 5, "malformed UTF-8 (byte 0xD0)"},
                            {3, 11, "malformed UTF-8 (byte 0xD0)"},
                            {4, 1, "A key with the name of \"a\" already exists (line 1)"},
                            {5, 2, "Key may not contain equals sign (\"=\")"},
                            {6, 3, "\"😀\" (U+1F600) cannot be written in Windows-1251"},
                            {7, 2, "malformed UTF-8 (byte 0xC3)"},
                            {8, 4, "U+0000 cannot stand in a line; an escaped row writes it \"\\x00\""},
                            {9, 5, "unknown escape in an escaped row; a backslash is written \"\\\\\" there"},
                            {9, 8, "\"\\x\" needs two hexadecimal digits"},
                            {10, 1, "an escaped row needs a space after its name (\"#\\ text\" for a "
                                    "row without one)"},
                            {11, 3, "A key with the name of \"A\" already exists (line 1)"},
                        }));
    EXPECT_TRUE(r.fxt.empty());
}

// An escaped row can spell a line that the editor would read as another
// row, a comment or two lines; encode refuses it rather than write a file
// that opens as something else.
TEST_F(FxtConverter, EncodeRefusesEscapedRowsWhoseLineReadsOtherwise)
{
    const std::string blank = "a name cannot begin with a space or a control character: the editor "
                              "drops it from the line";
    const std::string comment = "a name cannot begin with \"#\", \";\" or \"//\": the editor skips the "
                                "line as a comment";
    const std::string space = "a name cannot hold a space: the editor ends the name at it";
    const std::string lineBreak = "a name cannot hold a line break: the editor ends the line at it";
    const std::string nul = "a name cannot hold U+0000: the editor ends the file at it";
    const struct
    {
        const char *line;
        int column;
        const std::string &message;
    } cases[] = {
        {"#\\\\x04K a", 3, blank},      // read as "K": a duplicate of line 1
        {"#\\\x04K a", 3, blank},       // the same with the byte itself
        {"#\\\\x20K a", 3, blank},
        {"#\\#K a", 3, comment},
        {"#\\;K a", 3, comment},
        {"#\\//K a", 3, comment},
        {"#\\A\\x20B c", 4, space},     // read as name "A", text "B c"
        {"#\\A\\x0AB c", 4, lineBreak}, // read as two rows
        {"#\\AB\\x0D c", 5, lineBreak},
        {"#\\A\\x00B c", 4, nul},       // the rest of the file lost
    };
    for (const auto &c : cases) {
        EncodeResult r = EncodeText(std::string("K first\n") + c.line + "\nLAST row\n");
        EXPECT_EQ(r.errors, (std::vector<LineMessage>{{2, c.column, c.message}})) << c.line;
        EXPECT_TRUE(r.fxt.empty()) << c.line;
    }

    // Control characters past a name's first byte, a text starting in one,
    // and a row the Save does not write stay allowed.
    EncodeResult r = EncodeText("#\\A\\x01B a\n#\\C\\x04 \\x04b\n#\\ a\\x0Ab\n");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().message;
    quillet::document::DocumentTable table;
    table.appendRow("A\x01" "B", "a");
    table.appendRow("C\x04", "\x04" "b");
    EXPECT_EQ(r.fxt, quillet::document::FxtFileBytes(table));
    EXPECT_EQ(EncodeText(DecodeFxt(r.fxt).text).fxt, r.fxt);
}

TEST_F(FxtConverter, EscapedRowsReadAsTheRowsTheyStandFor)
{
    EncodeResult r = EncodeText("#\\K1 a\\x00b\\x20\n"
                                "  #\\K2 \\\\ \\x5c\\x41  \n"
                                "#\\ nameless text\n"
                                "# a comment\n");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().message;
    quillet::document::DocumentTable table;
    table.appendRow("K1", std::string("a\0b ", 4));
    table.appendRow("K2", "\\ \\A");
    table.appendRow("", "nameless text");
    EXPECT_EQ(r.fxt, quillet::document::FxtFileBytes(table));
}
