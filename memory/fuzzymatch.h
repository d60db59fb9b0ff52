#pragma once

// How alike two texts are, as a translation memory rates a suggestion: a
// word-level Levenshtein similarity. A text is split into units (each game
// token whole, each run of letters and digits, each other character but a
// space); the similarity is 1 - (the fewest units inserted, deleted or
// replaced to turn one into the other) / (the units of the longer one), in
// whole percent rounded down. 100 % means the same bytes; texts that differ
// only in spaces rate 99 %. Texts are Windows-1251 bytes in display form.

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillet::memory {

// Returns the units of text in order, each a view into it.
std::vector<std::string_view> MatchUnits(std::string_view text);

// Puts the units of text into units (emptied first): a caller splitting
// many texts keeps one vector.
void MatchUnits(std::string_view text, std::vector<std::string_view> &units);

// Returns the similarity of a and b in percent, 0 ... 100.
int MatchPercent(std::string_view a, std::string_view b);

// A run of bytes of a text, from begin, length bytes.
struct TextSpan
{
    size_t begin = 0;
    size_t length = 0;
    bool operator==(const TextSpan &) const = default;
};

// Returns the runs of text that are not in the best alignment of its units
// with those of against (units replaced or inserted, neighbours joined),
// in order: what a suggestion's source has that the current source has not.
std::vector<TextSpan> DifferingSpans(std::string_view text, std::string_view against);

} // namespace quillet::memory
