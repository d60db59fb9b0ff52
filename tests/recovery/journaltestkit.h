#pragma once

// What the recovery suites share: FXT files made from rows, and the rows
// a journal on disk gives back when its changes are replayed onto its base.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "document/statefile.h"
#include "encoding/gxt2rus.h"
#include "recovery/journalformat.h"
#include "recovery/journalrecords.h"
#include "tests/support/rowprinter.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Loads the shipped font map, so that files are read and written as the
// editor does; for a suite's SetUp.
inline void LoadShippedFontMap()
{
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
}

// Returns an FXT file's bytes holding rows, one "NAME text" line each.
inline std::string FxtBytes(const std::vector<quillet::document::Row> &rows)
{
    std::string bytes;
    for (const auto &row : rows)
        bytes += row.name + " " + row.text + "\r\n";
    return bytes;
}

// Returns every live state of states by its name (upper-cased), to
// compare two documents' states.
inline std::map<std::string, quillet::document::RowState> StatesOf(const quillet::document::RowStates &states)
{
    std::map<std::string, quillet::document::RowState> all;
    for (size_t entry = 0; entry < states.entryCount(); ++entry)
        if (states.isLive(entry))
            all.emplace(std::string(states.nameOf(entry)), states.stateOf(entry).owned());
    return all;
}

// Returns the rows that the journal at path gives back: the file it names
// read (none for a new document), its changes replayed onto them; the
// states the same way, into states when given. A journal that cannot be
// read or replayed whole fails the test.
inline std::vector<quillet::document::Row> ReplayedRows(const std::string &path,
                                                        quillet::document::RowStates *states = nullptr)
{
    using namespace quillet::recovery;
    const std::string bytes = TempFolder::read(path);
    const ParsedJournal journal = ParseJournal(bytes);
    EXPECT_TRUE(journal.readable()) << journal.fault;
    EXPECT_EQ(journal.end, JournalEnd::Whole);
    quillet::document::DocumentTable table;
    quillet::document::RowStates read;
    if (journal.base.kind == BaseKind::File) {
        quillet::document::LoadFxtFile(journal.base.path, table);
        quillet::document::LoadStateFile(journal.base.path, read);
    }
    const ReplayOutcome outcome = ReplayRecords(journal.changes, table, read);
    EXPECT_TRUE(outcome.complete()) << outcome.fault;
    if (states)
        *states = std::move(read);
    return table.copyRows();
}
