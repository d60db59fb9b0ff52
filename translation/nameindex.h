#pragma once

// The rows of a table by name, without regard to case: a flat index built
// once over a table that does not change while the index is used (a source
// text, both sources of an update).

#include "document/documenttable.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillet::translation {

class NameIndex
{
public:
    // Indexes the named rows of table, whose names are unique (as the
    // table's rules keep them).
    void build(const document::DocumentTable &table);
    void clear() { m_index.clear(), m_named = 0; }

    // Returns the row of table (the one indexed) named name in any case, or
    // -1.
    int find(const document::DocumentTable &table, std::string_view name) const;
    // Returns the number of named rows indexed.
    int named() const { return m_named; }

private:
    // Open addressing: the name's hash in the high 32 bits, the row + 1 in
    // the low ones; 0 is empty.
    std::vector<uint64_t> m_index;
    int m_named = 0;
};

} // namespace quillet::translation
