#include "tools/fxtconv/fxtchecker.h"

#include "encoding/gxt2rus.h"
#include "files/textfile.h"

#include "tests/tools/printers.h"

#include <gtest/gtest.h>

using namespace quillet::fxtconv;

using Findings = std::vector<Finding>;

namespace fxtconv {
inline void PrintTo(const Finding &f, std::ostream *os)
{
    *os << (f.note ? "note " : "") << FormatLineMessage("", f.where);
}
} // namespace fxtconv

namespace {

// Glyph codes 0x20..0x7D show themselves, except where a test puts another
// character; slots 95 on follow from tail.
std::string asciiMap(std::string_view tail, char replace = 0, char with = 0)
{
    std::string line = "SYMB=";
    for (int c = 0x20; c <= 0x7D; ++c)
        line.push_back(static_cast<char>(c) == replace ? with : static_cast<char>(c));
    return line + std::string(tail) + "\r\n";
}

class FxtChecker : public testing::Test
{
protected:
    void TearDown() override { GXT2Rus::LoadFontMapFromBytes(""); }
    static void useShippedMap() { GXT2Rus::LoadFontMapFromBytes(quillet::files::ReadFileOrThrow(SHIPPED_FONT_MAP)); }
};

} // namespace

TEST_F(FxtChecker, ACleanFileHasNoFindings)
{
    useShippedMap();
    EXPECT_EQ(CheckFxt("# c\r\nKEY1 Hello ~n~ ~k~~PED_JUMPING~ ~<~\r\nKEY2 \x7F\x80\r\nNAMELESS\r\n"),
              Findings{});
}

TEST_F(FxtChecker, ReportsEveryRefusedNameAndGoesOn)
{
    useShippedMap();
    EXPECT_EQ(CheckFxt("KEY1 a\r\n\r\nkey1 b\r\nA=B c\r\nKey1 d\r\nX y\r\nx z\n"),
              (Findings{
                  {{3, 1, "A key with the name of \"key1\" already exists (line 1)"}},
                  {{4, 2, "Key may not contain equals sign (\"=\")"}},
                  {{5, 1, "A key with the name of \"Key1\" already exists (line 1)"}},
                  {{7, 1, "A key with the name of \"x\" already exists (line 6)"}},
              }));
}

TEST_F(FxtChecker, ReportsUnknownTokensAndOpenTildes)
{
    useShippedMap();
    EXPECT_EQ(CheckFxt("T ~n~ ~q~ ~k~~GO_LEFT~ ~k~~NOPE~ ~k~~OPEN\nU a~b\nV ~~\n  W x~k~\n"),
              (Findings{
                  {{1, 7, "unknown token \"~q~\""}},
                  {{1, 24, "unknown token \"~k~~NOPE~\""}},
                  {{1, 34, "\"~\" is not closed"}},
                  {{2, 4, "\"~\" is not closed"}},
                  {{3, 3, "unknown token \"~~\""}},
                  {{4, 6, "unknown token \"~k~\""}},
              }));
}

TEST_F(FxtChecker, ReportsCharactersTheMapCannotWriteAndChangedRoundTrips)
{
    // "x" shows itself (its own slot is a space) but its first slot in the
    // map is 95, whose code "(" reads back through slot 9; code 0x7F shows
    // itself and is in no slot.
    GXT2Rus::LoadFontMapFromBytes(asciiMap("x", 'x', ' '));
    // Every character is reported where it stands.
    EXPECT_EQ(CheckFxt("A \x7Fok\x7F\r\nB boxx\r\n"),
              (Findings{
                  {{1, 3, "U+007F is not in the font map and is written as a space"}},
                  {{1, 6, "U+007F is not in the font map and is written as a space"}},
                  {{2, 5, "the text changes when written and read back: \"x\" (U+0078) reads "
                          "back as \"(\" (U+0028)"}},
                  {{2, 6, "the text changes when written and read back: \"x\" (U+0078) reads "
                          "back as \"(\" (U+0028)"}},
              }));
}

TEST_F(FxtChecker, TextFilesAreCheckedAsEncodeReadsThem)
{
    // Code 0x23 shows "Ж", so "#" is in no slot; 0x7F shows "Б".
    GXT2Rus::LoadFontMapFromBytes(asciiMap(" \xC1", '#', '\xC6'));
    EXPECT_EQ(CheckText("\xEF\xBB\xBFK Ж#Б Ьд\n# ñ in a comment\n  L ñ ñ\nK again ~x\nM \xD0\n"
                        "#\\N a\\x7F\\x00Ь \\q\n"),
              (Findings{
                  {{1, 4, "the text changes when written and read back: \"#\" (U+0023) reads "
                          "back as \"Ж\" (U+0416)"}},
                  {{1, 7, "\"Ь\" (U+042C) is not in the font map and is written as a space"}},
                  {{1, 8, "\"д\" (U+0434) is not in the font map and is written as the "
                          "fallback \"d\" (U+0064)"}},
                  {{3, 5, "\"ñ\" (U+00F1) cannot be written in Windows-1251"}},
                  {{3, 7, "\"ñ\" (U+00F1) cannot be written in Windows-1251"}},
                  {{4, 1, "A key with the name of \"K\" already exists (line 1)"}},
                  {{4, 9, "\"~\" is not closed"}},
                  {{5, 3, "malformed UTF-8 (byte 0xD0)"}},
                  {{6, 16, "unknown escape in an escaped row; a backslash is written \"\\\\\" there"}},
              }));
    // Columns of an escaped row point at the escape that stands for the character.
    EXPECT_EQ(CheckText("#\\N a\\x7F\\x00Ь\n"),
              (Findings{
                  {{1, 6, "U+007F is not in the font map and is written as a space"}},
                  {{1, 10, "U+0000 is not in the font map and is written as a space"}},
                  {{1, 14, "\"Ь\" (U+042C) is not in the font map and is written as a space"}},
              }));
}

TEST_F(FxtChecker, LookAlikeLettersAreNotesNotFaults)
{
    // The shipped map writes "Р", "а", "о" and "т"'s neighbours with Latin
    // glyphs that look the same; a map without "Б" writes it as "6".
    useShippedMap();
    Findings russian = CheckText("K Работа сделана\n");
    ASSERT_FALSE(russian.empty());
    for (const Finding &f : russian)
        EXPECT_TRUE(f.note) << f.where.message;
    EXPECT_EQ(russian.front(), (Finding{{1, 3, "\"Р\" (U+0420) is not in the font map and is "
                                               "written as the fallback \"P\" (U+0050)"}, true}));
    GXT2Rus::LoadFontMapFromBytes(asciiMap(""));
    EXPECT_EQ(CheckText("K Бо\n"),
              (Findings{
                  {{1, 3, "\"Б\" (U+0411) is not in the font map and is written as the fallback "
                          "\"6\" (U+0036)"}, false},
                  {{1, 4, "\"о\" (U+043E) is not in the font map and is written as the fallback "
                          "\"o\" (U+006F)"}, true},
              }));
}
