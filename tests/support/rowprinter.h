#pragma once

// Shows a document row readably when a check fails.

#include "document/documenttable.h"

#include <ostream>

namespace quillet::document {

inline void PrintTo(const Row &row, std::ostream *os)
{
    *os << "{\"" << row.name << "\", \"" << row.text << "\"}";
}

} // namespace quillet::document
