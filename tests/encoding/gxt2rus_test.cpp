// The fixed tables, PadToLength and the two conversions, checked against the
// search over the map and the fallback list written out independently here.

#include "encoding/gxt2rus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string byteString(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s.push_back(static_cast<char>(c));
    return s;
}

// The fallback table as (from, to) pairs, capital then small letter, read
// column by column, then the characters that stand for themselves.
const std::vector<std::pair<int, char>> &expectedFallbacks()
{
    static const std::vector<std::pair<int, char>> table = [] {
        std::vector<std::pair<int, char>> t;
        const std::vector<std::pair<int, char>> capitals = {
            {0xC0, 'A'}, {0xC1, '6'}, {0xC2, 'B'}, {0xC3, 'F'}, {0xC4, 'D'},
            {0xC5, 'E'}, {0xC6, 'G'}, {0xC7, '3'}, {0xC8, 'N'}, {0xC9, 'N'},
            {0xCA, 'K'}, {0xCB, 'L'}, {0xCC, 'M'}, {0xCD, 'H'}, {0xCE, 'O'},
            {0xCF, 'Z'}, {0xD0, 'P'}, {0xD1, 'C'}, {0xD2, 'T'}, {0xD3, 'Y'},
            {0xD4, 'V'}, {0xD5, 'X'}, {0xD6, 'Q'}, {0xD7, '4'}, {0xD8, 'W'},
            {0xD9, 'W'}, {0xDA, 'J'}, {0xDB, 'S'}, {0xDE, 'U'}, {0xDF, 'R'},
        };
        for (auto [from, to] : capitals) {
            t.push_back({from, to});
            char small = (to >= 'A' && to <= 'Z') ? static_cast<char>(to - 'A' + 'a') : to;
            t.push_back({from + 0x20, small});
        }
        for (int c : {0x23, 0x40, 0x28, 0x29, 0x7B, 0x7D, 0x5B, 0x5D, 0x60, 0x5E, 0x7E,
                      0xA8, 0xB8, 0xB9, 0x7C, 0xDD, 0xFD, 0xAF, 0xBF, 0xB2, 0xB3, 0x5F})
            t.push_back({c, static_cast<char>(c)});
        return t;
    }();
    return table;
}

std::string expectedTemplate()
{
    std::string t;
    for (int c = 0x20; c <= 0x7D; ++c)
        t.push_back(static_cast<char>(c));
    t.push_back('(');
    for (int c = 0x7F; c <= 0xAF; ++c)
        t.push_back(static_cast<char>(c));
    return t;
}

char referenceFallback(char ch)
{
    for (auto [from, to] : expectedFallbacks())
        if (static_cast<char>(from) == ch)
            return to;
    return ' ';
}

char referenceGameToDisplay(const std::string &map, char ch)
{
    const std::string t = expectedTemplate();
    size_t p = t.find(ch);
    if (p == std::string::npos)
        return referenceFallback(ch);
    return map[p] == ' ' ? ch : map[p];
}

char referenceDisplayToGame(const std::string &map, char ch)
{
    size_t p = map.find(ch);
    if (p == std::string::npos)
        return referenceFallback(ch);
    return expectedTemplate()[p];
}

// The map a "SYMB=" line gives: trailing bytes up to 0x20 dropped, then cut
// or padded to 144.
std::string referenceMap(std::string line)
{
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 0x20)
        line.pop_back();
    line.resize(144, ' ');
    return line;
}

std::string shippedMapLine()
{
    // Every ASCII glyph shows itself, slot 95 is blank, and the high slots
    // hold Cyrillic letters.
    std::string line = expectedTemplate().substr(0, 94) + " ";
    line += "\xC1\xC3\xC4\xC6\xC7\xC8\xC9\xCB\xCF\xD3\xD4\xD6\xD7\xD8\xD9\xDA\xDB";
    return line;
}

