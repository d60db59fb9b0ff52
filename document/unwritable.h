#pragma once

// The characters a Save would write as spaces: those of the texts of the
// rows it writes (a name and a text) that the current font map cannot
// write. The table keeps their count (DocumentTable::unwritable()); these
// find the first and say how many there are.

#include "document/documenttable.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quillet::document {

// Returns how many characters of row a Save writes as spaces: those of its
// text that the map cannot write, when the row has a name and a text (other
// rows are not saved).
size_t UnwritableInRow(RowView row);

// The first character a Save would write as a space, in document order.
struct UnwritableAt
{
    int row = 0;
    size_t at = 0; // in the row's text
};

// Returns where that first character is; nothing when there is none.
std::optional<UnwritableAt> FirstUnwritable(const DocumentTable &table);

// Returns "N characters in M rows", singular where it is one (UTF-8).
std::string UnwritableCountText(const UnwritableCount &count);

} // namespace quillet::document
