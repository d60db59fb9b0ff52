/*
 * Serves one column without data, whose row count changes in fit() alone.
 */
#include "ui/rowslotsmodel.h"

#include <algorithm>
#include <climits>

namespace quillet::ui {

bool RowSlotsModel::fit(int rows)
{
    constexpr int kSpare = 64;
    if (rows <= m_slots && (m_slots <= kSpare || rows >= m_slots / 4))
        return false;
    // 1000 rows get 1000 + 250 + 64 = 1314 slots, kept until the rows pass 1314 or fall below 328.
    // The wider type keeps the sum from overflowing.
    const long long count = static_cast<long long>(rows) + rows / 4 + kSpare;
    beginResetModel();
    m_slots = static_cast<int>(std::min<long long>(count, INT_MAX));
    endResetModel();
    return true;
}

int RowSlotsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_slots;
}

int RowSlotsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant RowSlotsModel::data(const QModelIndex &, int) const
{
    return {};
}

} // namespace quillet::ui
