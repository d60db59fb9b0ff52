#pragma once

// The checks a translator relies on beyond the tokens: each kind of problem
// is one entry of CheckKinds(), with the key it is remembered and named by,
// its name, its check of a row and the words that explain a finding. The
// editor counts and filters the rows by kind and fxtconv reports them, both
// through this list, so a new kind is one more entry (see the README).
// Texts are Windows-1251 bytes in display form; offsets count bytes of the
// translation from 0.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::encoding {
class CyrillicLookAlikes;
}

namespace quillet::translation {

enum class CheckKind : uint8_t {
    Inconsistent,   // the same source text translated otherwise in another row
    Spaces,         // leading or trailing spaces differ; a double space the source lacks
    RepeatedWord,   // the same word twice in a row
    EndPunctuation, // the text ends with other punctuation than its source
    Numbers,        // the numbers are not those of the source
    Length,         // longer than the set share of the source
    MixedScript,    // a word mixes Cyrillic with Latin letters that do not pass for Cyrillic
};
constexpr int kCheckKindCount = 7;

// The bit of kind in a row's check bits.
constexpr uint16_t CheckBit(CheckKind kind) { return uint16_t(1u << static_cast<unsigned>(kind)); }

// Which kinds are on and the share the length check allows.
struct CheckSettings
{
    uint16_t enabled = (1u << kCheckKindCount) - 1; // every kind on
    int lengthShare = 150;                          // percent of the source's length

    bool isOn(CheckKind kind) const { return enabled & CheckBit(kind); }
    void setOn(CheckKind kind, bool on) { enabled = on ? (enabled | CheckBit(kind)) : (enabled & ~CheckBit(kind)); }
    bool operator==(const CheckSettings &) const = default;
};

// What a check sees of a translated row.
struct RowContext
{
    std::string_view source;      // the source text of the row's name
    std::string_view translation; // the row's text
    const CheckSettings *settings = nullptr;
    // The Latin letters the font map writes as their Cyrillic look-alikes.
    const encoding::CyrillicLookAlikes *lookAlikes = nullptr;
    // Other rows of the same source text translated otherwise: how many,
    // and (for the words only) their names.
    int otherTranslations = 0;
    std::vector<std::string_view> otherNames;
    // Marked by the translator as correct as it is (the row's Reviewed
    // mark, IsReviewed in translationcheck.h): the kinds a translator may
    // accept are not counted.
    bool reviewed = false;
};

struct CheckKindInfo
{
    CheckKind kind;
    const char *key;  // remembered in the settings, named by fxtconv
    const char *name; // what the editor shows ("Repeated word")
    bool acceptable;  // a reviewed row does not count it
    // Returns where the row fails the check (an offset in the translation),
    // or nothing when it passes.
    std::optional<size_t> (*find)(const RowContext &row);
    // Returns the finding at offset in words (UTF-8), as the row's
    // problems line and fxtconv say it.
    std::string (*describe)(const RowContext &row, size_t offset);
};

// Returns every kind, in the order of CheckKind.
const std::array<CheckKindInfo, kCheckKindCount> &CheckKinds();

// Returns the kind whose key is key, or nothing.
std::optional<CheckKind> CheckKindOfKey(std::string_view key);

// Returns the bits of the kinds that are on in row's settings and that the
// row fails (a reviewed row passes the acceptable kinds). Inconsistent
// comes from row.otherTranslations.
uint16_t FindChecks(const RowContext &row);

// One finding of a row, in words.
struct CheckFinding
{
    CheckKind kind;
    size_t offset;
    std::string words;
};

// Returns the findings of row for the kinds in bits (as FindChecks gave
// them), in the order of CheckKind.
std::vector<CheckFinding> DescribeChecks(const RowContext &row, uint16_t bits);

} // namespace quillet::translation
