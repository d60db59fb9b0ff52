/*
 * Finds and counts the characters the current font map cannot write, walking rows in document
 * order and leaving the verdict on each character to GXT2Rus.
 */
#include "document/unwritable.h"

#include "encoding/gxt2rus.h"

namespace quillet::document {

size_t UnwritableInRow(RowView row)
{
    if (row.name.empty())
        return 0;
    return GXT2Rus::CountUnwritable(row.text);
}

std::optional<UnwritableAt> FirstUnwritable(const DocumentTable &table)
{
    for (int r = 0; r < table.rowCount(); ++r) {
        const RowView row = table.row(r);
        // A zero also covers a nameless row, whose text may hold such characters without any being
        // saved.
        if (UnwritableInRow(row) == 0)
            continue;
        for (size_t i = 0; i < row.text.size(); ++i)
            if (!GXT2Rus::IsWritable(row.text[i]))
                return UnwritableAt {r, i};
    }
    return std::nullopt;
}

std::string UnwritableCountText(const UnwritableCount &count)
{
    return std::to_string(count.characters) + (count.characters == 1 ? " character in " : " characters in ")
        + std::to_string(count.rows) + (count.rows == 1 ? " row" : " rows");
}

} // namespace quillet::document
