#pragma once

// The translator's states of the document's rows, kept beside the rows and
// never in the FXT file: a row needs review or has been reviewed, carries a
// note, and remembers the source text its translation was made from. A
// state belongs to a name (compared without regard to case, as names are),
// so rows inserted, removed or moved never shift it; a name the document
// lacks keeps its state until it is set empty. The source text is
// Windows-1251 bytes in display form, as the rows' texts are; the note is
// the translator's own words in UTF-8, so that any character fits.
//
// The store packs every state's bytes into one buffer with a flat name
// index, so a million states cost a few allocations, not millions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::document {

// The marks of a row's state, as bits; a row never has both.
enum RowMark : uint8_t {
    NeedsReview = 1, // the translation is to be looked at again (its source changed, or the translator says so)
    Reviewed = 2,    // the translator accepts the row as it is
};

// A row's state, owned: what edits set and the history keeps.
struct RowState
{
    uint8_t marks = 0; // RowMark bits
    std::string note;  // the translator's note, UTF-8 free text (line breaks allowed)
    std::optional<std::string> source; // the source text the translation was made from
    std::string unknown; // fields of the state file this program does not know, kept as read

    bool isEmpty() const { return marks == 0 && note.empty() && !source && unknown.empty(); }
    bool operator==(const RowState &) const = default;
};

// A row's state as a store holds it: views valid until the store changes.
struct RowStateView
{
    uint8_t marks = 0;
    std::string_view note;
    std::optional<std::string_view> source;
    std::string_view unknown;

    bool isEmpty() const { return marks == 0 && note.empty() && !source && unknown.empty(); }
    RowState owned() const;
    bool operator==(const RowStateView &) const = default;
};

inline RowStateView ViewOf(const RowState &s)
{
    RowStateView v {s.marks, s.note, std::nullopt, s.unknown};
    if (s.source)
        v.source = *s.source;
    return v;
}

namespace detail {

// Bytes of many states in one buffer: each piece is an offset and a size.
struct Piece
{
    uint32_t at = 0;
    uint32_t size = 0;
};

struct PackedState
{
    Piece note, source, unknown;
    uint8_t marks = 0;
    bool hasSource = false;
};

class StateBytes
{
public:
    Piece add(std::string_view bytes);
    PackedState add(const RowStateView &state);
    std::string_view view(Piece p) const { return {m_bytes.data() + p.at, p.size}; }
    RowStateView view(const PackedState &s) const;
    size_t size() const { return m_bytes.size(); }
    // Returns whether bytes lie in this buffer (and may move when it grows).
    bool holds(std::string_view bytes) const
    {
        return !bytes.empty() && bytes.data() >= m_bytes.data() && bytes.data() < m_bytes.data() + m_bytes.size();
    }
    void clear() { m_bytes.clear(); }
    void swap(StateBytes &other) noexcept { m_bytes.swap(other.m_bytes); }
    void reserve(size_t bytes) { m_bytes.reserve(bytes); }

private:
    std::string m_bytes;
};

} // namespace detail

class RowStates
{
public:
    // Returns the number of names with a state that is not empty.
    size_t size() const { return m_live; }
    bool isEmpty() const { return m_live == 0; }

    // Returns the state of name (any case); an empty one when it has none.
    RowStateView state(std::string_view name) const;
    // Returns the marks of name; 0 when it has none.
    uint8_t marks(std::string_view name) const;

    // Gives name the state (an empty state takes it away). Throws
    // std::length_error should the states outgrow 4 GiB of bytes.
    void set(std::string_view name, const RowStateView &state);
    void set(std::string_view name, const RowState &state) { set(name, ViewOf(state)); }

    // Forgets every state.
    void clear();
    // Makes room for count names.
    void reserve(size_t count);

    // Every name that had a state since the last clear, in the order they
    // first got one: entries 0 ... entryCount() - 1. An entry whose state
    // was emptied is not live, and its name has no state.
    size_t entryCount() const { return m_entries.size(); }
    // Returns the entry of name (any case), or -1.
    int64_t entryOf(std::string_view name) const;
    bool isLive(size_t entry) const { return m_entries[entry].live; }
    // Returns the entry's name, upper-cased, and its state.
    std::string_view nameOf(size_t entry) const { return m_bytes.view(m_entries[entry].name); }
    RowStateView stateOf(size_t entry) const { return m_bytes.view(m_entries[entry].state); }

    // Lines of the state file that belong to no name, kept as read (UTF-8)
    // so that writing the file back loses nothing.
    const std::string &strayLines() const { return m_stray; }
    void setStrayLines(std::string lines) { m_stray = std::move(lines); }

private:
    struct Entry
    {
        detail::Piece name; // upper-cased
        detail::PackedState state;
        bool live = false;
    };
    // Returns the entry of name, or -1.
    int64_t find(std::string_view upperName, uint64_t hash) const;
    void index(uint64_t hash, uint32_t entry);
    void growIndex();
    // Packs the live entries' bytes anew once most of the buffer is
    // outdated bytes.
    void compactIfWasteful();

    detail::StateBytes m_bytes;
    std::vector<Entry> m_entries;
    // Open addressing: the name's hash in the high 32 bits, entry + 1 in
    // the low ones; 0 is empty. Entries are never removed, only emptied.
    std::vector<uint64_t> m_index;
    size_t m_live = 0;
    size_t m_outdated = 0; // bytes of the buffer no entry points to
    std::string m_stray;
};

// A change of many names' states, each with its state before and after, in
// one buffer: what the undo history keeps and the observers are told.
class StateChanges
{
public:
    // Adds name going from before to after; row: the document row of that
    // name when the change is made, a hint for those who follow it (-1 when
    // not known). An undo or redo finds the rows as they were then.
    void add(std::string_view name, const RowStateView &before, const RowStateView &after, int row = -1);
    void reserve(size_t count) { m_changes.reserve(count); }

    size_t size() const { return m_changes.size(); }
    bool empty() const { return m_changes.empty(); }
    // Returns the name of change i, as given.
    std::string_view name(size_t i) const { return m_bytes.view(m_changes[i].name); }
    int row(size_t i) const { return m_changes[i].row; }
    RowStateView before(size_t i) const { return m_bytes.view(m_flipped ? m_changes[i].after : m_changes[i].before); }
    RowStateView after(size_t i) const { return m_bytes.view(m_flipped ? m_changes[i].before : m_changes[i].after); }

    // Makes the change its own undoing: before and after trade places.
    void flip() { m_flipped = !m_flipped; }

    // Gives each name its state after the change in states.
    void applyTo(RowStates &states) const;

private:
    struct Change
    {
        detail::Piece name;
        detail::PackedState before, after;
        int row;
    };
    detail::StateBytes m_bytes;
    std::vector<Change> m_changes;
    bool m_flipped = false;
};

} // namespace quillet::document
