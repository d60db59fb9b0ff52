/*
 * Finds similar texts by hashing their units into numbered terms and keeping, for each term, a
 * list of the texts that hold it. The build numbers the terms and counts their texts in a first
 * pass, lays out the lists in a second, then chains whole texts by hash. A look-up takes exact
 * matches from the chains, collects further candidates from the lists and lets MatchPercent
 * decide. The index keeps hashes and numbers but no text, so each query needs the same units,
 * unchanged and in the same order, as the build had.
 */
#include "memory/memoryindex.h"

#include "memory/fuzzymatch.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quillet::memory {

namespace {

constexpr uint32_t kNone = ~uint32_t(0);
// Candidates rated in full for one look-up.
constexpr size_t kRated = 128;

uint64_t hashBytes(std::string_view bytes)
{
    uint64_t h = 1469598103934665603ull;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // The tables pick a place from the low bits, so the high bits are folded down into them.
    h ^= h >> 31;
    h *= 0x9E3779B97F4A7C15ull;
    return (h ^ (h >> 29)) | 1; // never 0, an empty place
}

// Puts the distinct hashes of the units of text into hashes, sorted; count
// gets the number of units with repeats.
void unitHashes(std::string_view text, std::vector<std::string_view> &units, std::vector<uint64_t> &hashes,
                size_t &count)
{
    MatchUnits(text, units);
    count = units.size();
    hashes.clear();
    for (std::string_view u : units)
        hashes.push_back(hashBytes(u));
    // Sorting brings equal hashes together for unique, so a term is counted and posted once per
    // text however often it is repeated there.
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
}

} // namespace

// Returns the term's id, or -1 when no indexed text has it. The probe ends at an empty place,
// which exists because build keeps the table at most about 70 % full.
int32_t MemoryIndex::termOf(uint64_t hash) const
{
    if (m_termHashes.empty())
        return -1;
    // Works as a remainder only because the table size is a power of two; build starts at 65536
    // and only doubles.
    const size_t mask = m_termHashes.size() - 1;
    for (size_t at = hash & mask; m_termIds[at]; at = (at + 1) & mask)
        if (m_termHashes[at] == hash)
            return static_cast<int32_t>(m_termIds[at] - 1);
    return -1;
}

