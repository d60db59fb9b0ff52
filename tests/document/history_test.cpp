// The undo history as the row edits record it: every kind of step undone
// and redone in order back to the exact rows, typing as one step per visit
// to a cell, the names of the steps, and a fresh history.

#include "document/documenthistory.h"
#include "search/documentsearch.h"
#include "document/rowedits.h"
#include "encoding/gxt2rus.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillet::document;
using namespace quillet::text;
using namespace quillet::search;

namespace {

using namespace quillet::document;
using quillet::document::DocumentTable;
using quillet::document::Row;

class History : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
        table.appendRow("A", "a");
        table.appendRow("B", "b");
    }

    // Types text into a cell, one keystroke at a time, as the cell editor
    // stores it.
    void type(int row, int column, const std::string &text)
    {
        for (char c : text) {
            const auto r = table.row(row);
            setCell(row, column, std::string(column == 0 ? r.name : r.text) + c);
        }
    }

    void setCell(int row, int column, const std::string &bytes)
    {
        if (column == 0)
            edits.setName(row, bytes);
        else
            edits.setText(row, bytes);
    }

    // Replace All of pattern by replacement through the row edits, as the
    // find bar makes it; returns the cells changed.
    size_t replaceAll(const TextMatcher &matcher, const QString &replacement, bool inNames)
    {
        return edits.changeCells(
            [&](DocumentTable &t) {
                ReplaceOutcome o = ReplaceAll(t, matcher, replacement, inNames);
                EXPECT_EQ(o.refusedNames, 0);
                return std::move(o.changes);
            },
            "Replace All");
    }

    OpenDocument document;
    DocumentTable &table = document.table();
    RowEdits edits {document};
    DocumentHistory &history = document.history();
};

TEST_F(History, UndoesAndRedoesEveryStepInOrder)
{
    std::vector<std::vector<Row>> states {table.copyRows()};
    edits.beginVisit();
    type(0, 1, "xy"); // one visit, one step
    states.push_back(table.copyRows());
    edits.beginVisit();
    type(0, 1, "z"); // the same cell again: a step of its own
    states.push_back(table.copyRows());

    edits.insertRow(1, {}, {});
    states.push_back(table.copyRows());

    edits.removeRow(2);
    states.push_back(table.copyRows());

    ASSERT_EQ(replaceAll(TextMatcher(QStringLiteral("a"), {}), QStringLiteral("q"), true), 2u); // "A", "axyz"
    states.push_back(table.copyRows());
    EXPECT_EQ(table.row(0), (Row {"q", "qxyz"}));

    DocumentHistory &stack = history;
    ASSERT_EQ(stack.count(), 5);
    const std::string names[] = {"Replace All", "Delete Row", "Insert Row", "Typing", "Typing"};
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(stack.undoText(), names[step]);
        stack.undo();
        EXPECT_EQ(table.copyRows(), states[states.size() - 2 - static_cast<size_t>(step)]) << step;
    }
    EXPECT_FALSE(stack.canUndo());
    EXPECT_EQ(history.touchedRow(), 0);
    EXPECT_EQ(history.touchedColumn(), 1);
    for (int step = 1; step <= 5; ++step) {
        stack.redo();
        EXPECT_EQ(table.copyRows(), states[static_cast<size_t>(step)]) << step;
    }
    EXPECT_FALSE(stack.canRedo());
    // Redone steps were not recorded again.
    EXPECT_EQ(stack.count(), 5);
}

TEST_F(History, TypingBackToTheStartLeavesNoStep)
{
    edits.beginVisit();
    type(1, 0, "X");
    ASSERT_EQ(history.count(), 1);
    setCell(1, 0, "B");
    EXPECT_EQ(history.count(), 0);
    EXPECT_FALSE(history.canUndo());
}

TEST_F(History, TypingIntoAnEmptyDocumentUndoesItsRow)
{
    edits.clear();
    edits.beginVisit();
    setCell(0, 1, "h"); // the placeholder's typing makes the row
    type(0, 1, "i");
    EXPECT_EQ(history.count(), 1);
    history.undo();
    EXPECT_TRUE(table.isEmpty());
    history.redo();
    EXPECT_EQ(table.copyRows(), (std::vector<Row> {{"", "hi"}}));
}

TEST_F(History, ANewStepDropsWhatWasUndoneAndClearStartsAfresh)
{
    edits.beginVisit();
    type(0, 1, "1");
    history.undo();
    edits.beginVisit();
    type(1, 1, "2");
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.count(), 1);
    history.clear();
    EXPECT_FALSE(history.canUndo());
    // After a clear, the same visit number cannot merge into a new step.
    type(1, 1, "3");
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(table.row(1).text, "b23");
}

TEST_F(History, ReplaceAllOverManyRowsIsOneStep)
{
    table.clear();
    history.clear();
    for (int i = 0; i < 10000; ++i)
        table.appendRow("K" + std::to_string(i), i % 2 ? "odd car" : "even");
    const std::vector<Row> before = table.copyRows();
    EXPECT_EQ(replaceAll(TextMatcher(QStringLiteral("car"), {}), QStringLiteral("bus"), false),
              5000u); // the changed rows only
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(table.row(1).text, "odd bus");
    history.undo();
    EXPECT_EQ(table.copyRows(), before);
}

// Cells of one step that depend on each other: undone in the reverse order
// of the work, each name is free again when its turn comes.
TEST_F(History, ReplaceAllOfNamesThatDependOnEachOtherUndoesAndRedoes)
{
    table.clear();
    history.clear();
    table.appendRow("AA", "x");
    table.appendRow("A", "y");
    SearchOptions names;
    names.scope = SearchScope::Names;
    names.matchCase = true;
    replaceAll(TextMatcher(QStringLiteral("A"), names), QStringLiteral("AA"), true);
    const std::vector<Row> after {{"AAAA", "x"}, {"AA", "y"}};
    ASSERT_EQ(table.copyRows(), after);
    history.undo();
    EXPECT_EQ(table.copyRows(), (std::vector<Row> {{"AA", "x"}, {"A", "y"}}));
    history.redo();
    EXPECT_EQ(table.copyRows(), after);
}

} // namespace
