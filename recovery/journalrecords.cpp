/*
 * Turns changes of rows into journal records and plays them back. Each Put function appends one
 * record to a string through a RecordEncoder, calling begin, then the fields, then end. Player
 * reads the body of a record in that same field order and applies it to a table and its states, so
 * the writer and the reader of a kind must change together. Put functions that take a table copy
 * its rows as they stand at the call, so they have to run after the change is made. ReplayRecords
 * hands the records to one Player in order and stops at the first that returns a reason.
 */
#include "recovery/journalrecords.h"

#include <utility>

namespace quillet::recovery {

using document::CellChanges;
using document::DocumentTable;
using document::NameCheck;
using document::Row;
using document::RowStates;
using document::RowStateView;
using document::RowView;
using document::StateChanges;

namespace {

void putRows(RecordEncoder &e, const DocumentTable &table, int first, int count)
{
    for (int row = first; row < first + count; ++row) {
        const RowView r = table.row(row);
        e.bytes(r.name);
        e.bytes(r.text);
    }
}

// Returns the bytes the rows first ... first + count - 1 take in a record.
size_t rowBytes(const DocumentTable &table, int first, int count)
{
    size_t bytes = 0;
    for (int row = first; row < first + count; ++row) {
        const RowView r = table.row(row);
        // The 8 is 4 bytes of length for each of the two strings. A name of 2 bytes with a text of
        // 5 counts 8 + 2 + 5 = 15.
        bytes += 8 + r.name.size() + r.text.size();
    }
    return bytes;
}

void putState(RecordEncoder &e, std::string_view name, const RowStateView &state)
{
    e.bytes(name);
    e.u8(state.marks);
    e.bytes(state.note);
    // The flag keeps a source that is absent apart from one that is empty. The bytes follow in
    // both cases, so the reader finds the same fields in every state.
    e.u8(state.source ? 1 : 0);
    e.bytes(state.source ? *state.source : std::string_view());
    e.bytes(state.unknown);
}

size_t stateBytes(std::string_view name, const RowStateView &state)
{
    // The 18 is two u8 fields and 4 bytes of length for each of four strings. It must follow
    // putState() when a field is added there.
    return 18 + name.size() + state.note.size() + (state.source ? state.source->size() : 0) + state.unknown.size();
}

// Plays one record back; returns why it does not fit, or "".
class Player
{
public:
    Player(DocumentTable &table, RowStates &states) : m_table(table), m_states(states) {}

    std::string play(const JournalRecord &record)
    {
        BodyReader in(record.body);
        // The kind is a plain number from the journal. One that has no case drops out of the
        // switch to the check below it, as Begin does.
        switch (static_cast<RecordKind>(record.kind)) {
        case RecordKind::Snapshot:
            return snapshot(in);
        case RecordKind::Cells:
            return cells(in);
        case RecordKind::Insert:
            return insert(in);
        case RecordKind::Remove:
            return remove(in);
        case RecordKind::Placed:
            return placed(in);
        case RecordKind::Deleted:
            return deleted(in);
        case RecordKind::States:
            return states(in);
        case RecordKind::Begin:
            break;
        }
        if (IsSkippableKind(record.kind))
            return {};
        return "it holds a change that this version does not know";
    }

private:
    static std::string damaged() { return "its record is damaged"; }
    std::string noRow(uint32_t row) const
    {
        // Indices count from 0 but the message counts from 1: index 5 in a table of 5 rows reads
        // "row 6 is not in the document (it has 5)".
        return "row " + std::to_string(row + 1) + " is not in the document (it has "
               + std::to_string(m_table.rowCount()) + ")";
    }
    static std::string refused(const document::NameRefused &refusal) { return refusal.what(); }

    // Replaces whatever the table held. The old rows go as soon as the count has been read, so a
    // fault further on leaves the rows appended up to there.
    std::string snapshot(BodyReader &in)
    {
        uint32_t count = 0;
        if (!in.u32(count))
            return damaged();
        m_table.clear();
        m_table.reserve(static_cast<int>(count));
        for (uint32_t i = 0; i < count; ++i) {
            std::string_view name, text;
            if (!in.bytes(name) || !in.bytes(text))
                return damaged();
            try {
                m_table.appendRow(name, text);
            } catch (const document::NameRefused &refusal) {
                return refused(refusal);
            }
        }
        m_states.clear();
        // The rest of the body is laid out like a States record, so states() reads it and also
        // checks that nothing follows it.
        return states(in);
    }

