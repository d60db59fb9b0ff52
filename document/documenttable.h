#pragma once

// The open document's rows: (name, text) pairs of Windows-1251 bytes in
// display form. Non-empty names are unique without regard to case, no name
// contains "=", and every name is one that the saved line "NAME text" gives
// back (no space, no comment start, ...). Every check is a look-up in a flat
// hash index.

#include "files/bytebuffer.h"
#include "files/platformerror.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::document {

// A row's bytes, owned: for copies of the document and for tests.
struct Row
{
    std::string name;
    std::string text;
    bool operator==(const Row &) const = default;
};

// A row as the table holds it: views of its bytes, valid until the table
// changes.
struct RowView
{
    std::string_view name;
    std::string_view text;
    bool operator==(const RowView &) const = default;
    bool operator==(const Row &r) const { return name == r.name && text == r.text; }
};

// What a Save would write as spaces: the characters of the texts of the
// rows it writes (a name and a text) that the current font map cannot
// write, and the rows that hold them.
struct UnwritableCount
{
    size_t characters = 0;
    int rows = 0;
    bool operator==(const UnwritableCount &) const = default;
};

enum class NameCheck {
    Accepted,
    ContainsEquals, // refused: "Key may not contain equals sign ("=")"
    Duplicate,      // refused: another row has that name
    Unreadable,     // refused: the saved line would not give it back
};

// The table's refusals, as the user reads them (UTF-8).
std::string EqualsSignMessage();
std::string DuplicateNameMessage(std::string_view name);
// Says why the saved line would not give name back (FaultOfNameOnLine);
// empty when it would.
std::string UnreadableNameMessage(std::string_view name);

// Returns the message for a refused check; empty for Accepted.
std::string NameCheckMessage(NameCheck check, std::string_view name);

// The error a table raises when it refuses a name it is given to hold (a
// row appended or inserted, a file read), with the refusal's message.
class NameRefused : public files::CommandError
{
public:
    explicit NameRefused(const std::string &message)
        : files::CommandError(message)
    {}
};

class DocumentTable
{
public:
    DocumentTable() = default;
    ~DocumentTable();
    DocumentTable(const DocumentTable &) = delete;
    DocumentTable &operator=(const DocumentTable &) = delete;
    DocumentTable(DocumentTable &&other) noexcept;
    DocumentTable &operator=(DocumentTable &&other) noexcept;

