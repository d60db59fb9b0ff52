#pragma once

// What changed between two versions of a text, word by word: for showing a
// translator how a source text changed. Words (letters and digits of
// Windows-1251), tokens ("~y~"), runs of white space and single other
// characters are compared as wholes.

#include <string>
#include <string_view>
#include <vector>

namespace quillet::translation {

enum class DiffKind { Same, Removed, Added };

struct DiffRun
{
    DiffKind kind;
    std::string text; // Windows-1251
    bool operator==(const DiffRun &) const = default;
};

// Returns the runs that make before into after: Same runs are in both,
// Removed ones only in before, Added ones only in after; neighbours of one
// kind are joined, and a Removed run comes before the Added one it gives
// way to. Texts too long to compare word by word (tens of thousands of
// words) come back as one Removed and one Added run. Never fails.
std::vector<DiffRun> WordDiff(std::string_view before, std::string_view after);

} // namespace quillet::translation
