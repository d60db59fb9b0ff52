// The code page converter under the module (Qt's on Linux, the system's in
// the Windows build): both runs of this suite must give the same answers.

#include "encoding/cp1251.h"
#include "encoding/cp1251backend.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>

using namespace quillet::encoding;

namespace {

// Windows-1251 written out, independent of any converter: 0x00-0x7F are
// ASCII, 0xC0-0xFF are А..я (U+0410..U+044F); in between, byte by byte.
// 0x98 has no character in the code page and decodes to U+0098.
constexpr std::array<char32_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

char32_t expectedCharacter(int b)
{
    if (b < 0x80)
        return static_cast<char32_t>(b);
    if (b >= 0xC0)
        return static_cast<char32_t>(0x0410 + (b - 0xC0));
    return kHigh[static_cast<size_t>(b - 0x80)];
}

TEST(DocumentCp1251Converter, EveryByteDecodesToItsCharacterAndBack)
{
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = expectedCharacter(b);
        EXPECT_EQ(uint32_t(CodePageToUnicode(static_cast<unsigned char>(b))), uint32_t(cp))
            << CodePageConverterName() << ", byte " << b;
        EXPECT_EQ(UnicodeToCodePage(cp), b) << CodePageConverterName() << ", byte " << b;
    }
}

TEST(DocumentCp1251Converter, RefusesEveryOtherCharacterWithoutBestFit)
{
    std::array<int, 0x2200> byteOf;
    byteOf.fill(-1);
    for (int b = 0; b < 256; ++b)
        byteOf[expectedCharacter(b)] = b;
    int refused = 0;
    for (char32_t cp = 0; cp < byteOf.size(); ++cp) {
        EXPECT_EQ(UnicodeToCodePage(cp), byteOf[cp]) << CodePageConverterName() << ", U+" << std::hex << uint32_t(cp);
        refused += byteOf[cp] < 0;
    }
    EXPECT_EQ(refused, 0x2200 - 256); // every code point below U+2200 that the table lacks
    // Look-alikes that a best-fit converter would write: é as e, ‐ as -, a
    // full-width Ａ as A.
    for (char32_t cp : {char32_t(0x00E9), char32_t(0x2010), char32_t(0xFF21), char32_t(0x1F600)})
        EXPECT_EQ(UnicodeToCodePage(cp), -1) << CodePageConverterName() << ", U+" << std::hex << uint32_t(cp);
}

TEST(DocumentCp1251Converter, UpperCaseOfTheCodePagesLetters)
{
    const std::pair<char32_t, char32_t> cases[] = {
        {U'я', U'Я'}, {U'ё', U'Ё'}, {U'ґ', U'Ґ'}, {U'z', U'Z'}, {U'Я', U'Я'}, {U'1', U'1'}, {U'№', U'№'},
    };
    for (auto [cp, upper] : cases)
        EXPECT_EQ(uint32_t(UnicodeUpper(cp)), uint32_t(upper)) << CodePageConverterName();
}

} // namespace
