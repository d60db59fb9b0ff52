// Upper-casing by the Windows-1251 code page, checked for every byte.

#include "encoding/cp1251.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

using namespace quillet::encoding;

namespace {

// Small letter -> capital, for every small letter whose capital the code
// page holds.
std::map<int, int> expectedCapitals()
{
    std::map<int, int> m;
    for (int c = 'a'; c <= 'z'; ++c)
        m[c] = c - 0x20;
    for (int c = 0xE0; c <= 0xFF; ++c) // а..я
        m[c] = c - 0x20;
    const std::pair<int, int> others[] = {
        {0xB8, 0xA8}, // ё Ё
        {0xA2, 0xA1}, // ў Ў
        {0xBF, 0xAF}, // ї Ї
        {0xB3, 0xB2}, // і І
        {0xBA, 0xAA}, // є Є
        {0xB4, 0xA5}, // ґ Ґ
        {0x90, 0x80}, // ђ Ђ
        {0x83, 0x81}, // ѓ Ѓ
        {0x9A, 0x8A}, // љ Љ
        {0x9C, 0x8C}, // њ Њ
        {0x9D, 0x8D}, // ќ Ќ
        {0x9E, 0x8E}, // ћ Ћ
        {0x9F, 0x8F}, // џ Џ
        {0xBC, 0xA3}, // ј Ј
        {0xBE, 0xBD}, // ѕ Ѕ
    };
    for (auto [small, capital] : others)
        m[small] = capital;
    return m;
}

TEST(DocumentCp1251, UpperCaseOfEveryByte)
{
    const auto capitals = expectedCapitals();
    for (int b = 0; b < 256; ++b) {
        auto it = capitals.find(b);
        int expected = it == capitals.end() ? b : it->second; // µ (0xB5) among the unchanged
        EXPECT_EQ(static_cast<unsigned char>(quillet::encoding::UpperCp1251(static_cast<char>(b))), expected)
            << "byte " << b;
    }
}

TEST(DocumentCp1251, UpperCaseOfText)
{
    EXPECT_EQ(quillet::encoding::UpperCp1251(std::string_view("key1_\xEA\xEB\xFE\xF7\xB8")),
              "KEY1_\xCA\xCB\xDE\xD7\xA8");
    EXPECT_EQ(quillet::encoding::UpperCp1251(std::string_view("")), "");
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(quillet::encoding::UpperCp1251(std::string_view(withNul)), std::string("A\0B", 3));
}

TEST(DocumentCp1251, NamesCompareWithoutRegardToCase)
{
    using quillet::encoding::EqualsIgnoringCaseCp1251;
    struct Case
    {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"key1_", "KEY1_", true},
        {"\xEA\xEB\xFE\xF7\xB8", "\xCA\xCB\xDE\xD7\xA8", true}, // ключё, КЛЮЧЁ
        {"", "", true},
        {"KEY", "KEY1", false},
        {"KEY1", "KEY", false},
        {"@", "`", false},       // 0x40 and 0x60 differ by the case bit only
        {"\xB5", "\xB5", true},  // µ has no capital: equal to itself alone
        {"\xB5", "M", false},
        {"\xC0", "A", false},     // Cyrillic А is not the Latin A
        {std::string_view("a\0b", 3), std::string_view("A\0B", 3), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EqualsIgnoringCaseCp1251(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(EqualsIgnoringCaseCp1251(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(DocumentCp1251, ToUtf8)
{
    EXPECT_EQ(quillet::encoding::Cp1251ToUtf8("\xCA\xEB\xFE\xF7 \xB9 1"), "Ключ № 1");
    EXPECT_EQ(quillet::encoding::Cp1251ToUtf8(""), "");
}

} // namespace

// UTF-8 to and from the code page, for the command-line tool.

TEST(Cp1251Text, EveryByteComesBackFromItsUtf8)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string utf8;
    AppendCp1251AsUtf8(utf8, all);
    // One character per byte: every byte but the first of a sequence starts with 10.
    EXPECT_EQ(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }), 255);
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
    EXPECT_EQ(DescribeCp1251Char('\x7F'), "U+007F");
    EXPECT_EQ(DescribeCp1251Char('\x01'), "U+0001");
}
