/*
 * Cuts both texts into units, sets aside the equal units at the two ends, and compares the middles
 * with a table of longest common subsequence lengths. The walk through that table emits units in
 * reading order, and adjoining units of one kind merge into one run. Units are views into the
 * caller's texts; only the runs own copies.
 */
#include "translation/worddiff.h"

#include <algorithm>
#include <cstdint>

namespace quillet::translation {

namespace {

bool isWordByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0xC0
           || c == 0xA8 || c == 0xB8; // the letters of the code page, Ё and ё included
}

bool isSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Splits text into the units compared.
std::vector<std::string_view> unitsOf(std::string_view text)
{
    std::vector<std::string_view> units;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t end = i + 1;
        // A token runs through its closing tilde, so "~y~go" gives "~y~" and "go". Without a
        // closing tilde it takes the whole rest of the text.
        if (c == '~') {
            const size_t close = text.find('~', i + 1);
            end = close == std::string_view::npos ? text.size() : close + 1;
        } else if (isWordByte(c)) {
            while (end < text.size() && isWordByte(static_cast<unsigned char>(text[end])))
                ++end;
        } else if (isSpace(c)) {
            while (end < text.size() && isSpace(static_cast<unsigned char>(text[end])))
                ++end;
        }
        units.push_back(text.substr(i, end - i));
        i = end;
    }
    return units;
}

void addRun(std::vector<DiffRun> &runs, DiffKind kind, std::string_view text)
{
    if (text.empty())
        return;
    if (!runs.empty() && runs.back().kind == kind)
        runs.back().text += text;
    else
        runs.push_back({kind, std::string(text)});
}

} // namespace

std::vector<DiffRun> WordDiff(std::string_view before, std::string_view after)
{
    std::vector<DiffRun> runs;
    if (before == after) {
        // Two empty texts give no runs at all, since addRun drops empty text.
        addRun(runs, DiffKind::Same, before);
        return runs;
    }
    std::vector<std::string_view> a = unitsOf(before), b = unitsOf(after);
    // What both share at the ends needs no table.
    size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    size_t tail = 0;
    // Stopping at what head left over keeps a unit from counting twice: for "a a" against "a",
    // head is 1, tail stays 0, and the last two units come out as removed.
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    for (size_t i = 0; i < head; ++i)
        addRun(runs, DiffKind::Same, a[i]);
    const size_t n = a.size() - head - tail, m = b.size() - head - tail;
    constexpr size_t kMostCells = size_t(1) << 24;
    // Middles of 4096 units each still get a table, of about 64 MiB; a larger product skips it.
    if (n == 0 || m == 0 || n * m > kMostCells) {
        for (size_t i = head; i < head + n; ++i)
            addRun(runs, DiffKind::Removed, a[i]);
        for (size_t j = head; j < head + m; ++j)
            addRun(runs, DiffKind::Added, b[j]);
    } else {
        // The longest common sequence of the middles, from their ends.
        std::vector<uint32_t> common((n + 1) * (m + 1), 0);
        auto at = [&](size_t i, size_t j) -> uint32_t & { return common[i * (m + 1) + j]; };
        // Cell (i, j) holds the common length of the rests from i and j, so filling runs
        // backwards; the extra row and column stay 0 as the base.
        for (size_t i = n; i-- > 0;)
            for (size_t j = m; j-- > 0;)
                at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[head + i] == b[head + j]) {
                addRun(runs, DiffKind::Same, a[head + i]);
                ++i, ++j;
            } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
                // Ties remove first: "red" against "blue" compares 0 with 0. When j == m, the loop
                // condition guarantees i < n.
                addRun(runs, DiffKind::Removed, a[head + i++]);
            } else {
                addRun(runs, DiffKind::Added, b[head + j++]);
            }
        }
    }
    for (size_t i = a.size() - tail; i < a.size(); ++i)
        addRun(runs, DiffKind::Same, a[i]);
    return runs;
}

} // namespace quillet::translation
