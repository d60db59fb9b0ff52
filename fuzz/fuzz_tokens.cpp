// Feeds arbitrary bytes as a row's text to the token reader and checks:
// - the runs cover every byte once, in order, none empty;
// - plain text holds no "~", and two plain runs never touch;
// - a known token is exactly one of TokenCodes, at the first index of its
//   code, with an effect; an unknown one is a closed token ("~" ... "~",
//   with no "~" inside but the key prefix "~k~~") that is not a code; an
//   unclosed one is the last run, starts with "~" and holds no other "~"
//   but the key prefix;
// - each run's colour is the one the colour tokens before it set;
// - the tally counts every token once, and a text compared with itself
//   differs in nothing, compared with a plain text in every kind it holds.

#include "text/tokenreader.h"
#include "text/tokens.h"
#include "fuzz/fuzzsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace quillet::text;

namespace {

using quillet::fuzz::check;

// The token's body between its opening "~" (or "~k~~") and the end holds
// no "~".
bool noInnerTilde(std::string_view token, size_t end)
{
    const size_t from = token.substr(0, 4) == "~k~~" ? 4 : 1;
    return from > end || token.substr(from, end - from).find('~') == std::string_view::npos;
}

TextColour colourSetBy(std::string_view code)
{
    switch (code[1]) {
    case 'r': return TextColour::Red;
    case 'g': return TextColour::Green;
    case 'b': return TextColour::Blue;
    case 'y': return TextColour::Yellow;
    case 'p': return TextColour::Purple;
    case 'w': return TextColour::White;
    case 'l': return TextColour::Black;
    case 'h': return TextColour::Highlight;
    default: return TextColour::Standard; // ~s~
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::vector<TokenRun> runs = ReadTokens(text);
    check(HasTokens(text) == (text.find('~') != std::string_view::npos), "HasTokens");

    size_t next = 0;
    int tokens = 0;
    TextColour colour = TextColour::Standard;
    for (size_t i = 0; i < runs.size(); ++i) {
        const TokenRun &run = runs[i];
        const std::string_view bytes = RunText(text, run);
        check(run.begin == next && run.length > 0, "runs cover the text in order");
        next = run.begin + run.length;
        switch (run.kind) {
        case RunKind::Text:
            check(bytes.find('~') == std::string_view::npos, "plain text holds no tilde");
            check(i == 0 || runs[i - 1].kind != RunKind::Text, "plain runs never touch");
            check(run.tokenIndex == -1 && run.effect == TokenEffect::None, "plain text is no token");
            break;
        case RunKind::Token:
            check(IsTokenCode(bytes), "a known token is a code");
            check(run.tokenIndex >= 0 && run.tokenIndex < kTokenCount
                      && TokenCodes[static_cast<size_t>(run.tokenIndex)] == bytes,
                  "a known token's index names its code");
            for (int j = 0; j < run.tokenIndex; ++j)
                check(TokenCodes[static_cast<size_t>(j)] != bytes, "the first index of a code");
            check(run.effect == EffectOfToken(run.tokenIndex) && run.effect != TokenEffect::None,
                  "a known token has its effect");
            if (run.effect == TokenEffect::Colour)
                colour = colourSetBy(bytes);
            ++tokens;
            break;
        case RunKind::Unknown:
            check(bytes.size() >= 2 && bytes.front() == '~' && bytes.back() == '~',
                  "an unknown token is closed");
            check(noInnerTilde(bytes, bytes.size() - 1), "an unknown token ends at the first tilde");
            check(!IsTokenCode(bytes) && run.tokenIndex == -1, "an unknown token is no code");
            ++tokens;
            break;
        case RunKind::Unclosed:
            check(i + 1 == runs.size(), "an unclosed token is the last run");
            check(bytes.front() == '~' && noInnerTilde(bytes, bytes.size()),
                  "an unclosed token has no closing tilde");
            ++tokens;
            break;
        }
        check(run.colour == colour, "the colour in effect");
    }
    check(next == text.size(), "runs end with the text");

    const TokenTally tally = CountTokens(text);
    int counted = 0;
    for (const TokenTally::Entry &e : tally.entries) {
        check(e.count > 0, "tally entries count something");
        counted += e.count;
    }
    check(counted == tokens, "the tally counts every token once");
    check(CompareTokens(text, text).empty(), "a text holds its own tokens");
    const std::vector<TokenDifference> missing = CompareTokens(text, "plain");
    check(missing.size() == tally.entries.size(), "a plain text lacks every kind");
    for (size_t i = 0; i < missing.size(); ++i)
        check(missing[i].token == tally.entries[i].token && missing[i].expected == tally.entries[i].count
                  && missing[i].found == 0,
              "each kind is missing as often as it occurs");
    return 0;
}