bool MemoryIndex::build(const MemoryUnits &units, const std::function<bool(size_t, size_t)> &progress)
{
    *this = MemoryIndex();
    const size_t n = units.size();
    constexpr size_t kStep = 1 << 15;
    // First pass: each text's distinct terms, the terms numbered as met.
    std::vector<uint32_t> textTerms;
    // Text i owns textTerms[textTermStart[i]] up to textTermStart[i + 1]; the extra element closes
    // the last text.
    std::vector<uint64_t> textTermStart(n + 1, 0);
    std::vector<uint32_t> termCount;
    m_termHashes.assign(1 << 16, 0);
    m_termIds.assign(1 << 16, 0);
    m_lengths.resize(n);
    std::vector<std::string_view> scratchUnits;
    std::vector<uint64_t> hashes;
    // Doubles the term table. The mask changes with the size, so every entry is placed anew; the
    // hashes in the table are distinct, so finding an empty place is enough. The ids stay as they
    // were.
    auto grow = [this] {
        std::vector<uint64_t> oldHashes(m_termHashes.size() * 2, 0);
        std::vector<uint32_t> oldIds(m_termIds.size() * 2, 0);
        std::swap(oldHashes, m_termHashes);
        std::swap(oldIds, m_termIds);
        const size_t mask = m_termHashes.size() - 1;
        for (size_t i = 0; i < oldIds.size(); ++i) {
            if (!oldIds[i])
                continue;
            size_t at = oldHashes[i] & mask;
            while (m_termIds[at])
                at = (at + 1) & mask;
            m_termHashes[at] = oldHashes[i];
            m_termIds[at] = oldIds[i];
        }
    };
    for (size_t i = 0; i < n; ++i) {
        // Each pass counts for n of the 2 * n steps. Stopping clears everything, so no half-filled
        // index is left to query.
        if (progress && i % kStep == 0 && !progress(i, 2 * n)) {
            *this = MemoryIndex();
            return false;
        }
        size_t count = 0;
        unitHashes(units.source(i), scratchUnits, hashes, count);
        m_lengths[i] = static_cast<uint16_t>(std::min<size_t>(count, 65535));
        for (uint64_t h : hashes) {
            // Checked before probing, so the loop below always meets an empty place. The first
            // growth comes with 45875 terms in the 65536 places.
            if ((termCount.size() + 1) * 10 > m_termIds.size() * 7)
                grow();
            const size_t mask = m_termHashes.size() - 1;
            size_t at = h & mask;
            while (m_termIds[at] && m_termHashes[at] != h)
                at = (at + 1) & mask;
            if (!m_termIds[at]) {
                m_termHashes[at] = h;
                termCount.push_back(0);
                // The size after the push is the id + 1, which keeps 0 free to mean an empty
                // place.
                m_termIds[at] = static_cast<uint32_t>(termCount.size());
            }
            const uint32_t term = m_termIds[at] - 1;
            ++termCount[term];
            textTerms.push_back(term);
        }
        textTermStart[i + 1] = textTerms.size();
    }
    // Second pass: the postings of each term, texts ascending.
    m_offsets.assign(termCount.size() + 1, 0);
    // Running sums: terms found in 2, 3 and 1 texts get the offsets 0, 2, 5, 6.
    for (size_t t = 0; t < termCount.size(); ++t)
        m_offsets[t + 1] = m_offsets[t] + termCount[t];
    m_postings.resize(textTerms.size());
    // The next free place of each term's list; a copy, because m_offsets must keep the starts.
    // Walking the texts in order makes each list ascending.
    std::vector<uint64_t> fill(m_offsets.begin(), m_offsets.end() - 1);
    for (size_t i = 0; i < n; ++i) {
        if (progress && i % kStep == 0 && !progress(n + i, 2 * n)) {
            *this = MemoryIndex();
            return false;
        }
        for (uint64_t k = textTermStart[i]; k < textTermStart[i + 1]; ++k)
            m_postings[fill[textTerms[k]]++] = static_cast<uint32_t>(i);
    }
    // Whole texts.
    m_textHashes.assign(std::bit_ceil(n * 2 + 2), 0);
    m_textFirst.assign(m_textHashes.size(), kNone);
    m_next.assign(n, kNone);
    const size_t mask = m_textHashes.size() - 1;
    // If texts 2 and 5 are equal, 5 is entered first and 2 is then put before it, giving 2, 5.
    for (size_t i = n; i-- > 0;) { // backwards, so each chain runs in order
        const uint64_t h = hashBytes(units.source(i));
        size_t at = h & mask;
        while (m_textFirst[at] != kNone && m_textHashes[at] != h)
            at = (at + 1) & mask;
        m_textHashes[at] = h;
        m_next[i] = m_textFirst[at];
        m_textFirst[at] = static_cast<uint32_t>(i);
    }
    // The answer is ignored here, since the index is already complete.
    if (progress)
        progress(2 * n, 2 * n);
    return true;
}

std::vector<uint32_t> MemoryIndex::exact(const MemoryUnits &units, std::string_view text) const
{
    std::vector<uint32_t> found;
    if (m_textHashes.empty())
        return found;
    const uint64_t h = hashBytes(text);
    const size_t mask = m_textHashes.size() - 1;
    size_t at = h & mask;
    // Stops at the hash or at an empty place; the latter holds kNone, so the loop below then finds
    // nothing.
    while (m_textFirst[at] != kNone && m_textHashes[at] != h)
        at = (at + 1) & mask;
    for (uint32_t i = m_textFirst[at]; i != kNone; i = m_next[i])
        if (units.source(i) == text)
            found.push_back(i);
    return found;
}

