#include "tools/fxtconv/fxtrows.h"

#include "encoding/cp1251.h"
#include "document/documenttable.h"
#include "document/fxtlines.h"
#include "encoding/gxt2rus.h"

#include <algorithm>
#include <cstring>

namespace quillet::fxtconv {

std::optional<LineMessage> NameRules::check(int line, std::string_view name, int column)
{
    if (name.empty())
        return std::nullopt;
    const void *equals = std::memchr(name.data(), '=', name.size());
    if (equals)
        return LineMessage {line, column + static_cast<int>(static_cast<const char *>(equals) - name.data()),
                            document::EqualsSignMessage()};
    const uint64_t hash = hashUpper(name);
    if (2 * (m_entries.size() + 1) > m_index.size()) {
        // Double the index and place every entry again.
        std::vector<uint32_t> index(std::max<size_t>(1024, 2 * m_index.size()), 0);
        const size_t mask = index.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            size_t at = m_entries[e].hash & mask;
            while (index[at] != 0)
                at = (at + 1) & mask;
            index[at] = static_cast<uint32_t>(e + 1);
        }
        m_index.swap(index);
    }
    const size_t mask = m_index.size() - 1;
    size_t at = hash & mask;
    for (; m_index[at] != 0; at = (at + 1) & mask) {
        const Entry &e = m_entries[m_index[at] - 1];
        if (e.hash == hash && std::string_view(m_names.data() + e.at, e.size) == m_upper)
            return LineMessage {line, column,
                                document::DuplicateNameMessage(name) + " (line " + std::to_string(e.line) + ")"};
    }
    m_index[at] = static_cast<uint32_t>(m_entries.size() + 1);
    m_entries.push_back({hash, static_cast<uint32_t>(m_names.size()), static_cast<uint32_t>(name.size()), line});
    m_names += m_upper;
    return std::nullopt;
}

uint64_t NameRules::hashUpper(std::string_view name) const
{
    const char *upper = encoding::UpperCp1251Table();
    m_upper.resize(name.size());
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = upper[static_cast<unsigned char>(name[i])];
        m_upper[i] = c;
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    return hash ^ (hash >> 29);
}

std::optional<size_t> NameRules::find(std::string_view name) const
{
    if (m_index.empty() || name.empty())
        return std::nullopt;
    const uint64_t hash = hashUpper(name);
    const size_t mask = m_index.size() - 1;
    for (size_t at = hash & mask; m_index[at] != 0; at = (at + 1) & mask) {
        const Entry &e = m_entries[m_index[at] - 1];
        if (e.hash == hash && std::string_view(m_names.data() + e.at, e.size) == m_upper)
            return m_index[at] - 1;
    }
    return std::nullopt;
}

std::optional<size_t> FxtRows::find(std::string_view name) const
{
    std::optional<size_t> taken = names.find(name);
    if (!taken)
        return std::nullopt;
    return namedRows[*taken];
}

FxtRows ReadFxtRows(std::string_view fxtBytes)
{
    FxtRows result;
    document::ForEachFxtLine(fxtBytes, [&](int number, std::string_view raw) {
        document::FxtEntry e = document::ParseFxtLine(raw);
        if (!e.isEntry)
            return;
        if (auto refused = result.names.check(number, e.name, static_cast<int>(e.contentOffset) + 1)) {
            result.errors.push_back(std::move(*refused));
            return;
        }
        if (!e.name.empty())
            result.namedRows.push_back(result.rows.size());
        FxtRow row {number, std::string(e.name), std::string(e.text),
                    static_cast<int>(e.textOffset) + 1};
        GXT2Rus::GameToDisplayInPlace(row.text);
        result.rows.push_back(std::move(row));
    });
    return result;
}

} // namespace quillet::fxtconv
