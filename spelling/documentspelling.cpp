/*
 * Keeps a count of misspelt words for each row, along with a running total and a number of
 * unchecked rows, both adjusted by differences instead of being recounted. check puts a count in;
 * forget and rowsRemoved take it out of the total again. Rows are matched to the table by index
 * alone, so insertions and removals have to be reported here too. checkSome works through
 * unchecked rows from a cursor kept between calls.
 */
#include "spelling/documentspelling.h"

#include "spelling/spellchecker.h"

#include <algorithm>

namespace quillet::spelling {

void DocumentSpelling::reset(int rowCount)
{
    m_counts.assign(static_cast<size_t>(std::max(rowCount, 0)), kUnchecked);
    m_misspelt = 0;
    m_unchecked = rowCount;
    m_cursor = 0;
}

void DocumentSpelling::recheckMisspelt()
{
    for (int row = 0; row < rowCount(); ++row)
        if (m_counts[static_cast<size_t>(row)] > 0)
            forget(row);
    m_cursor = 0;
}

void DocumentSpelling::forget(int row)
{
    int16_t &count = m_counts[static_cast<size_t>(row)];
    // An unchecked row holds -1 and is already in m_unchecked: going on would add 1 to the total
    // and count the row twice.
    if (count == kUnchecked)
        return;
    m_misspelt -= count;
    count = kUnchecked;
    ++m_unchecked;
}

void DocumentSpelling::check(const document::DocumentTable &table, int row)
{
    // Taking the old count out first makes a recheck balance: with a total of 10, a row going from
    // 3 to 1 gives 7, then 8, and m_unchecked ends where it began.
    forget(row);
    const int found = m_checker.findMisspelt(table.row(row).text);
    // Capped at 32767, the most an int16_t holds. The total adds the stored value, not found, so
    // forget later subtracts the same amount.
    m_counts[static_cast<size_t>(row)] = static_cast<int16_t>(std::min(found, 0x7FFF));
    m_misspelt += m_counts[static_cast<size_t>(row)];
    --m_unchecked;
}

void DocumentSpelling::rowChanged(const document::DocumentTable &table, int row)
{
    if (row >= 0 && row < rowCount() && row < table.rowCount())
        check(table, row);
}

void DocumentSpelling::rowsInserted(int first, int count)
{
    m_counts.insert(m_counts.begin() + first, static_cast<size_t>(count), kUnchecked);
    m_unchecked += count;
    // Moved back so that checkSome reaches the new rows next; checked rows on the way are skipped.
    if (first < m_cursor)
        m_cursor = first;
}

void DocumentSpelling::rowsRemoved(int first, int count)
{
    for (int row = first; row < first + count; ++row) {
        const int16_t c = m_counts[static_cast<size_t>(row)];
        if (c == kUnchecked)
            --m_unchecked;
        else
            m_misspelt -= c;
    }
    m_counts.erase(m_counts.begin() + first, m_counts.begin() + first + count);
    // A cursor at 10 becomes 7 when 3 rows go at 4, and 8 when they go at 8, since it stood inside
    // the removed rows.
    if (m_cursor > first)
        m_cursor = std::max(first, m_cursor - count);
}

void DocumentSpelling::checkRows(const document::DocumentTable &table, int first, int last)
{
    last = std::min({last, rowCount() - 1, table.rowCount() - 1});
    for (int row = std::max(first, 0); row <= last; ++row)
        if (m_counts[static_cast<size_t>(row)] == kUnchecked)
            check(table, row);
}

bool DocumentSpelling::checkSome(const document::DocumentTable &table, std::chrono::nanoseconds budget)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + budget;
    if (rowCount() != table.rowCount())
        return false; // not in step with the table: the caller resets first
    const int rows = rowCount();
    // The clock is read every few rows: a row takes a microsecond or two.
    constexpr int kRowsPerLook = 64;
    // Some row is unchecked while this holds, so wrapping the cursor is sure to find it. The clock
    // is read after a slice, so even a zero budget makes progress.
    while (m_unchecked > 0) {
        if (m_cursor >= rows)
            m_cursor = 0;
        const int stop = std::min(rows, m_cursor + kRowsPerLook);
        for (; m_cursor < stop; ++m_cursor)
            if (m_counts[static_cast<size_t>(m_cursor)] == kUnchecked)
                check(table, m_cursor);
        if (Clock::now() >= end)
            break;
    }
    return m_unchecked == 0;
}

int DocumentSpelling::step(int from, bool forward) const
{
    const int n = rowCount();
    if (n == 0)
        return -1;
    // Starts one step outside the rows, so that the first step lands on row 0 going forward or n -
    // 1 going back.
    if (from < 0 || from >= n)
        from = forward ? n - 1 : 0;
    // Running i up to n tries from itself last: with 5 rows and from 3, forward visits 4, 0, 1, 2,
    // 3. Unchecked rows hold -1 and are passed over.
    for (int i = 1; i <= n; ++i) {
        const int row = forward ? (from + i) % n : (from - i + n) % n;
        if (m_counts[static_cast<size_t>(row)] > 0)
            return row;
    }
    return -1;
}

} // namespace quillet::spelling
