#pragma once

// Searching the whole document: every match of a TextMatcher over the rows,
// counted once so the find bar can say "N of M" and step from match to
// match in both directions with wrap-around; going to a name; and Replace
// and Replace All, which keep every name rule.

#include "document/cellchanges.h"
#include "document/documenttable.h"
#include "text/textmatcher.h"

#include <QString>

#include <functional>

#include <optional>
#include <string>
#include <vector>

namespace quillet::search {

// The columns of a row, as the table shows them; the source column holds
// the texts of the source a translation is made from, never changed here.
constexpr int kNameColumn = 0;
constexpr int kTextColumn = 1;
constexpr int kSourceColumn = 2;

// A match found in the document. ordinal counts from 1 in document order.
struct FoundMatch
{
    int row = -1;
    int column = kNameColumn;
    text::MatchSpan span;
    int ordinal = 0;
    bool operator==(const FoundMatch &) const = default;
};

class DocumentSearch
{
public:
    // The source text of a row (Windows-1251 bytes), nothing when it has
    // none.
    using SourceTexts = std::function<std::optional<std::string_view>(int row)>;
    // Gives the source column's texts to the searches that look at the
    // source (nullptr: no source column); from the next run on.
    void setSourceTexts(SourceTexts texts) { m_sourceTexts = std::move(texts); }

    // Finds every match of matcher in table. The search refers to table
    // until the next run or clear; run again after the table changes (until
    // then, stepping gives cells whose text no longer matches an empty span
    // rather than failing).
    void run(const document::DocumentTable &table, const text::TextMatcher &matcher);
    // Runs matcher over the rows the last run found only, when it narrows
    // that run's matcher (a character typed on) and table is the same;
    // otherwise over every row. The caller makes sure the table has not
    // changed since the last run.
    void runNarrowing(const document::DocumentTable &table, const text::TextMatcher &matcher);
    void clear();
    // Counts the matches of row again after a change of its cells alone;
    // the other rows keep theirs.
    void updateRow(int row);
    // Follows count rows inserted into the table before row first (they
    // are searched) or removed from it at first: the rows after them keep
    // their matches and move with them.
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
    // Counts the matches of rows again after a change of their cells alone
    // (a Replace All); the other rows keep theirs.
    void updateRows(std::vector<int> rows);

    const text::TextMatcher &matcher() const { return m_matcher; }
    // Returns the number of matches in the document.
    int total() const { return m_total; }
    // Returns the number of matches in one cell.
    int countIn(int row, int column) const;
    // Returns the rows holding a match, in order.
    const std::vector<int> &matchingRows() const { return m_rows; }

    // Returns the first match at or after byte offset of (row, column), in
    // document order, wrapping to the first match; nothing when none.
    std::optional<FoundMatch> firstFrom(int row, int column, int offset) const;
    // Returns the match after / before current, wrapping at the ends.
    std::optional<FoundMatch> next(const FoundMatch &current) const;
    std::optional<FoundMatch> previous(const FoundMatch &current) const;

private:
    struct Cell
    {
        int row;
        int column;
        int count;
        int before; // matches in the cells ahead of this one
    };
    std::vector<Cell>::const_iterator cellAtOrAfter(int row, int column) const;
    FoundMatch matchIn(const Cell &cell, int index) const;
    std::string_view bytesOf(const Cell &cell) const;
    template <typename Rows>
    void scanRows(const Rows &rows);
    // Appends the cells of table row r that hold a match to cells; returns
    // whether there was any.
    bool countRow(int r, std::vector<Cell> &cells) const;
    // Replaces the cells of the removed rows from first on with those of
    // the inserted rows that now stand there, and moves the rows after them.
    void replaceRows(int first, int removed, int inserted);

    const document::DocumentTable *m_table = nullptr;
    SourceTexts m_sourceTexts;
    text::TextMatcher m_matcher;
    std::vector<Cell> m_cells;
    std::vector<int> m_rows;
    int m_total = 0;
};

// Returns the row whose name equals name without regard to case (as names
// compare), or -1. An empty name is never found.
int FindNameRow(const document::DocumentTable &table, std::string_view name);

// What a replacement did: the cells it changed, in order, already applied
// to the table; each cell holds its old bytes.
struct ReplaceOutcome
{
    document::CellChanges changes;
    int replaced = 0;     // matches replaced
    int refusedNames = 0; // names left as they were
    std::string firstRefusal; // the table's message for the first refused name (UTF-8)
    bool unwritable = false;  // the replacement holds a character Windows-1251 cannot hold
};

// Replaces the match at (row, column, span) with replacement. A name that
// the table refuses is left as it was (refusedNames 1, firstRefusal its
// message); a match in the source column changes nothing.
ReplaceOutcome ReplaceMatch(document::DocumentTable &table, const text::TextMatcher &matcher, const FoundMatch &match,
                            const QString &replacement);

// Replaces every match in the texts, and in the names when includeNames
// (each only when the matcher searches it). A replaced name that the table
// refuses (a duplicate, an "=") is left as it was and counted; rows are
// taken in order, so a name freed by an earlier row may be taken by a later
// one.
ReplaceOutcome ReplaceAll(document::DocumentTable &table, const text::TextMatcher &matcher, const QString &replacement,
                          bool includeNames);

} // namespace quillet::search
