/*
 * Checks the conversion between Windows-1251 bytes and UTF-8 in both directions, and the texts
 * that describe a refused or a single character. A refusal is reported through a Utf8Problem,
 * which holds a column and a message.
 */
#include "cp1251text.h"

#include <gtest/gtest.h>

using namespace fxtconv;

TEST(Cp1251Text, EveryByteComesBackFromItsUtf8)
{
    std::string all;
    // Zero is left out, which makes 255 characters. As all bytes must come back unchanged, no two
    // may share a UTF-8 form.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string utf8;
    AppendCp1251AsUtf8(utf8, all);
    EXPECT_EQ(Utf8Length(utf8), 255);
    std::string back;
    Utf8Problem problem;
    ASSERT_TRUE(Utf8ToCp1251(utf8, back, &problem)) << problem.message;
    EXPECT_EQ(back, all);
}

TEST(Cp1251Text, CyrillicAndPunctuationMapToTheCodePage)
{
    std::string utf8;
    AppendCp1251AsUtf8(utf8, "\xC0\xFF\xA8\xB8\xB9\x88\x96");
    EXPECT_EQ(utf8, "АяЁё№€–");
}

TEST(Cp1251Text, RefusesWithTheColumnOfTheFirstBadCharacter)
{
    struct Case
    {
        std::string input;
        int column;
        std::string message;
    };
    // Columns count characters from 1, not bytes: in "Привет ñ" the bad character is at column 8,
    // though it starts at the 14th byte. A malformed sequence is named by its first byte.
    const Case cases[] = {
        {"ab\xD0", 3, "malformed UTF-8 (byte 0xD0)"},          // cut short
        {"Я\x80", 2, "malformed UTF-8 (byte 0x80)"},           // lone continuation
        {"\xC0\x80", 1, "malformed UTF-8 (byte 0xC0)"},        // overlong NUL
        {"x\xE0\x80\x80", 2, "malformed UTF-8 (byte 0xE0)"},   // overlong
        {"\xED\xA0\x80", 1, "malformed UTF-8 (byte 0xED)"},    // surrogate
        {"\xF4\x90\x80\x80", 1, "malformed UTF-8 (byte 0xF4)"}, // above U+10FFFF
        {"\xFF", 1, "malformed UTF-8 (byte 0xFF)"},
        {"Привет ñ", 8, "\"ñ\" (U+00F1) cannot be written in Windows-1251"},
        {"Ok 😀", 4, "\"😀\" (U+1F600) cannot be written in Windows-1251"},
        {"\xEF\xBB\xBFx", 1, "\"\xEF\xBB\xBF\" (U+FEFF) cannot be written in Windows-1251"},
    };
    for (const Case &c : cases) {
        std::string out;
        Utf8Problem problem;
        EXPECT_FALSE(Utf8ToCp1251(c.input, out, &problem)) << c.input;
        EXPECT_EQ(problem.column, c.column) << c.input;
        EXPECT_EQ(problem.message, c.message) << c.input;
    }
}

TEST(Cp1251Text, DescribesCharactersForMessages)
{
    EXPECT_EQ(DescribeCp1251Char('\xDC'), "\"Ь\" (U+042C)");
    EXPECT_EQ(DescribeCp1251Char('A'), "\"A\" (U+0041)");
    // Control characters are given by number alone, without the quoted character.
    EXPECT_EQ(DescribeCp1251Char('\x7F'), "U+007F");
    EXPECT_EQ(DescribeCp1251Char('\x01'), "U+0001");
}
