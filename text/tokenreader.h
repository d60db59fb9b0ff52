#pragma once

// The one reading of the game's text-control tokens in a text: which token
// stands where and what it does. The table's token marks, the preview pane
// and the token checks all read texts through it, so they agree on every
// byte. Texts are Windows-1251 bytes in display form, as the table holds
// them; offsets are byte offsets counted from 0.
//
// How a text is read: a "~" starts a token. A key token "~k~~NAME~" has
// tildes of its own, so after "~k~~" the token runs to the next "~"; any
// other token runs from its "~" to the next one. A token that is one of
// TokenCodes is known; any other closed token ("~q~", "~~", "~k~~~",
// "~k~~PED_JUMP~") is unknown; a "~" with no "~" after it is unclosed and
// takes the rest of the text. Everything between tokens is plain text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::text {

// What a run of a text is.
enum class RunKind {
    Text,     // plain text
    Token,    // a known token (one of TokenCodes)
    Unknown,  // a closed token that is not one of TokenCodes
    Unclosed, // a "~" with no closing "~": the rest of the text
};

// What a known token does in the game.
enum class TokenEffect {
    None,       // not a known token
    Colour,     // sets the text colour (~s~ sets it back to the standard one)
    LineBreak,  // ~n~
    SampleNumber, // ~1~: a number filled in by the game
    SampleText, // ~a~: a text filled in by the game
    Arrow,      // ~u~ ~d~ ~<~ ~>~: an arrow icon
    Key,        // ~k~~NAME~: the control the player presses
    Other,      // ~h~ ~j~ ~m~ ~o~ ~v~ ~x~ ~z~: console-only or layout codes
};

// The text colours the colour tokens set; Standard is the game's default.
enum class TextColour { Standard, Red, Green, Blue, Yellow, Purple, White, Black, Highlight };

// The arrow an arrow token shows.
enum class ArrowDirection { None, Up, Down, Left, Right };

struct TokenRun
{
    RunKind kind = RunKind::Text;
    size_t begin = 0;  // offset of the run's first byte in the text
    size_t length = 0; // bytes in the run, tildes included
    // For a known token, its index in TokenCodes (from 0; of a code listed
    // twice, the first entry); -1 for any other run.
    int tokenIndex = -1;
    TokenEffect effect = TokenEffect::None;
    // The text colour in effect for this run: a colour token carries the
    // colour it sets, any other run the colour set before it.
    TextColour colour = TextColour::Standard;
    ArrowDirection arrow = ArrowDirection::None; // for an arrow token
    // For a key token, known or unknown ("~k~~PED_JUMP~"), NAME as a view
    // into the read text; else empty.
    std::string_view keyName;
};

// Returns whether text holds a "~" at all; texts without one are plain
// and need no reading.
bool HasTokens(std::string_view text);

// Returns the runs of text in order, covering every byte once; an empty
// text gives no runs. Never fails: every byte belongs to some run.
std::vector<TokenRun> ReadTokens(std::string_view text);

// Reads text as above into runs, which it empties first: a caller reading
// many texts keeps one vector and allocates only for longer texts.
void ReadTokens(std::string_view text, std::vector<TokenRun> &runs);

// Returns the run's bytes in text (the text the runs were read from).
inline std::string_view RunText(std::string_view text, const TokenRun &run)
{
    return text.substr(run.begin, run.length);
}

// Returns the effect of TokenCodes[index], or None for an index out of range.
TokenEffect EffectOfToken(int index);

// Returns a readable name of the game control NAME of a key token
// ("Fire" for PED_FIREWEAPON), or an empty view for a name not in the list.
std::string_view ControlName(std::string_view keyName);

// Counts of the tokens in a text, one entry per kind: a known or unknown
// token by its own text ("~r~", "~k~~PED_JUMPING~", "~q~"), every unclosed
// "~" under the key "~". Sorted by key, so two tallies compare directly.
struct TokenTally
{
    struct Entry
    {
        std::string token;
        int count = 0;
        bool operator==(const Entry &) const = default;
    };
    std::vector<Entry> entries;

    // Returns how often token occurs; 0 when it does not.
    int count(std::string_view token) const;
    bool operator==(const TokenTally &) const = default;
};

// Returns the tally of the tokens in text.
TokenTally CountTokens(std::string_view text);

// One kind of token whose count differs between two texts.
struct TokenDifference
{
    std::string token;
    int expected = 0; // count in the original
    int found = 0;    // count in the translation
    bool operator==(const TokenDifference &) const = default;
};

// Returns the kinds of token whose counts differ between original and
// translation, sorted by token; found < expected means missing in the
// translation, found > expected extra. Order within the texts is not
// compared. Empty when both hold the same tokens.
std::vector<TokenDifference> CompareTokens(std::string_view original, std::string_view translation);

} // namespace quillet::text