    int rowCount() const { return static_cast<int>(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    // Returns the row at index (0 ... rowCount() - 1).
    RowView row(int index) const { return view(slot(m_order[static_cast<size_t>(index)])); }

    // Returns what a Save of the table would write as spaces. The first call
    // counts every row; from then on each change keeps the count, and a new
    // font map has it counted again at the next call.
    const UnwritableCount &unwritable() const;

    // Returns whether the row at index still holds the bytes it was read
    // with from a file (adoptBytes), unedited.
    bool isAsRead(int index) const
    {
        const Slot &s = slot(m_order[static_cast<size_t>(index)]);
        return s.base && m_bytes.contains(s.base);
    }

    // Returns a copy of every row, in order; for checks and tests, as it
    // copies the whole document.
    std::vector<Row> copyRows() const;

    // Returns whether name may become the name of the row at index (-1 for a
    // row not yet in the table). An empty name is always accepted.
    NameCheck checkName(std::string_view name, int index = -1) const;

    // Appends a row. Throws NameRefused with the refusal message when the
    // name is refused; the table is then unchanged.
    void appendRow(std::string_view name, std::string_view text);

    // Inserts a row before index (0 ... rowCount()). Throws like appendRow.
    void insertRow(int index, std::string_view name, std::string_view text);

    // Removes the row at index.
    void removeRow(int index);

    // Inserts rows[i] so that it stands at index at[i] of the grown table
    // (at ascending, each index at most the grown table's last), in one
    // pass over the rows however many there are. Throws like appendRow; the
    // table is then unchanged.
    void insertRows(std::span<const int> at, std::span<const Row> rows);

    // Removes the rows at the indices at (ascending), in one pass.
    void removeRows(std::span<const int> at);

    // Renames the row at index. Returns the check; a refused name leaves the
    // row as it was.
    NameCheck setName(int index, std::string_view name);

    // Sets the text of the row at index.
    void setText(int index, std::string_view text);

    // Removes every row.
    void clear();

    // Reserves room for count rows.
    void reserve(int count);

    // Filling the table from a file's bytes without a copy per row: the
    // table is emptied and keeps bytes, stageRow appends rows whose name and
    // text lie in them (text may follow name after one space, as in the
    // file) unchecked, and commitStagedRows checks the staged names in
    // order. Until then the name rules do not hold. Staged names must be
    // ones their line gives back (FaultOfNameOnLine), as names read from a
    // line are: the commit checks only "=" and repeats.
    void adoptBytes(files::ByteBuffer bytes);
    char *adoptedBytes() { return m_bytes.data(); }
    void stageRow(std::string_view name, std::string_view text);
    // Checks and indexes the staged rows in order. Throws NameRefused
    // with the refusal message at the first refused name; the rows before
    // it stay and it and the rows after it are dropped.
    void commitStagedRows();

private:
    // A row's bytes: the name, then (when the name is not empty) one byte,
    // then the text. They lie either in m_bytes (a row read from a file and
    // not edited since) or in a block of their own that the row owns.
    struct Slot
    {
        const char *base = nullptr;
        uint32_t nameSize = 0;
        uint32_t textSize = 0;
    };
    static RowView view(const Slot &s)
    {
        return {{s.base, s.nameSize}, {s.base + (s.nameSize ? s.nameSize + 1 : 0), s.textSize}};
    }

    // Slots live in blocks that never move, named by 32-bit ids (block
    // number << 12 | place); m_order holds the ids in document order, so an
    // insert or a removal moves 4 bytes per row after it. Blocks double
    // from 16 slots up to 4,096, so a small document stays small. Ids of
    // removed rows wait in m_free. A new slot is always emptied first.
    static constexpr uint32_t kBlockBits = 12;
    static constexpr uint32_t kFirstBlockSlots = 16;
    Slot &slot(uint32_t id) { return m_blocks[id >> kBlockBits][id & ((1u << kBlockBits) - 1)]; }
    void newBlock();
    const Slot &slot(uint32_t id) const { return m_blocks[id >> kBlockBits][id & ((1u << kBlockBits) - 1)]; }
    uint32_t newSlot();
    void setBytes(Slot &s, std::string_view name, std::string_view text);
    void freeBytes(Slot &s);
    bool owns(const Slot &s) const { return s.base && !m_bytes.contains(s.base); }
    // Takes a row's unwritable characters into the count (sign +1) or out
    // of it (-1), once counting has begun.
    void tally(RowView row, int sign) const;
    void recountUnwritable() const;

    // The name index: open addressing with linear probing. Each entry holds
    // 32 bits of the name's hash and the slot id; a matching hash is
    // confirmed against the slot's name. Only non-empty names are indexed.
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    static uint64_t nameHash(std::string_view name);
    // Returns where a name of hash starts its probe in an index of size
    // entries: the hash's low half scaled to the size. The tag kept in an
    // entry is the high half.
    static size_t homeIn(uint64_t hash, size_t size) { return (uint64_t(uint32_t(hash)) * size) >> 32; }
    static size_t nextPlace(size_t at, size_t size) { return at + 1 == size ? 0 : at + 1; }
    // Returns the slot id of a row whose name equals name without regard
    // to case, or kNoSlot.
    static constexpr uint32_t kNoSlot = ~uint32_t(0);
    uint32_t findName(std::string_view name, uint64_t hash) const;
    void indexName(uint64_t hash, uint32_t id);
    void unindexName(std::string_view name, uint32_t id);
    void growIndexFor(size_t names);
    NameCheck checkHashed(std::string_view name, uint64_t hash, int index) const;
    NameCheck checkStaged(std::string_view name, uint64_t hash) const;
    NameCheck checkUnique(std::string_view name, uint64_t hash, int index) const;
    void checkOrThrow(std::string_view name, uint64_t hash) const;
    uint32_t makeRow(std::string_view name, std::string_view text, uint64_t hash);

    files::ByteBuffer m_bytes;
    std::vector<Slot *> m_blocks;
    std::vector<std::unique_ptr<Slot[]>> m_smallBlocks; // the first, smaller blocks
    std::vector<files::ByteBuffer> m_slabs;                     // the full blocks
    size_t m_slabUsed = 0;
    uint32_t m_lastBlockSlots = 0;
    uint32_t m_usedInLastBlock = 0;
    std::vector<uint32_t> m_order;
    std::vector<uint32_t> m_free;
    files::ByteBuffer m_indexBytes;
    uint64_t *m_index = nullptr; // m_indexSize entries in m_indexBytes
    size_t m_indexSize = 0;
    size_t m_indexed = 0;
    // The first staged row's place in m_order while rows are staged.
    static constexpr size_t kNotStaging = ~size_t(0);
    size_t m_stagedFrom = kNotStaging;
    // The count of unwritable() (kept up to date by every change once the
    // first call began counting), and the font map it was counted under.
    mutable UnwritableCount m_unwritable;
    mutable bool m_counting = false;
    mutable bool m_countValid = false;
    mutable unsigned m_countedMap = 0;
    // The font map the bytes of adoptBytes were decoded with.
    unsigned m_readMap = 0;
};

} // namespace quillet::document
