/*
 * Carries out the changes of undo and redo directly on the table: a cell trades bytes with its
 * swap, so the same list serves both directions.
 */
#include "document/documentedits.h"

namespace quillet::document {

bool TableEditor::setCell(DocumentTable &table, int row, int column, const std::string &bytes)
{
    if (column == 0)
        return table.setName(row, bytes) == NameCheck::Accepted;
    table.setText(row, bytes);
    return true;
}

void TableEditor::exchangeCell(DocumentTable &table, CellSwap &swap)
{
    if (swap.column != 0) {
        // The cell's old text goes into a buffer kept between calls, so a
        // million swaps do not allocate a million strings.
        thread_local std::string old;
        // Copied out first, since setText overwrites or frees the bytes the row's view points at.
        old.assign(table.row(swap.row).text);
        table.setText(swap.row, swap.bytes);
        swap.bytes.assign(old);
        return;
    }
    std::string old(table.row(swap.row).name);
    if (table.setName(swap.row, swap.bytes) == NameCheck::Accepted)
        swap.bytes = std::move(old);
}

void TableEditor::exchangeCells(std::vector<CellSwap> &swaps, bool forward)
{
    if (forward) {
        for (CellSwap &s : swaps)
            exchangeCell(m_table, s);
    } else {
        // With A renamed to B and then C to A, undoing in order would ask for A while the other
        // row still holds it, a refused duplicate.
        for (auto s = swaps.rbegin(); s != swaps.rend(); ++s)
            exchangeCell(m_table, *s);
    }
}

void TableEditor::restoreRow(int row, const Row &contents)
{
    m_table.insertRow(row, contents.name, contents.text);
}

void TableEditor::dropRow(int row)
{
    m_table.removeRow(row);
}

} // namespace quillet::document
