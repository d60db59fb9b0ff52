#pragma once

// The open document's rows: (name, text) pairs of Windows-1251 bytes in
// display form. Non-empty names are unique without regard to case, and no
// name contains "=". Every check is a hash look-up.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quillet {

struct Row
{
    std::string name;
    std::string text;
    bool operator==(const Row &) const = default;
};

enum class NameCheck {
    Accepted,
    ContainsEquals, // refused: "Key may not contain equals sign ("=")"
    Duplicate,      // refused: another row has that name
};

// The table's two refusals, as the user reads them (UTF-8).
std::string EqualsSignMessage();
std::string DuplicateNameMessage(std::string_view name);

// Returns the message for a refused check; empty for Accepted.
std::string NameCheckMessage(NameCheck check, std::string_view name);

class DocumentTable
{
public:
    DocumentTable() = default;
    DocumentTable(const DocumentTable &) = delete;
    DocumentTable &operator=(const DocumentTable &) = delete;
    DocumentTable(DocumentTable &&) = default; // the blocks stay where they are
    DocumentTable &operator=(DocumentTable &&) = default;

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    const Row &row(int index) const { return *m_rows[static_cast<size_t>(index)]; }

    // Returns a copy of every row, in order; for checks and tests, as it
    // copies the whole document.
    std::vector<Row> copyRows() const;

    // Returns whether name may become the name of the row at index (-1 for a
    // row not yet in the table). An empty name is always accepted.
    NameCheck checkName(std::string_view name, int index = -1) const;

    // Appends a row. Throws PlatformError with the refusal message when the
    // name is refused; the table is then unchanged.
    void appendRow(std::string name, std::string text);

    // Inserts a row before index (0 ... rowCount()). Throws like appendRow.
    void insertRow(int index, std::string name, std::string text);

    // Removes the row at index.
    void removeRow(int index);

    // Renames the row at index. Returns the check; a refused name leaves the
    // row as it was.
    NameCheck setName(int index, std::string name);

    // Sets the text of the row at index.
    void setText(int index, std::string text);

    // Removes every row.
    void clear();

    // Reserves room for count rows.
    void reserve(int count);

private:
    // The keys are already well mixed hashes.
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return static_cast<size_t>(key); }
    };

    static uint64_t nameKey(std::string_view name);
    // Returns the index of a row other than except whose name equals name
    // without regard to case, or -1. A scan, made only when the keys match.
    int scanName(std::string_view name, int except) const;
    NameCheck checkKeyed(std::string_view name, uint64_t key, int index) const;
    void checkOrThrow(std::string_view name, uint64_t key) const;
    void forget(const std::string &name);
    void remember(const std::string &name);

    // Returns a slot holding a new row, reusing a removed row's slot first.
    Row *makeRow(std::string name, std::string text);

    // The rows live in blocks that never move, and m_rows holds them in
    // document order: inserting or removing a row in a big document moves
    // pointers, not strings, and reading a file allocates once per block,
    // not per row. Blocks double from 16 rows up to 4,096, so a small
    // document stays small. Slots of removed rows wait in m_free.
    static constexpr size_t kFirstBlockRows = 16;
    static constexpr size_t kMaxBlockRows = 4096;
    std::vector<std::unique_ptr<Row[]>> m_blocks;
    size_t m_lastBlockRows = 0;
    size_t m_usedInLastBlock = 0;
    std::vector<Row *> m_rows;
    std::vector<Row *> m_free;
    // One hash of the upper-cased name per non-empty name. A hash alone keeps
    // a big document small; a match is confirmed against the rows.
    std::unordered_multiset<uint64_t, KeyHash> m_nameKeys;
};

} // namespace quillet
