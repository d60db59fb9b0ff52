#pragma once

// A hash of a document's rows, in order, for the kill test: the session
// reports it after each change, the test compares the recovered rows with it.

#include "document/documenttable.h"

#include <cstdint>
#include <string_view>

inline uint64_t RowsHash(const quillet::document::DocumentTable &table)
{
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    auto add = [&](std::string_view bytes) {
        for (unsigned char c : bytes)
            hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0x100) * 1099511628211ull; // the end of a cell
    };
    for (int row = 0; row < table.rowCount(); ++row) {
        add(table.row(row).name);
        add(table.row(row).text);
    }
    return hash;
}