// The map line of the FONTS.dtf that ships with the program, read from the
// source tree as it is.
std::string shippedFileMapLine()
{
    std::ifstream in(QUILLET_DATA_DIR "/FONTS.dtf", std::ios::binary);
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line.rfind("SYMB=", 0) == 0 ? line.substr(5) : std::string();
}

struct MapCase
{
    const char *label;
    std::string line; // what follows "SYMB="; empty with noMapLine for none
    bool noMapLine = false;
};

void PrintTo(const MapCase &c, std::ostream *os)
{
    *os << c.label;
}

std::vector<MapCase> mapCases()
{
    std::vector<MapCase> cases;
    cases.push_back({"AllSpaces", "", true});
    cases.push_back({"AsciiAndCyrillic", shippedMapLine()});
    cases.push_back({"ShippedFile", shippedFileMapLine()});
    {
        std::string line(144, ' ');
        line[9] = '\xC6';  // Ж in slot 10
        line[99] = '\xC6'; // and in slot 100
        line[0] = 'A';
        line[50] = 'A';
        cases.push_back({"CharacterInTwoSlots", line});
    }
    {
        std::string line(144, ' ');
        line[94] = '~';
        cases.push_back({"TildeInSlot95", line});
    }
    {
        std::string line(144, ' ');
        line[94] = '\xC1';
        line[8] = 'Q';
        cases.push_back({"LetterInSlot95", line});
    }
    cases.push_back({"ShortLine", std::string(100, '\xE6')});
    {
        std::string line;
        for (int i = 0; i < 150; ++i)
            line.push_back(static_cast<char>(0x21 + (i * 7) % 0xDE));
        cases.push_back({"LongLine", line});
    }
    std::mt19937 rng(2024);
    for (int n = 0; n < 4; ++n) {
        std::string line;
        int length = 60 + static_cast<int>(rng() % 120);
        while (static_cast<int>(line.size()) < length) {
            char c = static_cast<char>(1 + rng() % 255);
            if (c != '\n' && c != '\r' && c != '\x1A')
                line.push_back(c);
        }
        cases.push_back({n == 0 ? "Random0" : n == 1 ? "Random1" : n == 2 ? "Random2" : "Random3", line});
    }
    return cases;
}

class EncodingConversionTables : public ::testing::TestWithParam<MapCase>
{};

TEST_P(EncodingConversionTables, EveryByteMatchesTheSearch)
{
    const MapCase &c = GetParam();
    ASSERT_TRUE(c.noMapLine || !c.line.empty()) << "the case has no map line to load";
    GXT2Rus::LoadFontMapFromBytes(c.noMapLine ? std::string() : "SYMB=" + c.line + "\r\n");
    const std::string map = c.noMapLine ? std::string(144, ' ') : referenceMap(c.line);
    ASSERT_EQ(GXT2Rus::FontMap(), map);

    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string toDisplay = GXT2Rus::GameToDisplay(all);
    const std::string toGame = GXT2Rus::DisplayToGame(all);
    ASSERT_EQ(toDisplay.size(), 256u);
    ASSERT_EQ(toGame.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        char ch = static_cast<char>(b);
        EXPECT_EQ(toDisplay[b], referenceGameToDisplay(map, ch)) << "game code " << b;
        EXPECT_EQ(toGame[b], referenceDisplayToGame(map, ch)) << "display byte " << b;
        EXPECT_EQ(GXT2Rus::SearchGameToDisplay(ch), toDisplay[b]) << b;
        EXPECT_EQ(GXT2Rus::SearchDisplayToGame(ch), toGame[b]) << b;
    }

    std::string inPlace = all;
    GXT2Rus::GameToDisplayInPlace(inPlace.data(), inPlace.size());
    EXPECT_EQ(inPlace, toDisplay);
    inPlace = all;
    GXT2Rus::DisplayToGameInPlace(inPlace);
    EXPECT_EQ(inPlace, toGame);
}

