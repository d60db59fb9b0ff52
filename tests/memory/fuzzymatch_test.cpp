// The fuzzy measure on a table of pairs with known percentages (tokens as
// whole units, punctuation as units of its own, spaces only between), and
// the runs of a suggestion's source that differ from the current source.

#include "encoding/cp1251.h"
#include "memory/fuzzymatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillet::memory;

namespace {

std::string cp(const char *utf8)
{
    std::string out;
    EXPECT_TRUE(quillet::encoding::Utf8ToCp1251(utf8, out, nullptr)) << utf8;
    return out;
}

TEST(FuzzyMatch, PercentagesOfKnownPairs)
{
    struct Pair
    {
        const char *a;
        const char *b;
        int percent;
    };
    const std::vector<Pair> pairs = {
        {"Get in the car", "Get in the car", 100},
        {"", "", 100},
        {"Get in the car", "Get in the red car", 80},   // 1 of 5 inserted
        {"Get in the car.", "Get in the car!", 80},     // punctuation is a unit
        {"Go home", "Go away", 50},
        {"Go home", "Home go", 0},                       // case counts, both replaced
        {"a b c d", "e f g h", 0},
        {"", "x", 0},
        {"Hello  world", "Hello world", 99},            // only spaces differ
        {"~r~Hello", "~g~Hello", 50},                   // a token is one unit
        {"Press ~k~~PED_JUMPING~ now", "Press ~k~~PED_FIREWEAPON~ now", 66},
        {"Press ~k~~PED_JUMPING~ now", "Press ~k~~PED_JUMPING~", 66},
        {"Найди машину", "Найди машину и уезжай", 50},
        {"Стой!", "Стой.", 50},
        {"You have 5 minutes", "You have 10 minutes", 75},
        {"one two three four five six seven eight nine ten", "one two three four five six seven eight nine", 90},
    };
    for (const Pair &p : pairs) {
        const std::string a = cp(p.a), b = cp(p.b);
        EXPECT_EQ(MatchPercent(a, b), p.percent) << p.a << " | " << p.b;
        EXPECT_EQ(MatchPercent(b, a), p.percent) << "symmetric: " << p.a << " | " << p.b;
    }
}

TEST(FuzzyMatch, UnitsAreWordsTokensAndPunctuation)
{
    const std::vector<std::string_view> expected = {"Hi", ",", "~r~", "you", "2", "~k~~PED_JUMPING~", "!", "~x"};
    EXPECT_EQ(MatchUnits("Hi, ~r~you 2~k~~PED_JUMPING~! ~x"), expected);
}

TEST(FuzzyMatch, DifferingSpansMarkWhatTheSuggestionHasOtherwise)
{
    struct Case
    {
        const char *text;
        const char *against;
        std::vector<TextSpan> spans;
    };
    const std::vector<Case> cases = {
        {"Get in the car", "Get in the car", {}},
        {"Get in the red car", "Get in the car", {{11, 3}}},
        {"Get in the big red car", "Get in the car", {{11, 7}}}, // neighbours joined, the space between too
        {"Go home now", "Go away now", {{3, 4}}},
        {"Go", "Go home", {}},                                      // only deleted: nothing of text to mark
        {"~r~Stop", "~g~Stop", {{0, 3}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DifferingSpans(c.text, c.against), c.spans) << c.text << " | " << c.against;
}

} // namespace