    // Texts are set as they come. Names are set in turns, forwards, then
    // backwards over the ones still refused, and so on: the change set
    // them one after another, each valid at its turn (an undo in reverse
    // order), and the journal holds only where they ended.
    std::string cells(BodyReader &in)
    {
        uint32_t count = 0;
        if (!in.u32(count))
            return damaged();
        std::vector<std::pair<int, std::string_view>> names;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t row = 0;
            uint8_t column = 0;
            std::string_view bytes;
            if (!in.u32(row) || !in.u8(column) || column > 1 || !in.bytes(bytes))
                return damaged();
            if (row >= static_cast<uint32_t>(m_table.rowCount()))
                return noRow(row);
            // A text is set at once and stays set if a later cell turns out damaged. Names wait
            // until the whole body has been read.
            if (column == 1)
                m_table.setText(static_cast<int>(row), bytes);
            else
                names.emplace_back(static_cast<int>(row), bytes);
        }
        if (!in.atEnd())
            return damaged();
        bool forward = true;
        // Suppose the table refuses a name that another row still has, rows 0, 1, 2 are named a,
        // b, c, and the record wants b, c, d. The first turn gets only row 2 to d. The second runs
        // backwards over rows 1 and 0, and both fit. Each turn either shortens the list or
        // returns, so the loop ends.
        while (!names.empty()) {
            std::vector<std::pair<int, std::string_view>> refusedNames;
            auto one = [&](const std::pair<int, std::string_view> &cell) {
                if (m_table.setName(cell.first, cell.second) != NameCheck::Accepted)
                    refusedNames.push_back(cell);
            };
            if (forward)
                for (const auto &cell : names)
                    one(cell);
            else
                for (auto cell = names.rbegin(); cell != names.rend(); ++cell)
                    one(*cell);
            // A turn that set no name left the table as it was, so another would be refused just
            // the same.
            if (refusedNames.size() == names.size()) {
                const auto &cell = names.front();
                // The lambda keeps only the cell and not the reason, so the check is made again to
                // word the message.
                return document::NameCheckMessage(m_table.checkName(cell.second, cell.first), cell.second);
            }
            names = std::move(refusedNames);
            forward = !forward;
        }
        return {};
    }

    std::string insert(BodyReader &in)
    {
        uint32_t first = 0, count = 0;
        if (!in.u32(first) || !in.u32(count))
            return damaged();
        // An index equal to the row count is valid and means after the last row; only a greater
        // one is refused.
        if (first > static_cast<uint32_t>(m_table.rowCount()))
            return noRow(first);
        // Settled before the loop, since rowCount() grows with every row appended and the
        // comparison would fail from the second row on.
        const bool atEnd = first == static_cast<uint32_t>(m_table.rowCount());
        if (atEnd)
            m_table.reserve(m_table.rowCount() + static_cast<int>(count));
        for (uint32_t i = 0; i < count; ++i) {
            std::string_view name, text;
            if (!in.bytes(name) || !in.bytes(text))
                return damaged();
            try {
                if (atEnd)
                    m_table.appendRow(name, text);
                else
                    m_table.insertRow(static_cast<int>(first + i), name, text);
            } catch (const document::NameRefused &refusal) {
                return refused(refusal);
            }
        }
        // Bytes left over are noticed only after the rows have gone in, and the rows stay in.
        return in.atEnd() ? std::string() : damaged();
    }

    // Checks everything before the first removal, so a record that is refused here leaves the
    // table as it was.
    std::string remove(BodyReader &in)
    {
        uint32_t first = 0, count = 0;
        if (!in.u32(first) || !in.u32(count) || !in.atEnd())
            return damaged();
        // Added in 64 bits so that the sum cannot wrap: first 4294967295 with count 2 would give 1
        // in 32 bits and pass the range check.
        const uint64_t end = uint64_t(first) + count;
        if (end > static_cast<uint64_t>(m_table.rowCount()))
            return noRow(static_cast<uint32_t>(end - 1));
        // Goes from the last row down, so a removal does not shift the rows still to go. With
        // first 2 and count 3, end is 5 and rows 4, 3 and 2 go in turn. A count of 0 removes
        // nothing.
        for (uint64_t row = end; row > first; --row)
            m_table.removeRow(static_cast<int>(row - 1));
        return {};
    }

