/*
 * Checks how a text is cut into token runs, and how the tokens of two texts are counted and
 * compared. ReadTokens is tested first through describe, which turns the runs into one line, then
 * field by field against the TokenCodes table. CountTokens and CompareTokens follow, with inputs
 * that cover known, unknown and unclosed tokens. Bytes above 0x7F in the inputs count as plain
 * text.
 */
#include "text/tokenreader.h"
#include "text/tokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using namespace quillet::text;

namespace quillet::text {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenDifference; otherwise a failed comparison would not print in this form.
void PrintTo(const TokenDifference &d, std::ostream *os)
{
    *os << d.token << " expected " << d.expected << " found " << d.found;
}
} // namespace quillet::text

namespace {

char colourLetter(TextColour c)
{
    // The enumerator's value is the index, so the letters must keep the order of TextColour. Black
    // shows as L, because B is blue.
    return "SRGBYPWLH"[static_cast<int>(c)];
}

// One line per text: each run as kind, its bytes and the colour in effect.
// t = plain text, k = known token, u = unknown token, o = unclosed "~".
std::string describe(std::string_view text)
{
    std::string out;
    for (const TokenRun &run : ReadTokens(text)) {
        if (!out.empty())
            out += ' ';
        // Indexed by the value of RunKind, so these letters must keep that enumeration's order.
        out += "tkuo"[static_cast<int>(run.kind)];
        out += '"';
        out += RunText(text, run);
        out += "\"/";
        // A colour token already carries the colour it sets: "~r~red" becomes k"~r~"/R t"red"/R.
        out += colourLetter(run.colour);
    }
    return out;
}

} // namespace

