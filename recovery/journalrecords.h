#pragma once

// The records of the changes of a document's rows: how each change is
// written into a journal, and played back onto a table.
//
// Bodies (see journalformat.h for the framing; rows are Windows-1251 bytes):
//   Snapshot  count u32, then name and text of each row; then a state
//             count u32 and each state as in States
//   Cells     count u32, then row u32, column u8 (0 the name, 1 the text)
//             and the cell's new bytes of each cell
//   Insert    first u32, count u32, then name and text of each row
//   Remove    first u32, count u32
//   Placed    count u32, then each row's index u32 (in the grown table),
//             name and text
//   Deleted   count u32, then each removed row's index u32 (ascending)
//   States    count u32, then each name, and its state after the change:
//             marks u8, note, source flag u8, source, unknown fields
//
// A new kind of change gets a RecordKind of its own, a Put function here
// that RecoveryJournal calls from the document's notification of that
// change, and a case in ReplayRecords.

#include "document/cellchanges.h"
#include "document/documenttable.h"
#include "document/rowstates.h"
#include "recovery/journalformat.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::recovery {

// Append one record each to out, with seq and timeMs as their change's.
// Every row of table and every state of states (none when not given).
void PutSnapshot(std::string &out, uint64_t seq, int64_t timeMs, const document::DocumentTable &table,
                 const document::RowStates *states = nullptr);
// The cells of changes with the bytes table holds in them now.
void PutCells(std::string &out, uint64_t seq, int64_t timeMs, const document::DocumentTable &table,
              const document::CellChanges &changes);
// One cell holding bytes.
void PutCell(std::string &out, uint64_t seq, int64_t timeMs, int row, int column, std::string_view bytes);
// Rows first ... first + count - 1 of table.
void PutInsert(std::string &out, uint64_t seq, int64_t timeMs, const document::DocumentTable &table, int first,
               int count);
void PutRemove(std::string &out, uint64_t seq, int64_t timeMs, int first, int count);
// The rows of table at the indices at, just inserted there.
void PutPlaced(std::string &out, uint64_t seq, int64_t timeMs, const document::DocumentTable &table,
               std::span<const int> at);
// The rows at the indices at (ascending), removed.
void PutDeleted(std::string &out, uint64_t seq, int64_t timeMs, std::span<const int> at);
// Each name of changes with its state after the change.
void PutStates(std::string &out, uint64_t seq, int64_t timeMs, const document::StateChanges &changes);

struct ReplayOutcome
{
    // The records played back whole, and the seq of the last of them (0
    // when none was).
    size_t records = 0;
    uint64_t changes = 0;
    // Why the next record could not be (it names a row the table lacks, a
    // name the table refuses, a kind this version does not know); empty
    // when every record was played back.
    std::string fault;
    bool complete() const { return fault.empty(); }
};

// Plays records back onto table and states in order, up to the first one
// that does not fit them; that one may be left played back in part, the
// table keeping its rules. Records of a kind that may be skipped are.
// Never throws but std::bad_alloc and std::length_error (states beyond
// 4 GiB).
ReplayOutcome ReplayRecords(const std::vector<JournalRecord> &records, document::DocumentTable &table,
                            document::RowStates &states);
// The same, the states' records played onto states of their own.
ReplayOutcome ReplayRecords(const std::vector<JournalRecord> &records, document::DocumentTable &table);

} // namespace quillet::recovery
