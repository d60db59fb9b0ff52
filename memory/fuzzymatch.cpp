/*
 * Scores how alike two texts are and finds where one departs from the other. Both jobs cut the
 * texts into units (words, single marks, whole tokens) and take the edit distance over units, not
 * bytes. Scoring needs the distance alone and keeps two rows; marking keeps the whole table and
 * walks it back. Units are views into the caller's text, so that text must outlive them.
 */
#include "memory/fuzzymatch.h"

#include "encoding/lookalikes.h"
#include "text/tokenreader.h"

#include <algorithm>

namespace quillet::memory {

namespace {

bool isWordByte(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')
        || encoding::IsCyrillicLetter(ch);
}

bool isSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// Spaces part units but yield none, so plain texts that differ in spacing alone have equal units.
// A byte that is neither space nor word byte stands alone: "don't" gives "don", "'" and "t".
void plainUnits(std::string_view text, size_t begin, size_t end, std::vector<std::string_view> &units)
{
    size_t i = begin;
    while (i < end) {
        if (isSpace(text[i])) {
            ++i;
        } else if (isWordByte(text[i])) {
            const size_t w = i;
            while (i < end && isWordByte(text[i]))
                ++i;
            units.push_back(text.substr(w, i - w));
        } else {
            units.push_back(text.substr(i++, 1));
        }
    }
}

// The Levenshtein distance of the unit sequences a and b, two rows at a time.
size_t unitDistance(const std::vector<std::string_view> &a, const std::vector<std::string_view> &b)
{
    // Kept per thread to reuse their memory. Old contents do no harm, since each cell is written
    // before it is read.
    thread_local std::vector<size_t> previous, current;
    previous.resize(b.size() + 1);
    current.resize(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({replace, previous[j] + 1, current[j - 1] + 1});
        }
        // After the swap the finished row is in previous, which is why the result is read there,
        // even when a is empty.
        std::swap(previous, current);
    }
    return previous[b.size()];
}

} // namespace

void MatchUnits(std::string_view text, std::vector<std::string_view> &units)
{
    units.clear();
    if (!text::HasTokens(text)) {
        plainUnits(text, 0, text.size(), units);
        return;
    }
    thread_local std::vector<text::TokenRun> runs;
    text::ReadTokens(text, runs);
    for (const text::TokenRun &run : runs) {
        // A token is one unit whatever its length, so swapping one for another costs a single
        // edit.
        if (run.kind == text::RunKind::Text)
            plainUnits(text, run.begin, run.begin + run.length, units);
        else
            units.push_back(text::RunText(text, run));
    }
}

std::vector<std::string_view> MatchUnits(std::string_view text)
{
    std::vector<std::string_view> units;
    MatchUnits(text, units);
    return units;
}

int MatchPercent(std::string_view a, std::string_view b)
{
    if (a == b)
        return 100;
    thread_local std::vector<std::string_view> left, right;
    MatchUnits(a, left);
    MatchUnits(b, right);
    const size_t longer = std::max(left.size(), right.size());
    if (longer == 0)
        return 99; // spaces alone, and not the same ones
    const size_t distance = unitDistance(left, right);
    // The distance never exceeds the longer count, so the subtraction cannot wrap. "a b c" against
    // "a x c" gives (3 - 1) * 100 / 3 = 66.
    const int percent = static_cast<int>((longer - distance) * 100 / longer);
    // Equal units can come from unequal bytes, as with "a  b" and "a b"; 100 is kept for identical
    // texts.
    return std::min(percent, 99);
}

std::vector<TextSpan> DifferingSpans(std::string_view text, std::string_view against)
{
    const std::vector<std::string_view> a = MatchUnits(text), b = MatchUnits(against);
    const size_t m = a.size(), n = b.size();
    // The whole table, to walk the alignment back.
    std::vector<size_t> d((m + 1) * (n + 1));
    auto at = [&](size_t i, size_t j) -> size_t & { return d[i * (n + 1) + j]; };
    for (size_t i = 0; i <= m; ++i)
        at(i, 0) = i;
    for (size_t j = 0; j <= n; ++j)
        at(0, j) = j;
    for (size_t i = 1; i <= m; ++i)
        for (size_t j = 1; j <= n; ++j)
            at(i, j) = std::min({at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1), at(i - 1, j) + 1, at(i, j - 1) + 1});
    std::vector<bool> differs(m, false);
    size_t i = m, j = n;
    // Stops once text's units are used up: units left in against have nothing to mark here.
    while (i > 0) {
        if (j > 0 && a[i - 1] == b[j - 1] && at(i, j) == at(i - 1, j - 1)) {
            --i;
            --j;
        } else if (j > 0 && at(i, j) == at(i - 1, j - 1) + 1) {
            differs[--i] = true;
            --j;
        } else if (at(i, j) == at(i - 1, j) + 1) {
            differs[--i] = true;
        } else {
            // Reached only with j > 0, as column 0 holds i and takes the branch above. The unit is
            // in against alone: "a b" against "a c b" yields no span.
            --j;
        }
    }
    std::vector<TextSpan> spans;
    for (size_t k = 0; k < m; ++k) {
        if (!differs[k])
            continue;
        // Valid because the units point into text itself.
        const size_t begin = static_cast<size_t>(a[k].data() - text.data());
        const size_t end = begin + a[k].size();
        if (!spans.empty() && k > 0 && differs[k - 1])
            spans.back().length = end - spans.back().begin; // joined with the unit before, spaces between included
        else
            spans.push_back({begin, end - begin});
    }
    return spans;
}

} // namespace quillet::memory