TEST(DocumentTokenReader, ReadsTextsIntoRuns)
{
    struct Case
    {
        const char *text;
        const char *runs;
    };
    // A closing "~" is used up by its token and opens nothing. In "~k~~~n~" the first five
    // characters form a key token with an empty name, "n" is then plain text, and the last "~" is
    // left open. An unclosed key token is one run from its first "~", not a "~k~" followed by an
    // open rest.
    const Case cases[] = {
        {"", ""},
        {"Hello", "t\"Hello\"/S"},
        {"\xcf\xf0\xe8\xe2\xe5\xf2", "t\"\xcf\xf0\xe8\xe2\xe5\xf2\"/S"},
        {"~n~", "k\"~n~\"/S"},
        {"Hi~n~", "t\"Hi\"/S k\"~n~\"/S"},
        // Colours do not nest: each colour token replaces the one before,
        // and ~s~ goes back to the standard colour.
        {"~r~red ~g~green~s~ plain", "k\"~r~\"/R t\"red \"/R k\"~g~\"/G t\"green\"/G k\"~s~\"/S t\" plain\"/S"},
        {"~y~a~n~b", "k\"~y~\"/Y t\"a\"/Y k\"~n~\"/Y t\"b\"/Y"},
        {"~h~~l~x", "k\"~h~\"/H k\"~l~\"/L t\"x\"/L"},
        {"Press ~k~~PED_JUMPING~ now", "t\"Press \"/S k\"~k~~PED_JUMPING~\"/S t\" now\"/S"},
        {"~b~~k~~GO_LEFT~", "k\"~b~\"/B k\"~k~~GO_LEFT~\"/B"},
        // A "~" alone, or one left open, takes the rest of the text.
        {"~", "o\"~\"/S"},
        {"a ~ b", "t\"a \"/S o\"~ b\"/S"},
        {"~r~x~", "k\"~r~\"/R t\"x\"/R o\"~\"/R"},
        {"~k~~PED_JUMPING", "o\"~k~~PED_JUMPING\"/S"},
        {"~k~~", "o\"~k~~\"/S"},
        // Key tokens without a name or with a wrong one are unknown.
        {"~k~~~", "u\"~k~~~\"/S"},
        {"~k~~~n~", "u\"~k~~~\"/S t\"n\"/S o\"~\"/S"},
        {"~k~~PED_JUMP~", "u\"~k~~PED_JUMP~\"/S"},
        {"~k~x", "u\"~k~\"/S t\"x\"/S"},
        {"~~", "u\"~~\"/S"},
        {"~q~ ~N~ ~nn~", "u\"~q~\"/S t\" \"/S u\"~N~\"/S t\" \"/S u\"~nn~\"/S"},
        // An unknown token sets no colour.
        {"~g~a~q~b", "k\"~g~\"/G t\"a\"/G u\"~q~\"/G t\"b\"/G"},
        {"end~<~", "t\"end\"/S k\"~<~\"/S"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(describe(c.text), c.runs) << "text: " << c.text;
}

TEST(DocumentTokenReader, RunsCoverEveryByteInOrder)
{
    const std::string_view text = "a~r~\xe0~~k~~GO_BACK~~q~~n~ ~k~~X";
    size_t next = 0;
    for (const TokenRun &run : ReadTokens(text)) {
        // Each run must start where the one before ended, so a gap or an overlap fails here, and
        // the check after the loop catches bytes lost at the end.
        EXPECT_EQ(run.begin, next);
        EXPECT_GT(run.length, 0u);
        next = run.begin + run.length;
    }
    EXPECT_EQ(next, text.size());
}

TEST(DocumentTokenReader, KnowsEveryOneOfTheSeventySevenTokens)
{
    for (int i = 0; i < kTokenCount; ++i) {
        const std::string_view code = TokenCodes[static_cast<size_t>(i)];
        // Alone and at the very end of a text.
        for (const std::string &text : {std::string(code), "x " + std::string(code)}) {
            const std::vector<TokenRun> runs = ReadTokens(text);
            // back() on an empty vector is undefined, so the test has to stop here if there are no
            // runs.
            ASSERT_FALSE(runs.empty());
            const TokenRun &run = runs.back();
            EXPECT_EQ(run.kind, RunKind::Token) << code;
            EXPECT_EQ(RunText(text, run), code);
            // Codes are compared, not indices: for a code that is in the table twice, tokenIndex
            // is the first entry and may differ from i.
            EXPECT_EQ(TokenCodes[static_cast<size_t>(run.tokenIndex)], code);
            EXPECT_EQ(run.effect, EffectOfToken(i)) << code;
            EXPECT_NE(run.effect, TokenEffect::None) << code;
            // The table holds the key tokens from index 22 on; the codes before it carry no key
            // name. A code inserted into the first group moves this limit.
            if (i >= 22) {
                EXPECT_EQ(run.effect, TokenEffect::Key) << code;
                EXPECT_EQ("~k~~" + std::string(run.keyName) + "~", code);
                EXPECT_FALSE(ControlName(run.keyName).empty()) << code;
            } else {
                EXPECT_TRUE(run.keyName.empty()) << code;
            }
        }
    }
    // A code listed twice reads as its first entry (29/54, counted from 1).
    EXPECT_EQ(ReadTokens("~k~~CONVERSATION_YES~")[0].tokenIndex, 28);
    // tokenIndex counts from 0, so 35 and 36 are entries 36 and 37 in the count from 1.
    EXPECT_EQ(ReadTokens("~k~~VEHICLE_ENTER_EXIT~")[0].tokenIndex, 35);
    EXPECT_EQ(ReadTokens("~k~~CAMERA_CHANGE_VIEW_ALL_SITUATIONS~")[0].tokenIndex, 36);
}

TEST(DocumentTokenReader, TellsWhatEachSingleCharacterCodeDoes)
{
    struct Case
    {
        const char *code;
        TokenEffect effect;
        TextColour colour;
        ArrowDirection arrow;
    };
    const Case cases[] = {
        {"~1~", TokenEffect::SampleNumber, TextColour::Standard, ArrowDirection::None},
        {"~a~", TokenEffect::SampleText, TextColour::Standard, ArrowDirection::None},
        {"~n~", TokenEffect::LineBreak, TextColour::Standard, ArrowDirection::None},
        {"~r~", TokenEffect::Colour, TextColour::Red, ArrowDirection::None},
        {"~g~", TokenEffect::Colour, TextColour::Green, ArrowDirection::None},
        {"~b~", TokenEffect::Colour, TextColour::Blue, ArrowDirection::None},
        {"~y~", TokenEffect::Colour, TextColour::Yellow, ArrowDirection::None},
        {"~p~", TokenEffect::Colour, TextColour::Purple, ArrowDirection::None},
        {"~w~", TokenEffect::Colour, TextColour::White, ArrowDirection::None},
        {"~l~", TokenEffect::Colour, TextColour::Black, ArrowDirection::None},
        {"~h~", TokenEffect::Colour, TextColour::Highlight, ArrowDirection::None},
        {"~s~", TokenEffect::Colour, TextColour::Standard, ArrowDirection::None},
        {"~u~", TokenEffect::Arrow, TextColour::Standard, ArrowDirection::Up},
        {"~d~", TokenEffect::Arrow, TextColour::Standard, ArrowDirection::Down},
        {"~<~", TokenEffect::Arrow, TextColour::Standard, ArrowDirection::Left},
        {"~>~", TokenEffect::Arrow, TextColour::Standard, ArrowDirection::Right},
        {"~z~", TokenEffect::Other, TextColour::Standard, ArrowDirection::None},
        {"~x~", TokenEffect::Other, TextColour::Standard, ArrowDirection::None},
    };
    for (const Case &c : cases) {
        // After a red token, so that a code that sets no colour keeps red.
        const std::string text = std::string("~r~") + c.code;
        // back() refers into a temporary vector, so the run is copied before that vector goes
        // away.
        const TokenRun run = ReadTokens(text).back();
        EXPECT_EQ(run.effect, c.effect) << c.code;
        EXPECT_EQ(run.arrow, c.arrow) << c.code;
        // The colour column counts only in rows with the Colour effect. "~s~" is such a row and
        // must bring back Standard, while "~n~" must leave the red in place.
        const TextColour expected = c.effect == TokenEffect::Colour ? c.colour : TextColour::Red;
        EXPECT_EQ(run.colour, expected) << c.code;
    }
    // The indices just outside the table, one on each side, give None instead of reading past it.
    EXPECT_EQ(EffectOfToken(-1), TokenEffect::None);
    EXPECT_EQ(EffectOfToken(kTokenCount), TokenEffect::None);
}

TEST(DocumentTokenReader, KeyTokensNameTheirControl)
{
    const std::string_view text = "~k~~PED_FIREWEAPON~ ~k~~PED_JUMP~";
    const std::vector<TokenRun> runs = ReadTokens(text);
    // The blank between the tokens is a run of its own, so the second token is runs[2]; with fewer
    // runs the indexing below would go out of range.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].keyName, "PED_FIREWEAPON");
    EXPECT_EQ(ControlName(runs[0].keyName), "Fire");
    EXPECT_EQ(runs[2].kind, RunKind::Unknown);
    // The name is taken from the text even when no control has it, so an unknown key token still
    // has a keyName.
    EXPECT_EQ(runs[2].keyName, "PED_JUMP");
    EXPECT_EQ(ControlName("PED_JUMP"), "");
    // Control names are matched with their case.
    EXPECT_EQ(ControlName("ped_fireweapon"), "");
}

TEST(DocumentTokenReader, HasTokensOnlyWithATilde)
{
    EXPECT_FALSE(HasTokens(""));
    EXPECT_FALSE(HasTokens("plain text"));
    EXPECT_TRUE(HasTokens("~"));
    // The length is given because a view made from the literal alone would end at the zero byte
    // and miss the "~".
    EXPECT_TRUE(HasTokens(std::string_view("a\0~", 3)));
}

TEST(DocumentTokenTally, CountsEachKindOfToken)
{
    const TokenTally tally = CountTokens("~r~a~r~~n~~k~~GO_LEFT~~q~b~k~~GO_LEFT~ ~");
    EXPECT_EQ(tally.count("~r~"), 2);
    EXPECT_EQ(tally.count("~n~"), 1);
    EXPECT_EQ(tally.count("~k~~GO_LEFT~"), 2);
    EXPECT_EQ(tally.count("~q~"), 1);
    // The unclosed "~" at the end is counted too, under the name "~".
    EXPECT_EQ(tally.count("~"), 1);
    EXPECT_EQ(tally.count("~g~"), 0);
    // Seven tokens of five kinds; asking for the absent "~g~" gives 0 and has no entry.
    EXPECT_EQ(tally.entries.size(), 5u);
    EXPECT_TRUE(std::is_sorted(tally.entries.begin(), tally.entries.end(),
                               [](const auto &a, const auto &b) { return a.token < b.token; }));
    EXPECT_TRUE(CountTokens("plain").entries.empty());
    // Order within a text is not part of the tally.
    EXPECT_EQ(CountTokens("~r~x~n~y"), CountTokens("~n~\xe0\xe1~r~"));
}

TEST(DocumentTokenTally, ComparesATranslationWithItsOriginal)
{
    struct Case
    {
        const char *original;
        const char *translation;
        std::vector<TokenDifference> differences;
    };
    // A difference holds the token, its count in the original and its count in the translation;
    // moved tokens give none. Losing the last "~" of "~s~" gives two: "~s~" went from 1 to 0, and
    // the open rest counts as "~", from 0 to 1. The expected order is by bytes, so
    // "~k~~PED_JUMPING~" precedes "~k~~PED_JUMP~", as "I" sorts before "~".
    const std::vector<Case> cases = {
        {"Go ~r~now~s~!", "\xc8\xe4\xe8 ~r~\xf1\xe5\xe9\xf7\xe0\xf1~s~!", {}},
        {"~n~a~r~", "~r~b~n~", {}},
        {"~n~a~r~", "~r~b", {{"~n~", 1, 0}}},
        {"a~n~", "~n~b~n~", {{"~n~", 1, 2}}},
        {"~k~~PED_JUMPING~", "~k~~PED_JUMP~", {{"~k~~PED_JUMPING~", 1, 0}, {"~k~~PED_JUMP~", 0, 1}}},
        {"~r~x~s~", "~r~x~s", {{"~", 0, 1}, {"~s~", 1, 0}}},
        {"", "", {}},
        {"~g~", "", {{"~g~", 1, 0}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareTokens(c.original, c.translation), c.differences)
            << c.original << " / " << c.translation;
}