    std::string placed(BodyReader &in)
    {
        uint32_t count = 0;
        if (!in.u32(count))
            return damaged();
        // Both lists are filled side by side, entry i of one belonging to entry i of the other,
        // and the table is touched only once the whole body has been read.
        std::vector<int> at;
        std::vector<Row> rows;
        // Indices refer to the table with the new rows in it: 3 rows and 2 placed ones allow 0 to
        // 4.
        const uint64_t grown = uint64_t(m_table.rowCount()) + count;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            std::string_view name, text;
            if (!in.u32(index) || !in.bytes(name) || !in.bytes(text))
                return damaged();
            // Indices must rise strictly, so a repeated one counts as damage just as one out of
            // order does.
            if (index >= grown || (!at.empty() && index <= static_cast<uint32_t>(at.back())))
                return damaged();
            at.push_back(static_cast<int>(index));
            rows.push_back({std::string(name), std::string(text)});
        }
        if (!in.atEnd())
            return damaged();
        try {
            m_table.insertRows(at, rows);
        } catch (const document::NameRefused &refusal) {
            return refused(refusal);
        }
        return {};
    }

    // The indices are those before the removal. They are all checked against the untouched table
    // and then handed over together, so none needs adjusting for the rows removed before it.
    std::string deleted(BodyReader &in)
    {
        uint32_t count = 0;
        if (!in.u32(count))
            return damaged();
        std::vector<int> at;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            if (!in.u32(index))
                return damaged();
            // The sequence 2, 2 is damage as much as 3, 2 is; a row can be removed only once.
            if (!at.empty() && index <= static_cast<uint32_t>(at.back()))
                return damaged();
            if (index >= static_cast<uint32_t>(m_table.rowCount()))
                return noRow(index);
            at.push_back(static_cast<int>(index));
        }
        if (!in.atEnd())
            return damaged();
        m_table.removeRows(at);
        return {};
    }

    // Each name gets the state the record holds for it.
    std::string states(BodyReader &in)
    {
        uint32_t count = 0;
        if (!in.u32(count))
            return damaged();
        for (uint32_t i = 0; i < count; ++i) {
            std::string_view name, note, source, unknown;
            uint8_t marks = 0, hasSource = 0;
            // Any flag other than 0 or 1 is damage. States set before a damaged one stay set.
            if (!in.bytes(name) || !in.u8(marks) || !in.bytes(note) || !in.u8(hasSource) || hasSource > 1
                || !in.bytes(source) || !in.bytes(unknown))
                return damaged();
            // With the flag at 0 the source bytes have been read to move past them but are not
            // used, and the state has no source.
            RowStateView state {marks, note, std::nullopt, unknown};
            if (hasSource)
                state.source = source;
            m_states.set(name, state);
        }
        return in.atEnd() ? std::string() : damaged();
    }

    DocumentTable &m_table;
    RowStates &m_states;
};

} // namespace

void PutSnapshot(std::string &out, uint64_t seq, int64_t timeMs, const DocumentTable &table,
                 const RowStates *states)
{
    // The 8 covers the two counts. States are not reckoned in, so the string may still grow while
    // they are written.
    out.reserve(out.size() + kRecordFrameSize + kRecordFixedSize + 8 + rowBytes(table, 0, table.rowCount()));
    RecordEncoder e(out);
    e.begin(RecordKind::Snapshot, seq, timeMs);
    e.u32(static_cast<uint32_t>(table.rowCount()));
    putRows(e, table, 0, table.rowCount());
    // Written even without states, because snapshot() reads on into states(), which needs a count.
    // It must equal the number of live entries written below, or the reader loses its place.
    e.u32(states ? static_cast<uint32_t>(states->size()) : 0);
    if (states)
        for (size_t entry = 0; entry < states->entryCount(); ++entry)
            if (states->isLive(entry))
                putState(e, states->nameOf(entry), states->stateOf(entry));
    e.end();
}

void PutCells(std::string &out, uint64_t seq, int64_t timeMs, const DocumentTable &table,
              const CellChanges &changes)
{
    // Takes the bytes from the table and not from changes, whose bytes are the old ones.
    auto cellBytes = [&](size_t i) {
        const RowView r = table.row(changes.row(i));
        return changes.column(i) == 0 ? r.name : r.text;
    };
    // Room for the cells at their old sizes and some: a replacement seldom
    // grows a text by more, and the string grows if it does.
    size_t size = kRecordFrameSize + kRecordFixedSize + 4;
    // The 9 is a row of 4 bytes, a column of 1 and a length of 4.
    for (size_t i = 0; i < changes.size(); ++i)
        size += 9 + changes.bytes(i).size();
    out.reserve(out.size() + size + size / 8);
    RecordEncoder e(out);
    e.begin(RecordKind::Cells, seq, timeMs);
    e.u32(static_cast<uint32_t>(changes.size()));
    for (size_t i = 0; i < changes.size(); ++i) {
        e.u32(static_cast<uint32_t>(changes.row(i)));
        e.u8(static_cast<uint8_t>(changes.column(i)));
        e.bytes(cellBytes(i));
    }
    e.end();
}

