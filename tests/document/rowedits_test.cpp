// The row edits: each sets Modified when it changes the table, and only
// then; a refused name changes nothing, and an edit stopped part-way still
// counts the rows it changed.

#include "document/rowedits.h"
#include "files/platformerror.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quillet::document;

namespace {

struct Case
{
    const char *what;
    std::function<void(RowEdits &)> edit;
    int modified;
    std::vector<Row> rows;
};

// Runs each case on a fresh document holding A 1, B 2 (or nothing, when
// empty) with Modified 0.
void runCases(const std::vector<Case> &cases, bool empty = false)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenDocument document;
        if (!empty) {
            document.table().appendRow("A", "1");
            document.table().appendRow("B", "2");
        }
        RowEdits edits(document);
        c.edit(edits);
        EXPECT_EQ(document.Modified(), c.modified);
        EXPECT_EQ(document.table().copyRows(), c.rows);
    }
}

// Swaps the text of row 0 with "x", as Replace does, returning the cell.
CellChanges replaceFirstText(DocumentTable &table)
{
    CellChanges changes {{0, 1, std::string(table.row(0).text)}};
    table.setText(0, "x");
    return changes;
}

TEST(RowEdits, SetModifiedOnlyWhenTheTableChanges)
{
    using quillet::files::PlatformError;
    runCases({
        {"append", [](RowEdits &e) { e.appendRow("C", "3"); }, 1, {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
        {"insert", [](RowEdits &e) { e.insertRow(0, "C", "3"); }, 1, {{"C", "3"}, {"A", "1"}, {"B", "2"}}},
        {"remove", [](RowEdits &e) { e.removeRow(0); }, 1, {{"B", "2"}}},
        {"rename", [](RowEdits &e) { e.setName(1, "Z"); }, 1, {{"A", "1"}, {"Z", "2"}}},
        {"same name", [](RowEdits &e) { e.setName(1, "B"); }, 0, {{"A", "1"}, {"B", "2"}}},
        {"duplicate name", [](RowEdits &e) { EXPECT_EQ(e.setName(1, "a"), NameCheck::Duplicate); }, 0,
         {{"A", "1"}, {"B", "2"}}},
        {"text", [](RowEdits &e) { e.setText(0, "x"); }, 1, {{"A", "x"}, {"B", "2"}}},
        {"same text", [](RowEdits &e) { e.setText(0, "1"); }, 0, {{"A", "1"}, {"B", "2"}}},
        {"refused insert", [](RowEdits &e) { EXPECT_THROW(e.insertRow(0, "b", ""), NameRefused); }, 0,
         {{"A", "1"}, {"B", "2"}}},
        {"append rows", [](RowEdits &e) { e.appendRows(std::vector<Row>{{"C", "3"}, {"D", "4"}}); }, 1,
         {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}}},
        {"append no rows", [](RowEdits &e) { e.appendRows({}); }, 0, {{"A", "1"}, {"B", "2"}}},
        {"append rows stopped",
         [](RowEdits &e) { EXPECT_THROW(e.appendRows(std::vector<Row>{{"C", "3"}, {"c", "4"}}), NameRefused); },
         1, {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
        {"append rows refused at once",
         [](RowEdits &e) { EXPECT_THROW(e.appendRows(std::vector<Row>{{"a", "3"}}), NameRefused); }, 0,
         {{"A", "1"}, {"B", "2"}}},
        {"clear", [](RowEdits &e) { e.clear(); }, 1, {}},
        {"replace", [](RowEdits &e) { e.replaceContents({{"N", "v"}}); }, 1, {{"N", "v"}}},
        {"replace stopped",
         [](RowEdits &e) { EXPECT_THROW(e.replaceContents({{"N", "v"}, {"n", "w"}}), NameRefused); }, 1,
         {{"N", "v"}}},
        {"read that fails", [](RowEdits &e) {
             EXPECT_THROW(e.replaceWith([] { throw PlatformError("Cannot open file"); }), PlatformError);
         }, 1, {{"A", "1"}, {"B", "2"}}},
        {"replaced cells", [](RowEdits &e) { EXPECT_EQ(e.changeCells(replaceFirstText).size(), 1u); }, 1,
         {{"A", "x"}, {"B", "2"}}},
        {"nothing replaced", [](RowEdits &e) { EXPECT_TRUE(e.changeCells([](DocumentTable &) { return CellChanges(); }).empty()); }, 0,
         {{"A", "1"}, {"B", "2"}}},
        {"undo of cells", [](RowEdits &e) {
             CellChanges changes {{0, 0, "Z"}, {1, 1, "y"}};
             e.exchangeCells(changes, false);
             EXPECT_EQ(changes.swaps(), (std::vector<CellSwap>{{0, 0, "A"}, {1, 1, "2"}}));
         }, 1, {{"Z", "1"}, {"B", "y"}}},
        {"undo of nothing", [](RowEdits &e) { CellChanges none; e.exchangeCells(none, true); }, 0,
         {{"A", "1"}, {"B", "2"}}},
        {"row restored", [](RowEdits &e) { e.restoreRow(1, {"C", "3"}); }, 1, {{"A", "1"}, {"C", "3"}, {"B", "2"}}},
        {"row dropped", [](RowEdits &e) { e.dropRow(1); }, 1, {{"A", "1"}}},
        {"change noted", [](RowEdits &e) { e.noteChange(); }, 1, {{"A", "1"}, {"B", "2"}}},
    });
}

// Emptying an empty table is no change; a read into it that fails before
// any row is none either, and one that reads rows is.
TEST(RowEdits, AnEmptyTableLeftEmptyIsNoChange)
{
    using quillet::files::PlatformError;
    runCases({
        {"clear", [](RowEdits &e) { e.clear(); }, 0, {}},
        {"replace by nothing", [](RowEdits &e) { e.replaceContents({}); }, 0, {}},
        {"read that fails at once", [](RowEdits &e) {
             EXPECT_THROW(e.replaceWith([] { throw PlatformError("Cannot open file"); }), PlatformError);
         }, 0, {}},
        {"replace stopped part-way", [](RowEdits &e) {
             EXPECT_THROW(e.replaceContents({{"N", "v"}, {"n", "w"}}), NameRefused);
         }, 1, {{"N", "v"}}},
    }, true);
}

} // namespace