INSTANTIATE_TEST_SUITE_P(Maps, EncodingConversionTables, ::testing::ValuesIn(mapCases()),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(EncodingFixedTables, FallbacksAreThoseOfTheTable)
{
    const auto &expected = expectedFallbacks();
    ASSERT_EQ(expected.size(), 82u);
    ASSERT_EQ(GXT2Rus::CyrillicLetters.size(), 82u);
    ASSERT_EQ(GXT2Rus::FallbackGlyphs.size(), 82u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(GXT2Rus::CyrillicLetters[i]), expected[i].first) << i;
        EXPECT_EQ(GXT2Rus::FallbackGlyphs[i], expected[i].second) << i;
    }
    for (size_t i = 0; i < GXT2Rus::CyrillicLetters.size(); ++i)
        EXPECT_EQ(GXT2Rus::CyrillicLetters.find(GXT2Rus::CyrillicLetters[i]), i)
            << "character " << i << " occurs twice";
    // Ь and ь have no fallback.
    EXPECT_EQ(GXT2Rus::CyrillicLetters.find('\xDC'), std::string_view::npos);
    EXPECT_EQ(GXT2Rus::CyrillicLetters.find('\xFC'), std::string_view::npos);
}

TEST(EncodingFixedTables, GlyphTemplateHoldsTheGameCodes)
{
    GXT2Rus::LoadFontMapFromBytes("SYMB=abc");
    const std::string &t = GXT2Rus::GlyphTemplate();
    ASSERT_EQ(t.size(), 144u);
    EXPECT_EQ(t, expectedTemplate());
    EXPECT_EQ(t[94], '(');
    EXPECT_EQ(t.find('~'), std::string::npos);
    EXPECT_EQ(t.find('('), 8u);
}

TEST(EncodingPadToLength, CutsOrPads)
{
    struct Case { std::string text; int length; std::string expected; };
    const Case cases[] = {
        {"abc", 5, "abc  "},
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"abc", 0, ""},
        {"abc", -4, ""},
        {"", 4, "    "},
        {"", 0, ""},
        {std::string("a\0b", 3), 4, std::string("a\0b ", 4)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GXT2Rus::PadToLength(c.text, c.length), c.expected)
            << '"' << c.text << "\" to " << c.length;
}

// The conversions with no map line: glyphs show their own codes and only the
// fallback list supplies letters.
TEST(EncodingConversions, AllSpacesMap)
{
    GXT2Rus::LoadFontMapFromBytes("no map line here\r\n");
    ASSERT_EQ(GXT2Rus::FontMap(), std::string(144, ' '));

    for (int c = 0x20; c <= 0xAF; ++c) {
        if (c == 0x7E)
            continue;
        std::string s(1, static_cast<char>(c));
        EXPECT_EQ(GXT2Rus::GameToDisplay(s), s) << c;
    }
    struct Case { std::string in, display, game; };
    const Case cases[] = {
        {"~", "~", "~"},
        {"\xC1\xCF\xE1\xEF", "6Z6z", "6Z6z"},                 // Б П б п
        {"\xA8\xB8\xB9\xDD\xFD\xAF\xBF\xB2\xB3",                // Ё ё № Э э Ї ї І і
         "\xA8\xB8\xB9\xDD\xFD\xAF\xBF\xB2\xB3", "\xA8\xB8\xB9\xDD\xFD\xAF\xBF\xB2\xB3"},
        {"\xDC\xFC", "  ", "  "},                               // Ь ь
        {byteString({0x01, 0x1F, 0x00}), "   ", "   "},
        {byteString({0xB0, 0xFF}), " r", " r"},
        {" ", " ", " "},
        {"Latin", "Latin", "     "},                            // Latin is lost when written
        {"#@()", "#@()", "#@()"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GXT2Rus::GameToDisplay(c.in), c.display) << c.in;
        EXPECT_EQ(GXT2Rus::DisplayToGame(c.in), c.game) << c.in;
    }
}

