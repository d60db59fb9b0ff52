/*
 * Counts a matcher's hits in the cells of a table, steps from hit to hit, and replaces hits. The
 * result is a list of cells sorted by row and column, each with its count and the number of hits
 * ahead of it, plus the matching rows and the total. Spans are not stored: stepping matches the
 * cell's present bytes again. run comes first, as it sets the table, which has to outlive the
 * result; after an edit of the table the update methods bring the lists in step. The replace
 * functions write to the table alone and leave any search result to be updated by the caller.
 */
#include "search/documentsearch.h"

#include "encoding/cp1251.h"

#include <algorithm>

namespace quillet::search {

void DocumentSearch::clear()
{
    // Without a table the update methods return at once and runNarrowing falls back to a full run.
    // The source text callback is kept.
    m_table = nullptr;
    m_matcher = text::TextMatcher();
    m_cells.clear();
    m_rows.clear();
    m_total = 0;
}

void DocumentSearch::run(const document::DocumentTable &table, const text::TextMatcher &matcher)
{
    clear();
    m_table = &table;
    m_matcher = matcher;
    // A counting range, so that scanRows can take all rows or a list of rows through the same loop
    // without a vector of every row number being built. With count 3 it yields 0, 1, 2.
    struct AllRows
    {
        int count;
        struct It
        {
            int r;
            int operator*() const { return r; }
            It &operator++() { ++r; return *this; }
            bool operator!=(const It &o) const { return r != o.r; }
        };
        It begin() const { return {0}; }
        It end() const { return {count}; }
    };
    scanRows(AllRows {table.rowCount()});
}

// Looks again only at rows that matched before: if those were 2, 5 and 9, three rows are scanned.
// This holds because a narrowing matcher finds nothing in other rows, and because the updates have
// kept m_rows in step with the table. Another table or a matcher that does not narrow gets a full
// run.
void DocumentSearch::runNarrowing(const document::DocumentTable &table, const text::TextMatcher &matcher)
{
    if (m_table != &table || !matcher.narrows(m_matcher)) {
        run(table, matcher);
        return;
    }
    // Taken out before the lists are cleared, since scanRows fills m_rows anew while it walks the
    // old one.
    std::vector<int> rows = std::move(m_rows);
    m_cells.clear();
    m_rows.clear();
    m_total = 0;
    m_matcher = matcher;
    scanRows(rows);
}

// Appends to the lists, so they must be empty and rows must ascend. Cells with 2, 1 and 3 matches
// get before 0, 2 and 3, and the total becomes 6. An inactive matcher leaves the result empty.
template <typename Rows>
void DocumentSearch::scanRows(const Rows &rows)
{
    if (!m_matcher.isActive())
        return;
    for (int r : rows) {
        const size_t at = m_cells.size();
        if (!countRow(r, m_cells))
            continue;
        for (size_t i = at; i < m_cells.size(); ++i) {
            m_cells[i].before = m_total;
            m_total += m_cells[i].count;
        }
        m_rows.push_back(r);
    }
}

// Appends a cell for each searched column with a match, and leaves before at 0 for the caller to
// fill in. The order of the pushes has to be that of the column numbers, or the binary search in
// cellAtOrAfter fails.
bool DocumentSearch::countRow(int r, std::vector<Cell> &cells) const
{
    const document::RowView row = m_table->row(r);
    const size_t before = cells.size();
    if (m_matcher.searchesNames() && !row.name.empty())
        if (int n = m_matcher.count(row.name))
            cells.push_back({r, kNameColumn, n, 0});
    if (m_matcher.searchesTexts() && !row.text.empty())
        if (int n = m_matcher.count(row.text))
            cells.push_back({r, kTextColumn, n, 0});
    if (m_matcher.searchesSource() && m_sourceTexts)
        if (const std::optional<std::string_view> source = m_sourceTexts(r); source && !source->empty())
            if (int n = m_matcher.count(*source))
                cells.push_back({r, kSourceColumn, n, 0});
    return cells.size() > before;
}

// Call it after the table has changed: new rows are read from the table under their new numbers,
// while the lists still hold the old ones. With first 4, removed 2 and inserted 0, the cells of
// rows 4 and 5 go and a cell of row 7 moves to row 5.
void DocumentSearch::replaceRows(int first, int removed, int inserted)
{
    if (!m_table || !m_matcher.isActive() || first < 0)
        return;
    std::vector<Cell> fresh;
    std::vector<int> freshRows;
    for (int r = first; r < first + inserted && r < m_table->rowCount(); ++r)
        if (countRow(r, fresh))
            freshRows.push_back(r);
    const int shift = inserted - removed;

    const auto cellBefore = [](const Cell &c, int r) { return c.row < r; };
    auto from = std::lower_bound(m_cells.begin(), m_cells.end(), first, cellBefore);
    auto to = std::lower_bound(from, m_cells.end(), first + removed, cellBefore);
    // Kept as an index, because the erase and insert below invalidate the iterators.
    const size_t at = static_cast<size_t>(from - m_cells.begin());
    m_cells.insert(m_cells.erase(from, to), fresh.begin(), fresh.end());
    // The cells from the change on: the later ones move, and every one
    // counts the matches ahead of it again.
    int before = at == 0 ? 0 : m_cells[at - 1].before + m_cells[at - 1].count;
    for (size_t i = at; i < m_cells.size(); ++i) {
        // Fresh cells already carry their new row numbers; only those behind them shift.
        if (i >= at + fresh.size())
            m_cells[i].row += shift;
        m_cells[i].before = before;
        before += m_cells[i].count;
    }
    // Past the last cell, the running count is the total, also when the change lay behind every
    // cell and the loop did not run.
    m_total = before;

    // The same splice for the list of rows, which runNarrowing depends on.
    auto rowsFrom = std::lower_bound(m_rows.begin(), m_rows.end(), first);
    auto rowsTo = std::lower_bound(rowsFrom, m_rows.end(), first + removed);
    const size_t rowsAt = static_cast<size_t>(rowsFrom - m_rows.begin());
    m_rows.insert(m_rows.erase(rowsFrom, rowsTo), freshRows.begin(), freshRows.end());
    if (shift != 0)
        for (size_t i = rowsAt + freshRows.size(); i < m_rows.size(); ++i)
            m_rows[i] += shift;
}

// One row out and one in, so no later row moves.
void DocumentSearch::updateRow(int row)
{
    if (m_table && row < m_table->rowCount())
        replaceRows(row, 1, 1);
}

void DocumentSearch::rowsInserted(int first, int count)
{
    replaceRows(first, 0, count);
}

void DocumentSearch::rowsRemoved(int first, int count)
{
    replaceRows(first, count, 0);
}

// Recounts many rows in one pass instead of moving the tail of the lists once per row. It shifts
// no row numbers, so it suits edits that leave the rows in place.
void DocumentSearch::updateRows(std::vector<int> rows)
{
    if (!m_table || !m_matcher.isActive())
        return;
    if (!std::is_sorted(rows.begin(), rows.end()))
        std::sort(rows.begin(), rows.end());
    // A row listed twice would have its fresh cells added twice.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One merge of the kept cells with the recounted rows, in row order.
    std::vector<Cell> cells;
    cells.reserve(m_cells.size());
    std::vector<int> found;
    found.reserve(m_rows.size());
    int total = 0;
    // Cells arrive in row order, so comparing with the last row found is enough to list each row
    // once.
    auto keep = [&](const Cell &c) {
        cells.push_back({c.row, c.column, c.count, total});
        total += c.count;
        if (found.empty() || found.back() != c.row)
            found.push_back(c.row);
    };
    std::vector<Cell> recounted;
    auto old = m_cells.cbegin();
    for (int r : rows) {
        if (r < 0 || r >= m_table->rowCount())
            continue;
        for (; old != m_cells.cend() && old->row < r; ++old)
            keep(*old);
        // Steps over the row's old cells, which drops them. With old cells in rows 1, 4 and 6 and
        // row 4 to update, 1 is kept, 4 is counted afresh, and 6 is kept by the loop at the end.
        for (; old != m_cells.cend() && old->row == r; ++old) {
        }
        recounted.clear();
        countRow(r, recounted);
        for (const Cell &c : recounted)
            keep(c);
    }
    for (; old != m_cells.cend(); ++old)
        keep(*old);
    m_cells = std::move(cells);
    m_rows = std::move(found);
    m_total = total;
}

// Returns a view of the cell as it is now, not as it was when counted; a missing source text gives
// an empty view.
std::string_view DocumentSearch::bytesOf(const Cell &cell) const
{
    if (cell.row >= m_table->rowCount())
        return {}; // rows removed since the run
    if (cell.column == kSourceColumn)
        return m_sourceTexts ? m_sourceTexts(cell.row).value_or(std::string_view()) : std::string_view();
    const document::RowView row = m_table->row(cell.row);
    return cell.column == kNameColumn ? row.name : row.text;
}

// Compares row first and column second, the order the cells are stored in; returns the end when
// all cells lie before the position.
std::vector<DocumentSearch::Cell>::const_iterator DocumentSearch::cellAtOrAfter(int row, int column) const
{
    return std::lower_bound(m_cells.begin(), m_cells.end(), std::make_pair(row, column),
                            [](const Cell &c, const std::pair<int, int> &at) {
                                return std::make_pair(c.row, c.column) < at;
                            });
}

int DocumentSearch::countIn(int row, int column) const
{
    auto cell = cellAtOrAfter(row, column);
    return cell != m_cells.end() && cell->row == row && cell->column == column ? cell->count : 0;
}

FoundMatch DocumentSearch::matchIn(const Cell &cell, int index) const
{
    const std::vector<text::MatchSpan> spans = m_matcher.matches(bytesOf(cell));
    if (spans.empty()) // the cell changed after the run: a mark without a span
        return {cell.row, cell.column, text::MatchSpan {}, cell.before + 1};
    // The index may come from a count taken before the cell was edited, so it is held to the spans
    // there are now. The number returned counts from 1 over the whole document: before 4 and index
    // 2 give match 7.
    index = std::clamp(index, 0, static_cast<int>(spans.size()) - 1);
    return {cell.row, cell.column, spans[static_cast<size_t>(index)], cell.before + index + 1};
}

// Takes the first match starting at or after offset in the given cell, else the first one of the
// next cell, wrapping to the top after the last. With before 3 and spans starting at 0, 6 and 12,
// offset 1 gives the span at 6 as match 5.
std::optional<FoundMatch> DocumentSearch::firstFrom(int row, int column, int offset) const
{
    if (m_cells.empty())
        return std::nullopt;
    auto cell = cellAtOrAfter(row, column);
    if (cell != m_cells.end() && cell->row == row && cell->column == column) {
        const std::vector<text::MatchSpan> spans = m_matcher.matches(bytesOf(*cell));
        for (size_t i = 0; i < spans.size(); ++i)
            if (spans[i].start >= offset)
                return FoundMatch {row, column, spans[i], cell->before + static_cast<int>(i) + 1};
        ++cell;
    }
    if (cell == m_cells.end())
        cell = m_cells.begin();
    return matchIn(*cell, 0);
}

std::optional<FoundMatch> DocumentSearch::next(const FoundMatch &current) const
{
    if (m_cells.empty())
        return std::nullopt;
    // One past the start excludes the current match itself. Going by position and not by index
    // lets this work after the cell was edited.
    return firstFrom(current.row, current.column, current.span.start + 1);
}

std::optional<FoundMatch> DocumentSearch::previous(const FoundMatch &current) const
{
    if (m_cells.empty())
        return std::nullopt;
    auto cell = cellAtOrAfter(current.row, current.column);
    if (cell != m_cells.end() && cell->row == current.row && cell->column == current.column) {
        const std::vector<text::MatchSpan> spans = m_matcher.matches(bytesOf(*cell));
        // Goes backwards for the nearest earlier start; the test before the decrement ends the
        // loop at 0 without the unsigned index wrapping.
        for (size_t i = spans.size(); i-- > 0;)
            if (spans[i].start < current.span.start)
                return FoundMatch {cell->row, cell->column, spans[i], cell->before + static_cast<int>(i) + 1};
    }
    // Whether or not the current cell is still listed, the one wanted is just ahead of this
    // position; from the first cell it wraps to the last. The list is not empty here, so stepping
    // back is valid.
    if (cell == m_cells.begin())
        cell = m_cells.end();
    --cell;
    return matchIn(*cell, cell->count - 1);
}

// Returns the first row in table order. An empty name finds nothing, so rows without a name are
// not taken for a hit.
int FindNameRow(const document::DocumentTable &table, std::string_view name)
{
    if (name.empty())
        return -1;
    for (int r = 0; r < table.rowCount(); ++r)
        if (encoding::EqualsIgnoringCaseCp1251(table.row(r).name, name))
            return r;
    return -1;
}

namespace {

// Renames row to name when the table takes it; otherwise counts the refusal.
void renameOrRefuse(document::DocumentTable &table, int row, std::string name, ReplaceOutcome &outcome, int matches)
{
    const document::NameCheck check = table.checkName(name, row);
    if (check != document::NameCheck::Accepted) {
        // Only the first refusal supplies the message; later ones just raise the count.
        if (outcome.refusedNames++ == 0)
            outcome.firstRefusal = document::NameCheckMessage(check, name);
        return;
    }
    // The old name has to be recorded before setName overwrites it.
    outcome.changes.add(row, kNameColumn, table.row(row).name);
    table.setName(row, name);
    outcome.replaced += matches;
}

} // namespace

ReplaceOutcome ReplaceMatch(document::DocumentTable &table, const text::TextMatcher &matcher, const FoundMatch &match,
                            const QString &replacement)
{
    ReplaceOutcome outcome;
    // Source texts are not part of the table, so a match there cannot be replaced.
    if (match.row < 0 || match.row >= table.rowCount() || match.column == kSourceColumn)
        return outcome;
    const document::RowView row = table.row(match.row);
    const std::string cell(match.column == kNameColumn ? row.name : row.text);
    // The cell may have become shorter since the match was found: start 5 and length 4 do not fit
    // 8 bytes, and nothing is changed.
    if (static_cast<size_t>(match.span.start + match.span.length) > cell.size())
        return outcome;
    std::optional<std::string> with = matcher.replacementFor(cell, match.span, replacement);
    if (!with) {
        outcome.unwritable = true;
        return outcome;
    }
    std::string after = cell;
    after.replace(static_cast<size_t>(match.span.start), static_cast<size_t>(match.span.length), *with);
    // A replacement that gives the same bytes records no change and counts as none replaced.
    if (after == cell)
        return outcome;
    if (match.column == kNameColumn) {
        renameOrRefuse(table, match.row, std::move(after), outcome, 1);
        return outcome;
    }
    outcome.changes.add(match.row, kTextColumn, cell);
    table.setText(match.row, after);
    outcome.replaced = 1;
    return outcome;
}

// Goes through the rows in order, writing as it goes, so a name is checked against a table that
// holds the earlier renames. A refused name does not end the run, but an unwritable replacement
// does; what was replaced before it stays in the table and is listed in changes.
ReplaceOutcome ReplaceAll(document::DocumentTable &table, const text::TextMatcher &matcher, const QString &replacement,
                          bool includeNames)
{
    ReplaceOutcome outcome;
    if (!matcher.isActive())
        return outcome;
    const bool names = includeNames && matcher.searchesNames();
    const bool texts = matcher.searchesTexts();
    std::string after;
    for (int r = 0; r < table.rowCount(); ++r) {
        if (const std::string_view name = table.row(r).name; names && !name.empty()) {
            const int n = matcher.replaceAllInto(name, replacement, after);
            if (n < 0) {
                outcome.unwritable = true;
                break;
            }
            if (n > 0 && after != name)
                renameOrRefuse(table, r, std::move(after), outcome, n);
        }
        // Read again: a rename above moved the row's bytes.
        if (const std::string_view text = table.row(r).text; texts && !text.empty()) {
            const int n = matcher.replaceAllInto(text, replacement, after);
            if (n < 0) {
                outcome.unwritable = true;
                break;
            }
            // Matches count as replaced only when the cell's bytes really differ afterwards.
            if (n > 0 && after != text) {
                outcome.changes.add(r, kTextColumn, text);
                table.setText(r, after);
                outcome.replaced += n;
            }
        }
    }
    return outcome;
}

} // namespace quillet::search
