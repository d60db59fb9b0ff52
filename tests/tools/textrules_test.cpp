// The converter that lists every bad character agrees with the exact one.

#include "tools/fxtconv/textrules.h"

#include <gtest/gtest.h>

#include <random>

using namespace quillet::encoding;
using namespace quillet::fxtconv;


TEST(TextRules, ConvertingEachCharacterAgreesWithTheExactConverter)
{
    // ASCII, Cyrillic, three-byte punctuation, characters outside the code
    // page, and broken sequences, mixed at random.
    const std::vector<std::string> pieces = {"a", " ", "~n~", "Я", "ё", "Ђ", "€", "—", "№", "ñ",
                                             "😀", "\xD0", "\x80", "\xC0\x80", "\xE2\x82", "\xED\xA0\x80",
                                             std::string(1, '\0'), "\x7F", "\xC2\x98", "\xC2\xA0"};
    std::mt19937 random(3);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int i = 0, n = static_cast<int>(random() % 24); i < n; ++i)
            text += pieces[random() % (round % 2 ? pieces.size() : 9)];
        std::string exact, each;
        Utf8Problem first;
        bool good = Utf8ToCp1251(text, exact, &first);
        std::vector<Utf8Problem> problems;
        EXPECT_EQ(Utf8ToCp1251Each(text, each, problems), good) << text;
        if (good) {
            EXPECT_EQ(each, exact) << text;
            EXPECT_TRUE(problems.empty());
        } else {
            ASSERT_FALSE(problems.empty()) << text;
            EXPECT_EQ(problems[0].column, first.column) << text;
            EXPECT_EQ(problems[0].message, first.message) << text;
            // One byte per character, a space standing for each bad one.
            EXPECT_EQ(each.substr(0, static_cast<size_t>(first.column - 1)), exact) << text;
            EXPECT_EQ(each[static_cast<size_t>(first.column - 1)], ' ');
        }
    }
}