TEST(EncodingConversions, MapSearchRules)
{
    struct Case
    {
        const char *label;
        std::vector<std::pair<int, char>> slots; // 1-based slot, character
        std::string display;                     // converted with DisplayToGame
        std::string game;
    };
    const Case cases[] = {
        {"lower slot wins", {{10, '\xC6'}, {100, '\xC6'}}, "\xC6", byteString({0x29})},
        {"tilde kept without a slot", {{10, 'x'}}, "~", "~"},
        {"tilde in slot 95 becomes (", {{95, '~'}}, "~~", "(("},
        {"tilde in a lower slot", {{50, '~'}, {95, '~'}}, "~", byteString({0x1F + 50})},
        {"letter in slot 95 becomes (", {{95, '\xC1'}}, "\xC1", "("},
        {"high slot", {{96, '\xC1'}, {144, '\xDF'}}, "\xC1\xDF", byteString({0x7F, 0xAF})},
    };
    for (const Case &c : cases) {
        std::string line(144, ' ');
        for (auto [slot, ch] : c.slots)
            line[static_cast<size_t>(slot - 1)] = ch;
        GXT2Rus::LoadFontMapFromBytes("SYMB=" + line);
        EXPECT_EQ(GXT2Rus::DisplayToGame(c.display), c.game) << c.label;
    }
}

TEST(EncodingConversions, OpeningParenthesisReadsSlot9)
{
    std::string line(144, ' ');
    line[94] = 'R';
    GXT2Rus::LoadFontMapFromBytes("SYMB=" + line);
    EXPECT_EQ(GXT2Rus::GameToDisplay("("), "(") << "slot 9 blank keeps the code";
    line[8] = 'Q';
    GXT2Rus::LoadFontMapFromBytes("SYMB=" + line);
    EXPECT_EQ(GXT2Rus::GameToDisplay("(~"), "Q~");
}

TEST(EncodingConversions, EachLoadRebuildsTheTables)
{
    GXT2Rus::LoadFontMapFromBytes("SYMB=" + std::string(95, ' ') + "\xC1");
    EXPECT_EQ(GXT2Rus::GameToDisplay(byteString({0x7F})), "\xC1");
    EXPECT_EQ(GXT2Rus::DisplayToGame("\xC1"), byteString({0x7F}));
    GXT2Rus::LoadFontMapFromBytes("SYMB=" + std::string(96, ' ') + "\xC1");
    EXPECT_EQ(GXT2Rus::GameToDisplay(byteString({0x7F})), byteString({0x7F}));
    EXPECT_EQ(GXT2Rus::DisplayToGame("\xC1"), byteString({0x80}));
    GXT2Rus::LoadFontMapFromBytes("");
    EXPECT_EQ(GXT2Rus::DisplayToGame("\xC1"), "6");
}

TEST(EncodingConversions, InPlaceConversionsTouchOnlyTheirBytes)
{
    // Every length up to a few vectors, at every offset in a word: each
    // byte converts as the search says, and the bytes around stay.
    GXT2Rus::LoadFontMapFromBytes("SYMB=" + shippedMapLine());
    std::mt19937 rng(11);
    std::string buffer(300, '\0');
    for (char &c : buffer)
        c = static_cast<char>(rng());
    for (size_t offset = 0; offset < 8; ++offset)
        for (size_t length = 0; length <= 200; ++length)
            for (bool toDisplay : {true, false}) {
                std::string converted = buffer;
                char *at = converted.data() + offset;
                if (toDisplay)
                    GXT2Rus::GameToDisplayInPlace(at, length);
                else
                    GXT2Rus::DisplayToGameInPlace(at, length);
                std::string expected = buffer;
                for (size_t i = offset; i < offset + length; ++i)
                    expected[i] = toDisplay ? GXT2Rus::SearchGameToDisplay(buffer[i])
                                            : GXT2Rus::SearchDisplayToGame(buffer[i]);
                ASSERT_EQ(converted, expected) << "offset " << offset << ", length " << length
                                               << (toDisplay ? ", to display" : ", to game");
            }
}

