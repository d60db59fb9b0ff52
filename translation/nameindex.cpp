/*
 * Builds and searches a hash table of row numbers keyed by name without regard to case. Both
 * methods start at the same hashed slot and step forward with wraparound, so they must agree on
 * hash and mask. The names stay in the table, which find reads again to confirm a match.
 */
#include "translation/nameindex.h"

#include "encoding/cp1251.h"

#include <bit>

namespace quillet::translation {

void NameIndex::build(const document::DocumentTable &table)
{
    clear();
    const int n = table.rowCount();
    // A power of two lets the mask replace a division, and at least half the slots stay empty, so
    // probing ends: 4 rows ask for 10 and get 16 slots.
    m_index.assign(std::bit_ceil(static_cast<size_t>(n) * 2 + 2), 0);
    const size_t mask = m_index.size() - 1;
    for (int j = 0; j < n; ++j) {
        const std::string_view name = table.row(j).name;
        if (name.empty())
            continue;
        ++m_named;
        const uint64_t hash = encoding::HashIgnoringCaseCp1251(name);
        size_t at = hash & mask;
        while (m_index[at])
            at = (at + 1) & mask;
        m_index[at] = (hash >> 32 << 32) | (static_cast<uint64_t>(j) + 1);
    }
}

int NameIndex::find(const document::DocumentTable &table, std::string_view name) const
{
    if (name.empty() || m_index.empty())
        return -1;
    const size_t mask = m_index.size() - 1;
    const uint64_t hash = encoding::HashIgnoringCaseCp1251(name);
    for (size_t at = hash & mask; m_index[at]; at = (at + 1) & mask) {
        if ((m_index[at] >> 32) != (hash >> 32))
            continue;
        const int j = static_cast<int>(m_index[at] & 0xFFFFFFFFu) - 1;
        if (encoding::EqualsIgnoringCaseCp1251(table.row(j).name, name))
            return j;
    }
    return -1;
}

} // namespace quillet::translation
