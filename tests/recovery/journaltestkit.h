#pragma once

// What the recovery suites share: FXT files made from rows, and the rows
// a journal on disk gives back when its changes are replayed onto its base.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "recovery/journalformat.h"
#include "recovery/journalrecords.h"
#include "tests/support/rowprinter.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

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

// Returns the rows that the journal at path gives back: the file it names
// read (none for a new document), its changes replayed onto them. A
// journal that cannot be read or replayed whole fails the test.
inline std::vector<quillet::document::Row> ReplayedRows(const std::string &path)
{
    using namespace quillet::recovery;
    const std::string bytes = TempFolder::read(path);
    const ParsedJournal journal = ParseJournal(bytes);
    EXPECT_TRUE(journal.readable()) << journal.fault;
    EXPECT_EQ(journal.end, JournalEnd::Whole);
    quillet::document::DocumentTable table;
    if (journal.base.kind == BaseKind::File)
        quillet::document::LoadFxtFile(journal.base.path, table);
    const ReplayOutcome outcome = ReplayRecords(journal.changes, table);
    EXPECT_TRUE(outcome.complete()) << outcome.fault;
    return table.copyRows();
}