// What a map cannot write, and the codes it does not write back: none for
// the shipped map; for a map without a line only the space, the fallbacks
// that are themselves game codes (#@()[]^_`{|}~ and Ё, Ї) come back.
TEST(EncodingConversions, WhatAMapCannotWriteOrWriteBack)
{
    GXT2Rus::LoadFontMapFromBytes("SYMB=" + shippedFileMapLine());
    EXPECT_EQ(GXT2Rus::CodesLostOnSave(), 0);
    EXPECT_EQ(GXT2Rus::CodesLostText("FONTS.dtf"), "");
    EXPECT_TRUE(GXT2Rus::ReadTextIsWritable());
    EXPECT_TRUE(GXT2Rus::IsWritable(' '));
    EXPECT_TRUE(GXT2Rus::IsWritable('\xB9')); // "№", its own fallback
    EXPECT_EQ(GXT2Rus::CountUnwritable("a\xAB\xBB\x85\t\x01 b"), 5u); // « » … a tab, 0x01
    const unsigned generation = GXT2Rus::MapGeneration();

    GXT2Rus::LoadFontMapFromBytes("");
    EXPECT_NE(GXT2Rus::MapGeneration(), generation);
    EXPECT_EQ(GXT2Rus::CodesLostOnSave(), 128);
    EXPECT_EQ(GXT2Rus::CodesLostText("m/FONTS.dtf"),
              "The font map \"m/FONTS.dtf\" cannot write back 128 of the 144 game codes it reads: a text read "
              "with it and saved again gets spaces or other codes there");
    EXPECT_EQ(GXT2Rus::CountUnwritable("Hello #1"), 6u); // all but the space and "#"
    EXPECT_FALSE(GXT2Rus::ReadTextIsWritable());

    // A character in two slots: the higher slot's code is written as the lower one's.
    std::string twice = shippedFileMapLine();
    twice[0x42 - 0x20] = 'A';
    GXT2Rus::LoadFontMapFromBytes("SYMB=" + twice);
    EXPECT_EQ(GXT2Rus::CodesLostOnSave(), 1);
    EXPECT_FALSE(GXT2Rus::IsWritable('B'));
    // A byte 0xC2 (В) read from a file shows its fallback "B", which this
    // map cannot write.
    EXPECT_FALSE(GXT2Rus::ReadTextIsWritable());
}

// The count of unwritable bytes, sixteen at a time where it can, is the
// byte-by-byte count, for maps that lose few stretches of the code page and
// for maps that lose bytes all over it.
TEST(EncodingConversions, CountingUnwritableBytesAgreesWithEachByte)
{
    std::mt19937 rng(11);
    std::vector<std::string> maps = {"SYMB=" + shippedFileMapLine(), ""};
    for (int m = 0; m < 6; ++m) {
        std::string line;
        for (int k = 0; k < GXT2Rus::kSlotCount; ++k)
            line.push_back(static_cast<char>(0x21 + rng() % 0xDE));
        maps.push_back("SYMB=" + line);
    }
    for (const std::string &map : maps) {
        GXT2Rus::LoadFontMapFromBytes(map);
        for (int t = 0; t < 200; ++t) {
            std::string text(rng() % 80, '\0');
            for (char &c : text)
                c = static_cast<char>(rng() % 4 ? 0x20 + rng() % 0xE0 : rng() % 256);
            size_t expected = 0;
            for (char c : text)
                expected += !GXT2Rus::IsWritable(c);
            ASSERT_EQ(GXT2Rus::CountUnwritable(text), expected) << map.size() << " " << t;
        }
    }
}

TEST(EncodingConversions, LengthNeverChanges)
{
    GXT2Rus::LoadFontMapFromBytes("SYMB=" + shippedMapLine());
    std::mt19937 rng(7);
    for (int n = 0; n < 50; ++n) {
        std::string s(rng() % 300, '\0');
        for (char &c : s)
            c = static_cast<char>(rng());
        EXPECT_EQ(GXT2Rus::GameToDisplay(s).size(), s.size());
        EXPECT_EQ(GXT2Rus::DisplayToGame(s).size(), s.size());
    }
}

} // namespace
