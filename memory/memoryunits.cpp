/*
 * Packs the texts of all units end to end in one buffer and finds them again by offset and sizes.
 * Joining two memories therefore means joining their buffers and shifting the offsets. An FXT pair
 * becomes units by matching the rows of the two files by name, in the order of the source file.
 */
#include "memory/memoryunits.h"

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/cp1251.h"

#include <unordered_map>

namespace quillet::memory {

void MemoryUnits::add(std::string_view source, std::string_view translation, int origin, int32_t tag)
{
    // Must come before the appends: the buffer's size at this point is where the unit will start.
    // The translation follows the source directly, with no separator.
    m_units.push_back({m_bytes.size(), static_cast<uint32_t>(source.size()), static_cast<uint32_t>(translation.size()),
                       origin, tag});
    m_bytes.append(source);
    m_bytes.append(translation);
}

void MemoryUnits::reserve(size_t units, size_t bytes)
{
    m_units.reserve(units);
    m_bytes.reserve(bytes);
}

void MemoryUnits::append(const MemoryUnits &other)
{
    reserve(size() + other.size(), m_bytes.size() + other.m_bytes.size());
    const uint64_t shift = m_bytes.size();
    m_bytes += other.m_bytes;
    for (Unit u : other.m_units) {
        // Offsets count from the start of other's buffer; with 100 bytes already here, its unit at
        // 0 moves to 100.
        u.at += shift;
        m_units.push_back(u);
    }
}

MemoryUnits LoadFxtPair(const std::string &sourcePath, const std::string &translationPath, int origin,
                        files::IoLimits *limits)
{
    document::DocumentTable source, translation;
    document::LoadFxtFile(sourcePath, source, limits);
    document::LoadFxtFile(translationPath, translation, limits);
    // The translation's rows by upper-cased name.
    std::unordered_map<std::string, int> rowOf;
    rowOf.reserve(static_cast<size_t>(translation.rowCount()));
    for (int r = 0; r < translation.rowCount(); ++r) {
        const document::RowView row = translation.row(r);
        if (!row.name.empty())
            rowOf.emplace(encoding::UpperCp1251(row.name), r);
    }
    MemoryUnits units;
    for (int r = 0; r < source.rowCount(); ++r) {
        const document::RowView row = source.row(r);
        if (row.name.empty())
            continue;
        const auto found = rowOf.find(encoding::UpperCp1251(row.name));
        if (found == rowOf.end())
            continue;
        const std::string_view text = translation.row(found->second).text;
        // An empty text or one equal to the source is taken as not translated and gives no unit.
        if (!text.empty() && text != row.text)
            units.add(row.text, text, origin);
    }
    return units;
}

} // namespace quillet::memory
