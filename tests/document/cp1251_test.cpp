// Upper-casing by the Windows-1251 code page, checked for every byte.

#include "cp1251.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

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
        EXPECT_EQ(static_cast<unsigned char>(quillet::UpperCp1251(static_cast<char>(b))), expected)
            << "byte " << b;
    }
}

TEST(DocumentCp1251, UpperCaseOfText)
{
    EXPECT_EQ(quillet::UpperCp1251(std::string_view("key1_\xEA\xEB\xFE\xF7\xB8")), "KEY1_\xCA\xCB\xDE\xD7\xA8");
    EXPECT_EQ(quillet::UpperCp1251(std::string_view("")), "");
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(quillet::UpperCp1251(std::string_view(withNul)), std::string("A\0B", 3));
}

TEST(DocumentCp1251, ToUtf8)
{
    EXPECT_EQ(quillet::Cp1251ToUtf8("\xCA\xEB\xFE\xF7 \xB9 1"), "Ключ № 1");
    EXPECT_EQ(quillet::Cp1251ToUtf8(""), "");
}

} // namespace
