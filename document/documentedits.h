#pragma once

// The edits undo and redo make to the document's rows, and the side that
// carries them out, so that whoever shows the document keeps its views in
// step with the rows.

#include "document/documenttable.h"

#include <string>
#include <vector>

namespace quillet::document {

// One cell of a change that the history keeps: the bytes the cell does not
// hold at the moment (before the change has been undone, the cell's old
// bytes; after it, the new ones). Undo and redo swap them with the cell, so
// a change of a million cells holds one string per cell and copies none.
struct CellSwap
{
    int row = 0;
    int column = 0; // 0 the name, 1 the text
    std::string bytes;
    bool operator==(const CellSwap &) const = default;
};

class DocumentEditor
{
public:
    virtual ~DocumentEditor() = default;
    // Swaps each cell of swaps with its bytes: in order when forward, in
    // reverse order otherwise. Each name is valid at its turn.
    virtual void exchangeCells(std::vector<CellSwap> &swaps, bool forward) = 0;
    // Inserts contents as a row before row (0 ... row count).
    virtual void restoreRow(int row, const Row &contents) = 0;
    // Removes the row at row.
    virtual void dropRow(int row) = 0;
};

// Carries the edits out on the table itself, for work without views.
class TableEditor : public DocumentEditor
{
public:
    explicit TableEditor(DocumentTable &table) : m_table(table) {}
    void exchangeCells(std::vector<CellSwap> &swaps, bool forward) override;
    void restoreRow(int row, const Row &contents) override;
    void dropRow(int row) override;

    // Sets one cell of table to bytes; a refused name is left as it was.
    // Returns whether the cell holds bytes afterwards.
    static bool setCell(DocumentTable &table, int row, int column, const std::string &bytes);
    // Swaps one cell of table with swap.bytes; a refused name is left as it
    // was, and so are the bytes.
    static void exchangeCell(DocumentTable &table, CellSwap &swap);

private:
    DocumentTable &m_table;
};

} // namespace quillet::document