std::vector<MemoryIndex::Match> MemoryIndex::lookup(const MemoryUnits &units, std::string_view text, int minPercent,
                                                    size_t limit) const
{
    std::vector<Match> matches;
    for (uint32_t i : exact(units, text))
        matches.push_back({i, 100});
    std::vector<std::string_view> scratchUnits;
    std::vector<uint64_t> hashes;
    size_t m = 0;
    unitHashes(text, scratchUnits, hashes, m);
    // Enough exact matches make the costlier search needless, as nothing can rate above them.
    if (matches.size() < limit && m > 0 && !m_lengths.empty()) {
        const double share = std::clamp(minPercent, 1, 100) / 100.0;
        // A text rating share must hold about share of the query's distinct
        // units, so one of the (distinct - needed + 1) rarest of them.
        const size_t distinct = hashes.size();
        const size_t needed = std::max<size_t>(1, static_cast<size_t>(std::ceil(static_cast<double>(distinct) * share)));
        std::vector<std::pair<uint64_t, int32_t>> terms; // posting size, term; unknown ones rarest
        for (uint64_t h : hashes) {
            const int32_t t = termOf(h);
            // Terms no text holds get size 0 and sort first. They fill places of the prefix
            // without adding candidates, rightly, since every text lacks them.
            terms.emplace_back(t < 0 ? 0 : m_offsets[t + 1] - m_offsets[t], t);
        }
        std::sort(terms.begin(), terms.end());
        // With 10 distinct units at 50 %, needed is 5 and prefix 6: a text holding 5 of the 10
        // lacks at most 5, so it has one of any 6.
        const size_t prefix = distinct - needed + 1;
        std::vector<uint8_t> shared(m_lengths.size(), 0);
        std::vector<uint32_t> touched;
        for (size_t k = 0; k < prefix && k < terms.size(); ++k) {
            if (terms[k].second < 0)
                continue;
            const size_t t = static_cast<size_t>(terms[k].second);
            for (uint64_t p = m_offsets[t]; p < m_offsets[t + 1]; ++p) {
                uint8_t &c = shared[m_postings[p]];
                if (c == 0)
                    touched.push_back(m_postings[p]);
                // Stopping at 255 keeps the count from wrapping to 0, which would put the text
                // into touched twice.
                if (c < 255)
                    ++c;
            }
        }
        // Lengths that can still rate share: at least share of the longer.
        const double shortest = static_cast<double>(m) * share, longest = static_cast<double>(m) / share;
        std::vector<std::pair<int, uint32_t>> candidates; // -(score), text
        for (uint32_t i : touched) {
            const double len = m_lengths[i];
            if (len < shortest || len > longest)
                continue;
            const int gap = std::abs(static_cast<int>(m_lengths[i]) - static_cast<int>(m));
            // One more shared term outweighs any gap in length, as the gap is capped at 1023.
            // Sharing 3 terms with a gap of 2 gives 3070, stored negated so that the best sorts
            // first; equal scores favour the earlier text.
            candidates.emplace_back(-(shared[i] * 1024 - std::min(gap, 1023)), i);
        }
        if (candidates.size() > kRated) {
            // Only moves the best kRated to the front, unordered; the final sort orders what is
            // returned.
            std::nth_element(candidates.begin(), candidates.begin() + kRated, candidates.end());
            candidates.resize(kRated);
        }
        for (const auto &[score, i] : candidates) {
            const std::string_view source = units.source(i);
            if (source == text)
                continue; // already among the exact ones
            const int percent = MatchPercent(source, text);
            if (percent >= minPercent)
                matches.push_back({i, percent});
        }
    }
    std::sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
        return a.percent != b.percent ? a.percent > b.percent : a.unit < b.unit;
    });
    if (matches.size() > limit)
        matches.resize(limit);
    return matches;
}

} // namespace quillet::memory
