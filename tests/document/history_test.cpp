// The undo history: every kind of step undone and redone in order back to
// the exact rows, typing as one step per visit to a cell, the names of the
// steps, and a fresh history.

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
            std::string before(column == 0 ? r.name : r.text);
            std::string after = before + c;
            setCell(row, column, after);
            history.cellTyped(row, column, before, after);
        }
    }

    void setCell(int row, int column, const std::string &bytes)
    {
        if (column == 0)
            editor.setName(row, bytes);
        else
            editor.setText(row, bytes);
    }

    OpenDocument document;
    DocumentTable &table = document.table();
    RowEdits editor {document};
    DocumentHistory history {editor};
};

TEST_F(History, UndoesAndRedoesEveryStepInOrder)
{
    std::vector<std::vector<Row>> states {table.copyRows()};
    history.beginVisit();
    type(0, 1, "xy"); // one visit, one step
    states.push_back(table.copyRows());
    history.beginVisit();
    type(0, 1, "z"); // the same cell again: a step of its own
    states.push_back(table.copyRows());

    table.insertRow(1, {}, {});
    history.rowInserted(1, QStringLiteral("Insert Row"));
    states.push_back(table.copyRows());

    const Row removed {std::string(table.row(2).name), std::string(table.row(2).text)};
    table.removeRow(2);
    history.rowRemoved(2, removed, QStringLiteral("Delete Row"));
    states.push_back(table.copyRows());

    ReplaceOutcome o = ReplaceAll(table, TextMatcher(QStringLiteral("a"), {}), QStringLiteral("q"), true);
    ASSERT_EQ(o.changes.size(), 2u); // the name "A" and the text "axyz"
    history.cellsChanged(o.changes, QStringLiteral("Replace All"));
    states.push_back(table.copyRows());
    EXPECT_EQ(table.row(0), (Row {"q", "qxyz"}));

    QUndoStack &stack = history.stack();
    ASSERT_EQ(stack.count(), 5);
    const QString names[] = {"Replace All", "Delete Row", "Insert Row", "Typing", "Typing"};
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
    history.beginVisit();
    type(1, 0, "X");
    ASSERT_EQ(history.stack().count(), 1);
    setCell(1, 0, "B");
    history.cellTyped(1, 0, "BX", "B");
    EXPECT_EQ(history.stack().count(), 0);
    EXPECT_FALSE(history.stack().canUndo());
}

TEST_F(History, TypingIntoAnEmptyDocumentUndoesItsRow)
{
    table.clear();
    history.clear();
    history.beginVisit();
    table.appendRow({}, {});
    setCell(0, 1, "h");
    history.cellTyped(0, 1, "", "h", true);
    type(0, 1, "i");
    EXPECT_EQ(history.stack().count(), 1);
    history.stack().undo();
    EXPECT_TRUE(table.isEmpty());
    history.stack().redo();
    EXPECT_EQ(table.copyRows(), (std::vector<Row> {{"", "hi"}}));
}

TEST_F(History, ANewStepDropsWhatWasUndoneAndClearStartsAfresh)
{
    history.beginVisit();
    type(0, 1, "1");
    history.stack().undo();
    history.beginVisit();
    type(1, 1, "2");
    EXPECT_FALSE(history.stack().canRedo());
    EXPECT_EQ(history.stack().count(), 1);
    history.clear();
    EXPECT_FALSE(history.stack().canUndo());
    // After a clear, the same visit number cannot merge into a new step.
    type(1, 1, "3");
    EXPECT_EQ(history.stack().count(), 1);
    EXPECT_EQ(table.row(1).text, "b23");
}

TEST_F(History, ReplaceAllOverManyRowsIsOneStep)
{
    table.clear();
    history.clear();
    for (int i = 0; i < 10000; ++i)
        table.appendRow("K" + std::to_string(i), i % 2 ? "odd car" : "even");
    const std::vector<Row> before = table.copyRows();
    ReplaceOutcome o = ReplaceAll(table, TextMatcher(QStringLiteral("car"), {}), QStringLiteral("bus"), false);
    EXPECT_EQ(o.changes.size(), 5000u); // the changed rows only
    history.cellsChanged(std::move(o.changes), QStringLiteral("Replace All"));
    EXPECT_EQ(history.stack().count(), 1);
    EXPECT_EQ(table.row(1).text, "odd bus");
    history.stack().undo();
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
    ReplaceOutcome o = ReplaceAll(table, TextMatcher(QStringLiteral("A"), names), QStringLiteral("AA"), true);
    ASSERT_EQ(o.refusedNames, 0);
    history.cellsChanged(std::move(o.changes), QStringLiteral("Replace All"));
    const std::vector<Row> after {{"AAAA", "x"}, {"AA", "y"}};
    ASSERT_EQ(table.copyRows(), after);
    history.stack().undo();
    EXPECT_EQ(table.copyRows(), (std::vector<Row> {{"AA", "x"}, {"A", "y"}}));
    history.stack().redo();
    EXPECT_EQ(table.copyRows(), after);
}

} // namespace
