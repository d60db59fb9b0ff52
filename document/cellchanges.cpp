#include "document/cellchanges.h"

namespace quillet::document {

CellChanges::CellChanges(std::initializer_list<CellSwap> cells)
{
    m_cells.reserve(cells.size());
    for (const CellSwap &c : cells)
        add(c.row, c.column, c.bytes);
}

void CellChanges::add(int row, int column, std::string_view bytes)
{
    m_cells.push_back({row, column, m_bytes.size(), bytes.size()});
    m_bytes.append(bytes);
}

std::vector<CellSwap> CellChanges::swaps() const
{
    std::vector<CellSwap> all;
    all.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        all.push_back((*this)[i]);
    return all;
}

void CellChanges::exchangeWith(DocumentTable &table, bool forward)
{
    // The cells' present bytes go into a fresh buffer while the table takes
    // the kept ones; the cells keep their order, whatever the order of work.
    std::string taken;
    taken.reserve(m_bytes.size());
    auto one = [&](Cell &cell) {
        const std::string_view kept(m_bytes.data() + cell.offset, cell.size);
        const RowView present = table.row(cell.row);
        const std::string_view now = cell.column == 0 ? present.name : present.text;
        const size_t at = taken.size();
        bool swapped = true;
        if (cell.column == 0) {
            taken.append(now); // before the rename frees the old bytes
            swapped = table.setName(cell.row, kept) == NameCheck::Accepted;
            if (!swapped) {
                taken.resize(at);
                taken.append(kept);
            }
        } else {
            taken.append(now);
            table.setText(cell.row, kept);
        }
        cell.offset = at;
        cell.size = taken.size() - at;
    };
    if (forward) {
        for (Cell &cell : m_cells)
            one(cell);
    } else {
        for (auto cell = m_cells.rbegin(); cell != m_cells.rend(); ++cell)
            one(*cell);
    }
    m_bytes = std::move(taken);
}

} // namespace quillet::document
