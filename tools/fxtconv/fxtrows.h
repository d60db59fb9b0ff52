#pragma once

// The rows of an FXT file as the editor opens them, each with its line, for
// the commands that need more than the table.

#include "tools/fxtconv/linemessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::fxtconv {

struct FxtRow
{
    int line = 0;      // physical line of the entry, from 1
    std::string name;  // as in the file, Windows-1251
    std::string text;  // display form (GameToDisplay), Windows-1251
    int textColumn = 0; // column of the text's first byte in its line, from 1
};

// The editor's rules for the names of one file, met one after the other:
// no "=", and no name twice when compared without regard to case.
class NameRules
{
public:
    // Makes room for count names, so that the index is not rebuilt while
    // they come.
    void reserve(size_t count);

    // Returns why the name is refused, at line and at the name's column (an
    // "=" at its own column), naming the line of the earlier name for a
    // duplicate; nothing when it is taken. An empty name is always taken.
    std::optional<LineMessage> check(int line, std::string_view name, int column);
    // The same with the hash that ahead() returned for name.
    std::optional<LineMessage> check(int line, std::string_view name, int column, uint64_t hash);

    // Returns the hash of name for check, and starts fetching the place in
    // the index where check will look: a reader that calls it for the names
    // a few lines ahead finds them in the cache.
    uint64_t ahead(std::string_view name) const;

    // Returns the place (from 0, in the order check took them) of the taken
    // name equal to name without regard to case; nothing when there is none.
    std::optional<size_t> find(std::string_view name) const;

private:
    // Sets m_upper to name upper-cased.
    void upperCase(std::string_view name) const;
    // Returns the index place where the look-up of hash starts.
    size_t homeOf(uint64_t hash) const { return (uint64_t(uint32_t(hash)) * m_index.size()) >> 32; }
    void growFor(size_t count);

    // The names met, upper-cased, one after the other in m_names. The index
    // (open addressing, linear probing, at most 70 % full) holds for each
    // the high half of its hash and 1 + its entry, 0 when empty, so that a
    // look-up reads an entry only for a name of the same hash.
    struct Entry
    {
        uint32_t at, size;
        int line;
    };
    std::string m_names;
    std::vector<Entry> m_entries;
    std::vector<uint64_t> m_index;
    mutable std::string m_upper;
};

struct FxtRows
{
    std::vector<FxtRow> rows;
    std::vector<LineMessage> errors; // entries the editor refuses

    // Returns the index in rows of the row named name, compared without
    // regard to case; nothing when there is none or name is empty.
    std::optional<size_t> find(std::string_view name) const;

    NameRules names;               // the rows' names, as ReadFxtRows took them
    std::vector<size_t> namedRows; // the index in rows of each name taken
};

// Returns what a NUL byte keeps from being read, at its line and column:
// the editor ends the text there, and its Save drops the rest; nothing when
// the bytes hold no NUL.
std::optional<LineMessage> NulStopMessage(std::string_view fxtBytes);

// Returns the rows of the FXT bytes in file order, texts converted with the
// loaded font map. Every entry the editor would refuse (a name used before
// in any case, "=" in a name) is an error with its line and is not a row;
// reading goes on after it, so all such entries are listed.
FxtRows ReadFxtRows(std::string_view fxtBytes);

} // namespace quillet::fxtconv
