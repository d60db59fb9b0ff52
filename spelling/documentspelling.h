#pragma once

// The spelling of every row of a document: how many words of each row's
// text are misspelt, kept up to date row by row as the document changes.
// A whole document is checked a slice at a time (checkSome), the rows the
// user looks at first (checkRows), so the window that drives it never waits
// for a million rows; an edited row is checked again at once. Names are
// never checked.

#include "document/documenttable.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace quillet::spelling {

class SpellChecker;

class DocumentSpelling
{
public:
    // Checks through checker, which must outlive it.
    explicit DocumentSpelling(SpellChecker &checker) : m_checker(checker) {}

    // Forgets every verdict: rowCount rows, none checked yet (a document
    // read, a dictionary opened or closed).
    void reset(int rowCount);
    // Marks every row that has misspelt words as not checked (a word was
    // accepted, which can only take marks away).
    void recheckMisspelt();

    // The text of row changed: it is checked again now.
    void rowChanged(const document::DocumentTable &table, int row);
    // count rows were inserted at first (not checked yet) / removed there.
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);

    // Checks the rows first ... last not checked yet (the rows in view).
    void checkRows(const document::DocumentTable &table, int first, int last);
    // Checks rows not checked yet, in order, until budget has passed.
    // Returns whether every row is checked.
    bool checkSome(const document::DocumentTable &table, std::chrono::nanoseconds budget);

    int rowCount() const { return static_cast<int>(m_counts.size()); }
    // Returns the misspelt words of row, or -1 while it is not checked.
    int misspeltIn(int row) const { return m_counts[static_cast<size_t>(row)]; }
    // The misspelt words of the rows checked, and how many rows those are.
    long long misspeltWords() const { return m_misspelt; }
    int checkedRows() const { return rowCount() - m_unchecked; }
    bool allChecked() const { return m_unchecked == 0; }

    // Returns the first row after from (before it when !forward) with a
    // misspelt word, wrapping at the ends and coming back to from last; -1
    // when no checked row has one. from may be -1.
    int step(int from, bool forward) const;

private:
    static constexpr int16_t kUnchecked = -1;
    void check(const document::DocumentTable &table, int row);
    void forget(int row);

    SpellChecker &m_checker;
    std::vector<int16_t> m_counts; // per row: misspelt words, or kUnchecked
    long long m_misspelt = 0;
    int m_unchecked = 0;
    int m_cursor = 0; // where checkSome goes on
};

} // namespace quillet::spelling
