/*
 * Refuses names that hold "=" or repeat an earlier one whatever their case, and builds the rows of
 * an FXT file with those refusals listed beside them. Accepted names lie upper-cased one after
 * another in a single string, and an open-addressed index leads from a hash to the entry that
 * locates each. A caller may take the hash early with ahead() and pass it to check() later, in
 * line order, so that a duplicate is reported against the earlier line. Reading rows runs each
 * parsed name through check() and keeps a list from entry number to row number for lookups.
 */
#include "tools/fxtconv/fxtrows.h"

#include "encoding/cp1251.h"
#include "document/documenttable.h"
#include "document/fxtlines.h"
#include "encoding/gxt2rus.h"

#include <algorithm>
#include <cstring>

namespace quillet::fxtconv {

namespace {

// FNV-1a of upper-cased bytes, its high half mixed into the low one.
uint64_t hashOfUpper(std::string_view upper)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : upper)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return hash ^ (hash >> 29);
}

// Keeps the upper 32 bits and clears the lower ones, where a slot holds its entry number plus one;
// 0x123456789ABCDEF0 gives 0x1234567800000000.
uint64_t tagOf(uint64_t hash)
{
    return hash >> 32 << 32;
}

} // namespace

void NameRules::upperCase(std::string_view name) const
{
    const char *upper = encoding::UpperCp1251Table();
    m_upper.resize(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        m_upper[i] = upper[static_cast<unsigned char>(name[i])];
}

void NameRules::reserve(size_t count)
{
    growFor(count);
    m_entries.reserve(count);
}

// With 1024 slots, 716 names fit (7160 <= 7168) and the 717th doubles the index to 2048.
void NameRules::growFor(size_t count)
{
    // At most 70 % full: the probes stay short, and a million names take
    // 11 MB of index instead of the 16 MB half full would.
    if (10 * count <= 7 * m_index.size())
        return;
    // Place every entry again in an index of twice the room (or of what
    // count needs, for a reserve).
    std::vector<uint64_t> index(std::max({size_t(1024), 2 * m_index.size(), 10 * count / 7 + 1}), 0);
    m_index.swap(index);
    for (size_t e = 0; e < m_entries.size(); ++e) {
        // The stored names are already upper case, so this yields the hash they were entered with.
        // They all differ, so the first free slot will do.
        const uint64_t hash = hashOfUpper(std::string_view(m_names.data() + m_entries[e].at, m_entries[e].size));
        size_t at = homeOf(hash);
        while (m_index[at] != 0)
            at = at + 1 == m_index.size() ? 0 : at + 1;
        m_index[at] = tagOf(hash) | (e + 1);
    }
}

uint64_t NameRules::ahead(std::string_view name) const
{
    upperCase(name);
    const uint64_t hash = hashOfUpper(m_upper);
    // The index is empty until the first growth, and then there is no slot to fetch.
    if (!m_index.empty())
        __builtin_prefetch(&m_index[homeOf(hash)]);
    return hash;
}

std::optional<LineMessage> NameRules::check(int line, std::string_view name, int column)
{
    return check(line, name, column, ahead(name));
}

// The hash must be the one ahead() gave for this same name.
std::optional<LineMessage> NameRules::check(int line, std::string_view name, int column, uint64_t hash)
{
    if (name.empty())
        return std::nullopt;
    const void *equals = std::memchr(name.data(), '=', name.size());
    if (equals)
        return LineMessage {line, column + static_cast<int>(static_cast<const char *>(equals) - name.data()),
                            document::EqualsSignMessage()};
    growFor(m_entries.size() + 1);
    // Calls of ahead() for other names may have overwritten m_upper since this hash was taken.
    upperCase(name);
    size_t at = homeOf(hash);
    for (; m_index[at] != 0; at = at + 1 == m_index.size() ? 0 : at + 1) {
        // Equal tags do not prove equal names, so the bytes are compared below.
        if (tagOf(m_index[at]) != tagOf(hash))
            continue;
        const Entry &e = m_entries[(m_index[at] & 0xFFFFFFFFu) - 1];
        if (std::string_view(m_names.data() + e.at, e.size) == m_upper)
            return LineMessage {line, column,
                                document::DuplicateNameMessage(name) + " (line " + std::to_string(e.line) + ")"};
    }
    // The number is taken before the entry is added: the first name stores 1, which leaves 0 to
    // mean a free slot.
    m_index[at] = tagOf(hash) | (m_entries.size() + 1);
    m_entries.push_back({static_cast<uint32_t>(m_names.size()), static_cast<uint32_t>(name.size()), line});
    m_names += m_upper;
    return std::nullopt;
}

std::optional<size_t> NameRules::find(std::string_view name) const
{
    if (m_index.empty() || name.empty())
        return std::nullopt;
    const uint64_t hash = ahead(name);
    for (size_t at = homeOf(hash); m_index[at] != 0; at = at + 1 == m_index.size() ? 0 : at + 1) {
        if (tagOf(m_index[at]) != tagOf(hash))
            continue;
        const size_t entry = (m_index[at] & 0xFFFFFFFFu) - 1;
        const Entry &e = m_entries[entry];
        if (std::string_view(m_names.data() + e.at, e.size) == m_upper)
            return entry;
    }
    return std::nullopt;
}

std::optional<size_t> FxtRows::find(std::string_view name) const
{
    std::optional<size_t> taken = names.find(name);
    if (!taken)
        return std::nullopt;
    // Nameless rows have no entry: for rows A, nameless, B, namedRows is {0, 2}, and B, entry 1,
    // gives row 2.
    return namedRows[*taken];
}

std::optional<LineMessage> NulStopMessage(std::string_view fxtBytes)
{
    const std::optional<document::NulStop> stop = document::FindNulStop(fxtBytes);
    if (!stop)
        return std::nullopt;
    std::string message = "a NUL byte ends the text here";
    if (stop->bytesAfter == 0)
        message += ", at the file's last byte: the editor's Save drops it";
    else if (stop->bytesAfter == 1)
        message += ": the byte after it is not read, and the editor's Save drops it";
    else
        message += ": the " + std::to_string(stop->bytesAfter)
                   + " bytes after it are not read, and the editor's Save drops them";
    return LineMessage {stop->line, stop->column, std::move(message)};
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
        // Must come before the row is added, while the size is still its index, and after the
        // refusal, to stay in step with the entries.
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
