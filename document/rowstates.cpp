/*
 * Keeps the states of names as bytes in one growing buffer, with entries that point into it by
 * offset and an open-addressed index that finds an entry from the hash of its name. Setting a
 * state appends its bytes and leaves the old ones behind as outdated, until a compaction copies
 * the live entries into a new buffer. A list of changes packs its names and states the same way
 * and applies them to a store in order.
 */
#include "document/rowstates.h"

#include "encoding/cp1251.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace quillet::document {

RowState RowStateView::owned() const
{
    RowState s;
    s.marks = marks;
    s.note = note;
    if (source)
        s.source = std::string(*source);
    s.unknown = unknown;
    return s;
}

namespace detail {

Piece StateBytes::add(std::string_view bytes)
{
    // Offsets and sizes are 32 bits wide, so the total is checked before the append; on this throw
    // the buffer is as it was.
    if (m_bytes.size() + bytes.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("the row states hold more than 4 GiB of text");
    Piece p {static_cast<uint32_t>(m_bytes.size()), static_cast<uint32_t>(bytes.size())};
    m_bytes.append(bytes);
    return p;
}

PackedState StateBytes::add(const RowStateView &state)
{
    PackedState p;
    p.marks = state.marks;
    p.note = add(state.note);
    // A source that is present but empty packs to size 0 like a missing one; only this flag tells
    // them apart.
    p.hasSource = state.source.has_value();
    if (state.source)
        p.source = add(*state.source);
    p.unknown = add(state.unknown);
    return p;
}

RowStateView StateBytes::view(const PackedState &s) const
{
    RowStateView v;
    v.marks = s.marks;
    v.note = view(s.note);
    if (s.hasSource)
        v.source = view(s.source);
    v.unknown = view(s.unknown);
    return v;
}

} // namespace detail

namespace {

size_t bytesOf(const detail::PackedState &s)
{
    return s.note.size + s.source.size + s.unknown.size;
}

} // namespace

RowStateView RowStates::state(std::string_view name) const
{
    const int64_t e = find(name, encoding::HashIgnoringCaseCp1251(name));
    if (e < 0 || !m_entries[static_cast<size_t>(e)].live)
        return {};
    return m_bytes.view(m_entries[static_cast<size_t>(e)].state);
}

uint8_t RowStates::marks(std::string_view name) const
{
    if (m_live == 0)
        return 0;
    const int64_t e = find(name, encoding::HashIgnoringCaseCp1251(name));
    // An emptied entry needs no live test here, since set leaves it a default state whose marks
    // are 0.
    return e < 0 ? 0 : m_entries[static_cast<size_t>(e)].state.marks;
}

int64_t RowStates::entryOf(std::string_view name) const
{
    return find(name, encoding::HashIgnoringCaseCp1251(name));
}

int64_t RowStates::find(std::string_view name, uint64_t hash) const
{
    if (m_index.empty() || name.empty())
        return -1;
    const size_t mask = m_index.size() - 1;
    // Linear probing stops at the first empty slot, and set grows the index early enough that
    // there is one. The high hash bits are compared first, so a name's bytes are read only when
    // those match.
    for (size_t at = hash & mask; m_index[at]; at = (at + 1) & mask) {
        if ((m_index[at] >> 32) != (hash >> 32))
            continue;
        const size_t e = (m_index[at] & 0xFFFFFFFFu) - 1;
        if (encoding::EqualsIgnoringCaseCp1251(m_bytes.view(m_entries[e].name), name))
            return static_cast<int64_t>(e);
    }
    return -1;
}

void RowStates::set(std::string_view name, const RowStateView &state)
{
    if (name.empty())
        return;
    // Bytes of this store move when it grows: such a state is copied first.
    if (m_bytes.holds(name) || m_bytes.holds(state.note) || (state.source && m_bytes.holds(*state.source))
        || m_bytes.holds(state.unknown)) {
        const std::string ownName(name);
        set(ownName, state.owned());
        return;
    }
    const uint64_t hash = encoding::HashIgnoringCaseCp1251(name);
    int64_t e = find(name, hash);
    if (e < 0) {
        if (state.isEmpty())
            return;
        if (m_entries.size() >= std::numeric_limits<uint32_t>::max() - 1)
            throw std::length_error("too many row states");
        Entry entry;
        entry.name = m_bytes.add(encoding::UpperCp1251(name));
        m_entries.push_back(entry);
        e = static_cast<int64_t>(m_entries.size() - 1);
        // The first entry gives 20 > 0 and growIndex makes 32 slots; without a reserve, the 22nd
        // gives 230 > 224 and makes 128. Growing indexes the new entry as well, so index is called
        // only when the table stays as it is.
        if ((m_entries.size() + 1) * 10 > m_index.size() * 7)
            growIndex();
        else
            index(hash, static_cast<uint32_t>(e));
    }
    Entry &entry = m_entries[static_cast<size_t>(e)];
    m_outdated += bytesOf(entry.state);
    if (entry.live && state.isEmpty())
        --m_live;
    else if (!entry.live && !state.isEmpty())
        ++m_live;
    entry.live = !state.isEmpty();
    entry.state = entry.live ? m_bytes.add(state) : detail::PackedState {};
    compactIfWasteful();
}

void RowStates::clear()
{
    m_bytes.clear();
    m_entries.clear();
    m_index.clear();
    m_live = 0;
    m_outdated = 0;
    m_stray.clear();
}

void RowStates::reserve(size_t count)
{
    m_entries.reserve(count);
    const size_t wanted = std::bit_ceil((count + 1) * 10 / 7 + 1);
    if (wanted > m_index.size()) {
        m_index.assign(wanted, 0);
        for (size_t e = 0; e < m_entries.size(); ++e)
            index(encoding::HashIgnoringCaseCp1251(m_bytes.view(m_entries[e].name)), static_cast<uint32_t>(e));
    }
}

void RowStates::index(uint64_t hash, uint32_t entry)
{
    const size_t mask = m_index.size() - 1;
    size_t at = hash & mask;
    while (m_index[at])
        at = (at + 1) & mask;
    m_index[at] = (hash >> 32 << 32) | (static_cast<uint64_t>(entry) + 1);
}

void RowStates::growIndex()
{
    reserve(std::max<size_t>(m_entries.size() * 2, 16));
}

void RowStates::compactIfWasteful()
{
    // Packing waits for 1 MiB of outdated bytes that are also at least half the buffer: 1 MiB of 2
    // packs, 1 MiB of 3 does not. Dropping emptied entries renumbers those after them, so an entry
    // number must not be kept across a set.
    if (m_outdated < (1u << 20) || m_outdated * 2 < m_bytes.size())
        return;
    detail::StateBytes packed;
    packed.reserve(m_bytes.size() - m_outdated);
    std::vector<Entry> kept;
    kept.reserve(m_live);
    for (const Entry &e : m_entries) {
        if (!e.live)
            continue; // an emptied name goes with the old bytes
        Entry moved;
        moved.live = true;
        moved.name = packed.add(m_bytes.view(e.name));
        moved.state = packed.add(m_bytes.view(e.state));
        kept.push_back(moved);
    }
    m_bytes.swap(packed);
    m_entries.swap(kept);
    m_outdated = 0;
    // With no slots left, reserve is sure to rebuild the index, which still held the old entry
    // numbers.
    m_index.clear();
    reserve(m_entries.size());
}

void StateChanges::add(std::string_view name, const RowStateView &before, const RowStateView &after, int row)
{
    Change c;
    c.row = row;
    c.name = m_bytes.add(name);
    // While flipped, before and after read each other's field, so the two are stored swapped to
    // read back as they were given.
    c.before = m_bytes.add(m_flipped ? after : before);
    c.after = m_bytes.add(m_flipped ? before : after);
    m_changes.push_back(c);
}

void StateChanges::applyTo(RowStates &states) const
{
    for (size_t i = 0; i < m_changes.size(); ++i)
        states.set(name(i), after(i));
}

} // namespace quillet::document