// Writes a Cells record with a count of 1, so cells() plays it back like any other. The bytes come
// from the caller, and no table is read.
void PutCell(std::string &out, uint64_t seq, int64_t timeMs, int row, int column, std::string_view bytes)
{
    RecordEncoder e(out);
    e.begin(RecordKind::Cells, seq, timeMs);
    e.u32(1);
    e.u32(static_cast<uint32_t>(row));
    e.u8(static_cast<uint8_t>(column));
    e.bytes(bytes);
    e.end();
}

void PutInsert(std::string &out, uint64_t seq, int64_t timeMs, const DocumentTable &table, int first, int count)
{
    out.reserve(out.size() + kRecordFrameSize + kRecordFixedSize + 8 + rowBytes(table, first, count));
    RecordEncoder e(out);
    e.begin(RecordKind::Insert, seq, timeMs);
    e.u32(static_cast<uint32_t>(first));
    e.u32(static_cast<uint32_t>(count));
    putRows(e, table, first, count);
    e.end();
}

// Holds only the range and not the removed rows, so the record can be played forwards but not
// undone from its own contents.
void PutRemove(std::string &out, uint64_t seq, int64_t timeMs, int first, int count)
{
    RecordEncoder e(out);
    e.begin(RecordKind::Remove, seq, timeMs);
    e.u32(static_cast<uint32_t>(first));
    e.u32(static_cast<uint32_t>(count));
    e.end();
}

// The indices must rise strictly, as placed() takes anything else for damage, and they must be
// those after the insertion, since the rows are read from the table at them.
void PutPlaced(std::string &out, uint64_t seq, int64_t timeMs, const DocumentTable &table, std::span<const int> at)
{
    RecordEncoder e(out);
    e.begin(RecordKind::Placed, seq, timeMs);
    e.u32(static_cast<uint32_t>(at.size()));
    for (int row : at) {
        const RowView r = table.row(row);
        e.u32(static_cast<uint32_t>(row));
        e.bytes(r.name);
        e.bytes(r.text);
    }
    e.end();
}

// The indices must rise strictly and be those the rows had before the removal, since deleted()
// checks them against a table that still has the rows.
void PutDeleted(std::string &out, uint64_t seq, int64_t timeMs, std::span<const int> at)
{
    out.reserve(out.size() + kRecordFrameSize + kRecordFixedSize + 4 + 4 * at.size());
    RecordEncoder e(out);
    e.begin(RecordKind::Deleted, seq, timeMs);
    e.u32(static_cast<uint32_t>(at.size()));
    for (int row : at)
        e.u32(static_cast<uint32_t>(row));
    e.end();
}

void PutStates(std::string &out, uint64_t seq, int64_t timeMs, const StateChanges &changes)
{
    size_t size = kRecordFrameSize + kRecordFixedSize + 4;
    for (size_t i = 0; i < changes.size(); ++i)
        size += stateBytes(changes.name(i), changes.after(i));
    out.reserve(out.size() + size);
    RecordEncoder e(out);
    e.begin(RecordKind::States, seq, timeMs);
    e.u32(static_cast<uint32_t>(changes.size()));
    for (size_t i = 0; i < changes.size(); ++i)
        putState(e, changes.name(i), changes.after(i));
    e.end();
}

// The states are still played back, so a damaged States record ends the replay here too, but they
// are dropped on return.
ReplayOutcome ReplayRecords(const std::vector<JournalRecord> &records, DocumentTable &table)
{
    RowStates states;
    return ReplayRecords(records, table, states);
}

ReplayOutcome ReplayRecords(const std::vector<JournalRecord> &records, DocumentTable &table, RowStates &states)
{
    ReplayOutcome outcome;
    Player player(table, states);
    for (const JournalRecord &record : records) {
        // A record that fails is not counted. If the third of five does not fit, records is 2 and
        // changes is the seq of the second. Skipped records and Begin count as played back.
        outcome.fault = player.play(record);
        if (!outcome.fault.empty())
            break;
        ++outcome.records;
        outcome.changes = record.seq;
    }
    return outcome;
}

} // namespace quillet::recovery
