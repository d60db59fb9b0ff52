#pragma once

// The index of a translation memory's source texts, for suggestions within
// milliseconds from a million units: an inverted index from each unit of a
// text (fuzzymatch.h) to the texts that hold it, and a table of whole texts
// for 100 % matches. A look-up gathers candidates from the query's rarest
// units (a text that rates at least the minimum must share one of them),
// keeps those of a fitting length that share the most, and rates them with
// MatchPercent, so every percentage it returns is exact.

#include "memory/memoryunits.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quillet::memory {

class MemoryIndex
{
public:
    // Builds the index over the sources of units (which the look-ups are
    // then given). progress(done, total) is called every few ten thousand
    // units; when it returns false the build stops and returns false,
    // leaving the index empty. Returns true when built.
    bool build(const MemoryUnits &units, const std::function<bool(size_t, size_t)> &progress = {});

    size_t size() const { return m_lengths.size(); }

    struct Match
    {
        uint32_t unit;
        int percent;
        bool operator==(const Match &) const = default;
    };
    // Returns the units whose source rates at least minPercent against
    // text, best first (of equal ones, the earlier unit), at most limit of
    // them. units: those the index was built over.
    std::vector<Match> lookup(const MemoryUnits &units, std::string_view text, int minPercent, size_t limit) const;

    // Returns the units whose source is text, byte for byte, in order.
    std::vector<uint32_t> exact(const MemoryUnits &units, std::string_view text) const;

private:
    int32_t termOf(uint64_t hash) const;

    // Terms: open addressing over the units' hashes; the term's id + 1 in
    // m_termIds, 0 for an empty place.
    std::vector<uint64_t> m_termHashes;
    std::vector<uint32_t> m_termIds;
    // The texts of each term, ascending: m_postings[m_offsets[t] ...
    // m_offsets[t + 1]).
    std::vector<uint64_t> m_offsets;
    std::vector<uint32_t> m_postings;
    std::vector<uint16_t> m_lengths; // per text: its units, at most 65535
    // Whole texts: open addressing over the texts' hashes to the first
    // text + 1, then m_next from text to text of the same hash.
    std::vector<uint64_t> m_textHashes;
    std::vector<uint32_t> m_textFirst;
    std::vector<uint32_t> m_next;
};

} // namespace quillet::memory
