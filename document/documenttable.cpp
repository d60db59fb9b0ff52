#include "document/documenttable.h"

#include "document/fxtlines.h"
#include "document/unwritable.h"
#include "encoding/gxt2rus.h"
#include "encoding/cp1251.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

namespace quillet::document {

std::string EqualsSignMessage()
{
    return "Key may not contain equals sign (\"=\")";
}

std::string DuplicateNameMessage(std::string_view name)
{
    return "A key with the name of \"" + encoding::Cp1251ToUtf8(name) + "\" already exists";
}

std::string UnreadableNameMessage(std::string_view name)
{
    size_t at = 0;
    switch (FaultOfNameOnLine(name, at)) {
    case NameFault::None:
        break;
    case NameFault::BeginsBlank:
        return "A name cannot begin with a space or a control character: the file would drop it from the line";
    case NameFault::BeginsComment:
        return "A name cannot begin with \"#\", \";\" or \"//\": the file would read the line as a comment";
    case NameFault::HoldsSpace:
        return "A name cannot hold a space: the file would split it";
    case NameFault::HoldsLineBreak:
        return "A name cannot hold a line break: the file would end the line there";
    case NameFault::HoldsNul:
        return "A name cannot hold a NUL byte: the file would end there";
    }
    return {};
}

std::string NameCheckMessage(NameCheck check, std::string_view name)
{
    switch (check) {
    case NameCheck::ContainsEquals:
        return EqualsSignMessage();
    case NameCheck::Duplicate:
        return DuplicateNameMessage(name);
    case NameCheck::Unreadable:
        return UnreadableNameMessage(name);
    case NameCheck::Accepted:
        break;
    }
    return {};
}

namespace {

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Makes room in v for one more element, so that the push_back or insert
// that follows cannot throw. Grows by doubling: room for exactly one more
// would move the whole vector on every call.
template <typename T>
void reserveOneMore(std::vector<T> &v)
{
    if (v.size() == v.capacity())
        v.reserve(std::max<size_t>(16, 2 * v.capacity()));
}

void throwIfTooLong(std::string_view name, std::string_view text)
{
    if (name.size() > UINT32_MAX || text.size() > UINT32_MAX)
        throw std::bad_alloc();
}

} // namespace

DocumentTable::~DocumentTable()
{
    clear();
}

DocumentTable::DocumentTable(DocumentTable &&other) noexcept
{
    *this = std::move(other);
}

DocumentTable &DocumentTable::operator=(DocumentTable &&other) noexcept
{
    if (this == &other)
        return *this;
    clear();
    // The slots' bytes stay where they are: the adopted block and the
    // owned blocks move with their pointers.
    m_bytes = std::move(other.m_bytes);
    m_blocks = std::move(other.m_blocks);
    m_lastBlockSlots = std::exchange(other.m_lastBlockSlots, 0);
    m_usedInLastBlock = std::exchange(other.m_usedInLastBlock, 0);
    m_order = std::move(other.m_order);
    m_free = std::move(other.m_free);
    m_slabs = std::move(other.m_slabs);
    m_slabUsed = std::exchange(other.m_slabUsed, 0);
    m_smallBlocks = std::move(other.m_smallBlocks);
    m_indexBytes = std::move(other.m_indexBytes);
    m_index = std::exchange(other.m_index, nullptr);
    m_indexSize = std::exchange(other.m_indexSize, 0);
    m_indexed = std::exchange(other.m_indexed, 0);
    m_stagedFrom = std::exchange(other.m_stagedFrom, kNotStaging);
    m_unwritable = other.m_unwritable;
    m_counting = other.m_counting;
    m_countValid = other.m_countValid;
    m_countedMap = other.m_countedMap;
    m_readMap = other.m_readMap;
    other.clear();
    return *this;
}

uint64_t DocumentTable::nameHash(std::string_view name)
{
    // Eight bytes at a time, each word case-folded and folded in with a
    // multiply, then a final mix so that every bit depends on every byte.
    // Names equal without regard to case fold alike: a word of plain ASCII
    // drops bit 0x20 of every byte (the other name's word is plain ASCII
    // too, as case pairs never cross 0x80), any other word goes through the
    // code page's upper-case table.
    const auto *upper = reinterpret_cast<const unsigned char *>(encoding::UpperCp1251Table());
    uint64_t h = name.size() * 0x9e3779b97f4a7c15ull;
    for (size_t i = 0; i < name.size(); i += 8) {
        const size_t n = std::min<size_t>(8, name.size() - i);
        uint64_t word = 0;
        std::memcpy(&word, name.data() + i, n);
        if (word & 0x8080808080808080ull) {
            word = 0;
            for (size_t k = 0; k < n; ++k)
                word |= uint64_t(upper[static_cast<unsigned char>(name[i + k])]) << (8 * k);
        } else {
            word &= ~0x2020202020202020ull;
        }
        h = (h ^ word) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    return mix(h);
}

uint32_t DocumentTable::findName(std::string_view name, uint64_t hash) const
{
    if (m_indexSize == 0)
        return kNoSlot;
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    for (size_t at = homeIn(hash, m_indexSize);; at = nextPlace(at, m_indexSize)) {
        const uint64_t e = m_index[at];
        if (e == kEmpty)
            return kNoSlot;
        const uint32_t id = static_cast<uint32_t>(e);
        if (static_cast<uint32_t>(e >> 32) == tag && encoding::EqualsIgnoringCaseCp1251(view(slot(id)).name, name))
            return id;
    }
}

void DocumentTable::indexName(uint64_t hash, uint32_t id)
{
    growIndexFor(m_indexed + 1);
    size_t at = homeIn(hash, m_indexSize);
    while (m_index[at] != kEmpty)
        at = nextPlace(at, m_indexSize);
    m_index[at] = (hash >> 32 << 32) | id;
    ++m_indexed;
}

void DocumentTable::unindexName(std::string_view name, uint32_t id)
{
    if (name.empty() || m_indexSize == 0)
        return;
    const uint64_t hash = nameHash(name);
    size_t at = homeIn(hash, m_indexSize);
    while (m_index[at] != kEmpty && static_cast<uint32_t>(m_index[at]) != id)
        at = nextPlace(at, m_indexSize);
    if (m_index[at] == kEmpty)
        return;
    // Backward-shift deletion: later entries of the probe run move up, so
    // no look-up ever stops at the gap.
    size_t gap = at;
    for (size_t next = nextPlace(gap, m_indexSize); m_index[next] != kEmpty; next = nextPlace(next, m_indexSize)) {
        const uint32_t otherId = static_cast<uint32_t>(m_index[next]);
        const size_t home = homeIn(nameHash(view(slot(otherId)).name), m_indexSize);
        // The entry may fill the gap when its home is not in (gap, next].
        const bool homeBetween = gap <= next ? (home > gap && home <= next) : (home > gap || home <= next);
        if (!homeBetween) {
            m_index[gap] = m_index[next];
            gap = next;
        }
    }
    m_index[gap] = kEmpty;
    --m_indexed;
}

void DocumentTable::growIndexFor(size_t names)
{
    // At most 70 % full, so that probe runs stay short. Any size will do:
    // grown, it takes twice the room or, for a file's rows coming in at
    // once, room for them at 60 %, which leaves rows to add before the
    // next growth without the room a doubling past them would take.
    if (names * 10 <= m_indexSize * 7)
        return;
    const size_t size = std::max({size_t(16), 2 * m_indexSize, names * 10 / 6 + 1});
    files::ByteBuffer bytes(size * sizeof(uint64_t));
    std::memset(bytes.data(), 0xFF, bytes.size()); // every entry kEmpty
    auto *index = reinterpret_cast<uint64_t *>(bytes.data());
    for (size_t i = 0; i < m_indexSize; ++i) {
        const uint64_t e = m_index[i];
        if (e == kEmpty)
            continue;
        const uint32_t id = static_cast<uint32_t>(e);
        size_t at = homeIn(nameHash(view(slot(id)).name), size);
        while (index[at] != kEmpty)
            at = nextPlace(at, size);
        index[at] = e;
    }
    m_indexBytes = std::move(bytes);
    m_index = index;
    m_indexSize = size;
}

NameCheck DocumentTable::checkName(std::string_view name, int index) const
{
    return checkHashed(name, name.empty() ? 0 : nameHash(name), index);
}

NameCheck DocumentTable::checkHashed(std::string_view name, uint64_t hash, int index) const
{
    if (name.empty())
        return NameCheck::Accepted;
    if (std::memchr(name.data(), '=', name.size()))
        return NameCheck::ContainsEquals;
    if (!LineGivesNameBack(name))
        return NameCheck::Unreadable;
    return checkUnique(name, hash, index);
}

NameCheck DocumentTable::checkStaged(std::string_view name, uint64_t hash) const
{
    // Staged names were read from lines, so the line gives each back; the
    // read does not pay for a check that cannot fail.
    assert(LineGivesNameBack(name));
    if (std::memchr(name.data(), '=', name.size()))
        return NameCheck::ContainsEquals;
    return checkUnique(name, hash, -1);
}

NameCheck DocumentTable::checkUnique(std::string_view name, uint64_t hash, int index) const
{
    const uint32_t found = findName(name, hash);
    if (found == kNoSlot)
        return NameCheck::Accepted;
    // The row may keep its own name, in another case too.
    if (index >= 0 && index < rowCount() && m_order[static_cast<size_t>(index)] == found)
        return NameCheck::Accepted;
    return NameCheck::Duplicate;
}

void DocumentTable::checkOrThrow(std::string_view name, uint64_t hash) const
{
    NameCheck check = checkHashed(name, hash, -1);
    if (check != NameCheck::Accepted)
        throw NameRefused(NameCheckMessage(check, name));
}

void DocumentTable::reserve(int count)
{
    m_order.reserve(static_cast<size_t>(count));
    growIndexFor(static_cast<size_t>(count));
}

uint32_t DocumentTable::newSlot()
{
    uint32_t id;
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
    } else {
        if (m_usedInLastBlock == m_lastBlockSlots)
            newBlock();
        id = static_cast<uint32_t>((m_blocks.size() - 1) << kBlockBits) | m_usedInLastBlock++;
    }
    slot(id) = Slot{};
    return id;
}

void DocumentTable::newBlock()
{
    if (m_blocks.size() >= (size_t(1) << (32 - kBlockBits)) - 1)
        throw std::bad_alloc();
    constexpr uint32_t kFullBlock = 1u << kBlockBits;
    const uint32_t slots = m_blocks.empty() ? kFirstBlockSlots : std::min(2 * m_lastBlockSlots, kFullBlock);
    reserveOneMore(m_blocks);
    if (slots < kFullBlock) {
        m_smallBlocks.push_back(std::make_unique<Slot[]>(slots));
        m_blocks.push_back(m_smallBlocks.back().get());
    } else {
        // Full blocks are cut from slabs of 64 (4 MiB, on huge pages).
        constexpr size_t kBlocksPerSlab = 64;
        if (m_slabs.empty() || m_slabUsed == kBlocksPerSlab) {
            reserveOneMore(m_slabs);
            m_slabs.emplace_back(kBlocksPerSlab * kFullBlock * sizeof(Slot));
            m_slabUsed = 0;
        }
        m_blocks.push_back(reinterpret_cast<Slot *>(m_slabs.back().data()) + m_slabUsed++ * kFullBlock);
    }
    m_lastBlockSlots = slots;
    m_usedInLastBlock = 0;
}

void DocumentTable::freeBytes(Slot &s)
{
    if (owns(s))
        delete[] s.base;
    s = Slot{};
}

void DocumentTable::setBytes(Slot &s, std::string_view name, std::string_view text)
{
    throwIfTooLong(name, text);
    Slot made;
    if (!name.empty() || !text.empty()) {
        const size_t size = name.size() + (name.empty() ? 0 : 1) + text.size();
        char *bytes = new char[size];
        char *textAt = bytes;
        // An empty view may have no data at all, which memcpy must not get.
        if (!name.empty()) {
            std::memcpy(bytes, name.data(), name.size());
            textAt += name.size();
            *textAt++ = ' ';
        }
        if (!text.empty())
            std::memcpy(textAt, text.data(), text.size());
        made = {bytes, static_cast<uint32_t>(name.size()), static_cast<uint32_t>(text.size())};
    }
    tally(view(s), -1);
    tally(view(made), +1);
    freeBytes(s);
    s = made;
}

void DocumentTable::tally(RowView row, int sign) const
{
    // While no row holds any, a row's state before a change holds none:
    // only what comes in is counted.
    if (!m_counting || (sign < 0 && m_unwritable.characters == 0))
        return;
    const size_t n = UnwritableInRow(row);
    if (n == 0)
        return;
    m_unwritable.characters = sign > 0 ? m_unwritable.characters + n : m_unwritable.characters - n;
    m_unwritable.rows += sign;
}

const UnwritableCount &DocumentTable::unwritable() const
{
    if (!m_countValid || m_countedMap != GXT2Rus::MapGeneration())
        recountUnwritable();
    return m_unwritable;
}

void DocumentTable::recountUnwritable() const
{
    m_unwritable = {};
    m_counting = true;
    m_countValid = true;
    m_countedMap = GXT2Rus::MapGeneration();
    // A row as read from a file holds only what the map it was read with
    // shows for a game code: when that map is still the one loaded and
    // writes all of it, only edited rows can hold more.
    const bool readRowsWritable = m_readMap == GXT2Rus::MapGeneration() && GXT2Rus::ReadTextIsWritable();
    for (int r = 0; r < rowCount(); ++r)
        if (!readRowsWritable || !isAsRead(r))
            tally(row(r), +1);
}

uint32_t DocumentTable::makeRow(std::string_view name, std::string_view text, uint64_t hash)
{
    checkOrThrow(name, hash);
    reserveOneMore(m_order);
    if (!name.empty())
        growIndexFor(m_indexed + 1);
    const uint32_t id = newSlot();
    try {
        setBytes(slot(id), name, text);
    } catch (...) {
        m_free.push_back(id);
        throw;
    }
    if (!name.empty())
        indexName(hash, id);
    return id;
}

void DocumentTable::appendRow(std::string_view name, std::string_view text)
{
    m_order.push_back(makeRow(name, text, name.empty() ? 0 : nameHash(name)));
}

void DocumentTable::insertRow(int index, std::string_view name, std::string_view text)
{
    const uint32_t id = makeRow(name, text, name.empty() ? 0 : nameHash(name));
    m_order.insert(m_order.begin() + index, id);
}

void DocumentTable::removeRow(int index)
{
    const uint32_t id = m_order[static_cast<size_t>(index)];
    Slot &s = slot(id);
    unindexName(view(s).name, id);
    tally(view(s), -1);
    m_order.erase(m_order.begin() + index);
    freeBytes(s);
    m_free.push_back(id);
}

void DocumentTable::insertRows(std::span<const int> at, std::span<const Row> rows)
{
    std::vector<uint32_t> made;
    made.reserve(rows.size());
    try {
        for (const Row &r : rows)
            made.push_back(makeRow(r.name, r.text, r.name.empty() ? 0 : nameHash(r.name)));
    } catch (...) {
        for (uint32_t id : made) { // a later name was refused: none of them stays
            Slot &s = slot(id);
            unindexName(view(s).name, id);
            freeBytes(s);
            m_free.push_back(id);
        }
        throw;
    }
    std::vector<uint32_t> order;
    order.reserve(m_order.size() + made.size());
    size_t next = 0; // of the old order
    for (size_t i = 0; i < made.size(); ++i) {
        const size_t before = static_cast<size_t>(at[i]) - i; // old rows that come first
        order.insert(order.end(), m_order.begin() + static_cast<std::ptrdiff_t>(next),
                     m_order.begin() + static_cast<std::ptrdiff_t>(before));
        next = before;
        order.push_back(made[i]);
    }
    order.insert(order.end(), m_order.begin() + static_cast<std::ptrdiff_t>(next), m_order.end());
    m_order.swap(order);
}

void DocumentTable::removeRows(std::span<const int> at)
{
    size_t kept = static_cast<size_t>(at.empty() ? rowCount() : at.front());
    size_t gone = 0;
    for (size_t i = kept; i < m_order.size(); ++i) {
        if (gone < at.size() && static_cast<size_t>(at[gone]) == i) {
            const uint32_t id = m_order[i];
            Slot &s = slot(id);
            unindexName(view(s).name, id);
            freeBytes(s);
            m_free.push_back(id);
            ++gone;
        } else {
            m_order[kept++] = m_order[i];
        }
    }
    m_order.resize(kept);
}

NameCheck DocumentTable::setName(int index, std::string_view name)
{
    const uint64_t hash = name.empty() ? 0 : nameHash(name);
    NameCheck check = checkHashed(name, hash, index);
    if (check != NameCheck::Accepted)
        return check;
    const uint32_t id = m_order[static_cast<size_t>(index)];
    Slot &s = slot(id);
    // The old bytes go with setBytes; the index is changed only once the
    // new ones are in place.
    const RowView old = view(s);
    const std::string oldName(old.name);
    const std::string text(old.text);
    if (!name.empty())
        growIndexFor(m_indexed + 1);
    setBytes(s, name, text);
    unindexName(oldName, id);
    if (!name.empty())
        indexName(hash, id);
    return check;
}

void DocumentTable::setText(int index, std::string_view text)
{
    Slot &s = slot(m_order[static_cast<size_t>(index)]);
    if (owns(s) && text.size() <= s.textSize) {
        // The row's own block has room: the text is written over the old
        // one, with no allocation (an undo of a same-length replacement).
        char *at = const_cast<char *>(s.base) + (s.nameSize ? s.nameSize + 1 : 0);
        tally(view(s), -1);
        if (!text.empty())
            std::memmove(at, text.data(), text.size());
        s.textSize = static_cast<uint32_t>(text.size());
        tally(view(s), +1);
        return;
    }
    const std::string name(view(s).name);
    setBytes(s, name, text);
}

std::vector<Row> DocumentTable::copyRows() const
{
    std::vector<Row> rows;
    rows.reserve(m_order.size());
    for (uint32_t id : m_order) {
        const RowView r = view(slot(id));
        rows.push_back({std::string(r.name), std::string(r.text)});
    }
    return rows;
}

void DocumentTable::clear()
{
    for (uint32_t id : m_order)
        freeBytes(slot(id));
    m_order = decltype(m_order)();
    m_free = decltype(m_free)();
    m_blocks = decltype(m_blocks)();
    m_smallBlocks = decltype(m_smallBlocks)();
    m_slabs = decltype(m_slabs)();
    m_slabUsed = 0;
    m_lastBlockSlots = 0;
    m_usedInLastBlock = 0;
    m_indexBytes = files::ByteBuffer();
    m_index = nullptr;
    m_indexSize = 0;
    m_indexed = 0;
    m_stagedFrom = kNotStaging;
    m_bytes = files::ByteBuffer();
    m_unwritable = {};
}

void DocumentTable::adoptBytes(files::ByteBuffer bytes)
{
    clear();
    m_bytes = std::move(bytes);
    m_readMap = GXT2Rus::MapGeneration();
}

void DocumentTable::stageRow(std::string_view name, std::string_view text)
{
    if (m_stagedFrom == kNotStaging)
        m_stagedFrom = m_order.size();
    m_countValid = false; // staged rows are counted when the count is next asked for
    const uint32_t id = newSlot();
    m_order.push_back(id);
    const bool inBytes = name.empty() ? m_bytes.contains(text.data())
                                      : m_bytes.contains(name.data()) && text.data() == name.data() + name.size() + 1;
    if (inBytes && name.size() <= UINT32_MAX && text.size() <= UINT32_MAX)
        slot(id) = {name.empty() ? text.data() : name.data(), static_cast<uint32_t>(name.size()),
                    static_cast<uint32_t>(text.size())};
    else
        setBytes(slot(id), name, text);
}

void DocumentTable::commitStagedRows()
{
    if (m_stagedFrom == kNotStaging)
        return;
    const size_t from = m_stagedFrom;
    const size_t count = m_order.size() - from;
    m_stagedFrom = kNotStaging;
    growIndexFor(m_indexed + count);
    // The index is far bigger than the caches: the entries for the rows a
    // little ahead are fetched while this row is checked. ahead holds their
    // hashes, row i's at i % kAhead.
    constexpr size_t kAhead = 16;
    uint64_t ahead[kAhead];
    auto fetch = [&](size_t i) {
        const std::string_view name = view(slot(m_order[from + i])).name;
        ahead[i % kAhead] = name.empty() ? 0 : nameHash(name);
        __builtin_prefetch(&m_index[homeIn(ahead[i % kAhead], m_indexSize)]);
    };
    for (size_t i = 0; i < std::min(count, kAhead); ++i)
        fetch(i);
    for (size_t i = 0; i < count; ++i) {
        const uint64_t hash = ahead[i % kAhead];
        if (i + kAhead < count)
            fetch(i + kAhead);
        const uint32_t id = m_order[from + i];
        const std::string_view name = view(slot(id)).name;
        if (name.empty())
            continue;
        const NameCheck check = checkStaged(name, hash);
        if (check != NameCheck::Accepted) {
            std::string message = NameCheckMessage(check, name);
            for (size_t k = from + i; k < m_order.size(); ++k) {
                freeBytes(slot(m_order[k]));
                m_free.push_back(m_order[k]);
            }
            m_order.resize(from + i);
            throw NameRefused(message);
        }
        indexName(hash, id);
    }
}

} // namespace quillet::document
