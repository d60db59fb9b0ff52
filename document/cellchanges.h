#pragma once

// Changes of cells as the undo history keeps them and the document's
// observers are told them: which cells, and the bytes each held before.

#include "document/documenttable.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::document {

// One cell of a change with its bytes, owned: for single cells and checks.
struct CellSwap
{
    int row = 0;
    int column = 0; // 0 the name, 1 the text
    std::string bytes;
    bool operator==(const CellSwap &) const = default;
};

// The cells of one change that the history keeps, each with the bytes the
// cell does not hold at the moment (before the change has been undone, the
// cell's old bytes; after it, the new ones). Every cell's bytes lie in one
// buffer, so a change of a million cells makes no allocation per cell.
class CellChanges
{
public:
    CellChanges() = default;
    CellChanges(std::initializer_list<CellSwap> cells);

    // Appends a cell holding bytes (which must not lie in this change).
    void add(int row, int column, std::string_view bytes);
    void reserve(size_t cells) { m_cells.reserve(cells); }

    size_t size() const { return m_cells.size(); }
    bool empty() const { return m_cells.empty(); }
    int row(size_t i) const { return m_cells[i].row; }
    int column(size_t i) const { return m_cells[i].column; }
    // Returns the bytes of cell i, valid until the change is changed.
    std::string_view bytes(size_t i) const { return {m_bytes.data() + m_cells[i].offset, m_cells[i].size}; }
    // Returns a copy of cell i.
    CellSwap operator[](size_t i) const { return {row(i), column(i), std::string(bytes(i))}; }
    // Returns a copy of every cell, in order; for checks and tests.
    std::vector<CellSwap> swaps() const;

    // Swaps each cell's bytes with what table holds there: in order when
    // forward, in reverse order otherwise, so each name is valid at its turn.
    // A refused name is left as it was, and so are its bytes.
    void exchangeWith(DocumentTable &table, bool forward);

private:
    struct Cell
    {
        int row;
        int column;
        size_t offset;
        size_t size;
    };
    std::vector<Cell> m_cells;
    std::string m_bytes;
};

} // namespace quillet::document
