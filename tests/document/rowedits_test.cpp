// The row edits: each sets Modified when it changes the table, and only
// then; a refused name changes nothing, and an edit stopped part-way still
// counts the rows it changed.

#include "document/documentcommands.h"
#include "document/rowedits.h"
#include "document/unwritable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "files/textfile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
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

// Renames row 0 to "Z" and sets the text of row 1 to "y", as Replace All
// does, returning both cells.
CellChanges renameAndRetext(DocumentTable &table)
{
    CellChanges changes {{0, 0, std::string(table.row(0).name)}, {1, 1, std::string(table.row(1).text)}};
    table.setName(0, "Z");
    table.setText(1, "y");
    return changes;
}

// Saves (Modified 0) and undoes the last step.
void savedThenUndone(RowEdits &edits)
{
    edits.document().setModified(0);
    edits.history().undo();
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
        {"placed rows", [](RowEdits &e) {
             e.placeRows(std::vector<int>{0, 2, 4}, std::vector<Row>{{"Z", "0"}, {"Y", "1"}, {"X", "2"}}, "Add");
         }, 1, {{"Z", "0"}, {"A", "1"}, {"Y", "1"}, {"B", "2"}, {"X", "2"}}},
        {"placed rows refused",
         [](RowEdits &e) {
             EXPECT_THROW(e.placeRows(std::vector<int>{0, 1}, std::vector<Row>{{"Z", ""}, {"b", ""}}, "Add"),
                          NameRefused);
         }, 0, {{"A", "1"}, {"B", "2"}}},
        {"undo of placed rows", [](RowEdits &e) {
             e.placeRows(std::vector<int>{1, 3}, std::vector<Row>{{"Z", "0"}, {"Y", "1"}}, "Add");
             savedThenUndone(e);
         }, 1, {{"A", "1"}, {"B", "2"}}},
        {"redo of placed rows", [](RowEdits &e) {
             e.placeRows(std::vector<int>{1, 3}, std::vector<Row>{{"Z", "0"}, {"Y", "1"}}, "Add");
             savedThenUndone(e);
             e.document().setModified(0);
             e.history().redo();
         }, 1, {{"A", "1"}, {"Z", "0"}, {"B", "2"}, {"Y", "1"}}},
        // Esc's revert: the visit's typing undone, to be redone; another
        // visit's typing, or a step of another kind, is left alone.
        {"visit reverted", [](RowEdits &e) {
             e.beginVisit();
             e.setText(0, "1x");
             e.setText(0, "1xy");
             EXPECT_TRUE(e.revertVisit());
             EXPECT_EQ(e.history().redoText(), "Typing");
         }, 1, {{"A", "1"}, {"B", "2"}}},
        {"visit reverted and redone", [](RowEdits &e) {
             e.beginVisit();
             e.setText(0, "1x");
             EXPECT_TRUE(e.revertVisit());
             e.history().redo();
         }, 1, {{"A", "1x"}, {"B", "2"}}},
        {"another visit not reverted", [](RowEdits &e) {
             e.beginVisit();
             e.setText(0, "1x");
             e.beginVisit();
             EXPECT_FALSE(e.revertVisit());
         }, 1, {{"A", "1x"}, {"B", "2"}}},
        {"another step not reverted", [](RowEdits &e) {
             e.beginVisit();
             e.appendToText(0, "~n~");
             EXPECT_FALSE(e.revertVisit());
         }, 1, {{"A", "1~n~"}, {"B", "2"}}},
        {"clear", [](RowEdits &e) { e.clear(); }, 1, {}},
        {"replace", [](RowEdits &e) { e.replaceContents({{"N", "v"}}); }, 1, {{"N", "v"}}},
        {"replace stopped",
         [](RowEdits &e) { EXPECT_THROW(e.replaceContents({{"N", "v"}, {"n", "w"}}), NameRefused); }, 1,
         {{"N", "v"}}},
        {"read that fails", [](RowEdits &e) {
             EXPECT_THROW(e.replaceWith([] { throw PlatformError("Cannot open file"); }), PlatformError);
         }, 1, {{"A", "1"}, {"B", "2"}}},
        {"replaced cells", [](RowEdits &e) { EXPECT_EQ(e.changeCells(replaceFirstText, "Replace"), 1u); }, 1,
         {{"A", "x"}, {"B", "2"}}},
        {"nothing replaced",
         [](RowEdits &e) { EXPECT_EQ(e.changeCells([](DocumentTable &) { return CellChanges(); }, "Replace"), 0u); },
         0, {{"A", "1"}, {"B", "2"}}},
        // Undo and redo count as changes, back to the rows as read too.
        {"undo of cells", [](RowEdits &e) {
             e.changeCells(renameAndRetext, "Replace");
             savedThenUndone(e);
         }, 1, {{"A", "1"}, {"B", "2"}}},
        {"redo of cells", [](RowEdits &e) {
             e.changeCells(renameAndRetext, "Replace");
             savedThenUndone(e);
             e.document().setModified(0);
             e.history().redo();
         }, 1, {{"Z", "1"}, {"B", "y"}}},
        {"undo of nothing", [](RowEdits &e) { e.history().undo(); }, 0, {{"A", "1"}, {"B", "2"}}},
        {"row restored", [](RowEdits &e) {
             e.removeRow(1);
             savedThenUndone(e);
         }, 1, {{"A", "1"}, {"B", "2"}}},
        {"row dropped", [](RowEdits &e) {
             e.insertRow(1, "C", "3");
             savedThenUndone(e);
         }, 1, {{"A", "1"}, {"B", "2"}}},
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

// Writes down what the document tells, with the row count the table has
// at that moment (a view prepares with the table as it was).
class Log : public DocumentObserver
{
public:
    explicit Log(OpenDocument &document) : m_document(document) { document.observers().add(*this); }
    ~Log() override { m_document.observers().remove(*this); }

    std::vector<std::string> said;

    void rowsAboutToBeInserted(int first, int count) override { note("insert", first, count); }
    void rowsInserted(int first, int count) override { note("inserted", first, count); }
    void rowsAboutToBeRemoved(int first, int count) override { note("remove", first, count); }
    void rowsRemoved(int first, int count) override { note("removed", first, count); }
    void cellsChanged(const CellChanges &changes) override
    {
        std::string cells = "cells";
        for (const CellSwap &c : changes.swaps())
            cells += " " + std::to_string(c.row) + ":" + std::to_string(c.column) + " was " + c.bytes;
        said.push_back(cells);
    }
    void rowsAboutToBeReplaced() override { said.push_back("replace of " + rows()); }
    void rowsReplaced(bool changed) override { said.push_back(std::string(changed ? "replaced" : "same") + " " + rows()); }
    void documentSaved(const std::string &path) override { said.push_back("saved " + path); }
    void modifiedChanged(int modified) override { said.push_back("modified " + std::to_string(modified)); }
    void historyChanged() override
    {
        const DocumentHistory &h = m_document.history();
        said.push_back("history undo \"" + h.undoText() + "\" redo \"" + h.redoText() + "\"");
    }

private:
    std::string rows() const { return std::to_string(m_document.table().rowCount()); }
    void note(const char *what, int first, int count)
    {
        said.push_back(std::string(what) + " " + std::to_string(first) + "+" + std::to_string(count) + " of " + rows());
    }

    OpenDocument &m_document;
};

// One place hears every change the document makes, whoever makes it: the
// edits, undo and redo, a read, a save; moves of rows before and after.
TEST(RowEdits, TellTheObserversEveryChangeUndoAndRedoIncluded)
{
    TempFolder folder;
    OpenDocument document;
    document.table().appendRow("A", "1");
    RowEdits edits(document);
    Log log(document);

    edits.beginVisit();
    edits.setText(0, "1x");
    edits.appendRow("B", "2");
    document.history().undo();
    document.history().redo();
    EXPECT_THROW(edits.appendRows(std::vector<Row> {{"C", "3"}, {"c", "4"}}, "Add Missing Entries"), NameRefused);
    document.setCurrentFileName(folder.file("out.fxt"));
    document.save();
    edits.replaceWith([&] { document.table().clear(); });
    EXPECT_EQ(log.said, (std::vector<std::string> {
        "modified 1",
        "cells 0:1 was 1",
        "history undo \"Typing\" redo \"\"",
        "insert 1+1 of 1",
        "inserted 1+1 of 2",
        "history undo \"Add Row\" redo \"\"",
        "remove 1+1 of 2",
        "removed 1+1 of 1",
        "history undo \"Typing\" redo \"Add Row\"",
        "insert 1+1 of 1",
        "inserted 1+1 of 2",
        "history undo \"Add Row\" redo \"\"",
        // The rows before the refused one are the step.
        "insert 2+1 of 2",
        "inserted 2+1 of 3",
        "history undo \"Add Missing Entries\" redo \"\"",
        "modified 0",
        "saved " + folder.file("out.fxt"),
        "replace of 3",
        "modified 1",
        "history undo \"\" redo \"\"",
        "replaced 0",
    }));
}

// Add row keeps an empty current row as the new one, else appends; Delete
// row removes a row of the document, the only one too, as an undo step
// that keeps the steps before it.
TEST(RowEdits, AddAndDeleteRowCommands)
{
    struct NoSide : CommandPrompts, RecentFileList, DocumentView
    {
        bool askYesNo(const std::string &) override { return false; }
        Answer askYesNoCancel(const std::string &) override { return Answer::Cancel; }
        std::optional<std::string> openFileName() override { return {}; }
        std::optional<std::string> saveFileName(const std::string &) override { return {}; }
        void platformError(const std::string &) override {}
        void notice(const std::string &) override {}
        void store(const std::string &, bool) override {}
        void showFileName(const std::string &) override {}
    } side;
    DocumentCommands commands(side, side, side);
    const DocumentTable &table = commands.document().table();
    DocumentHistory &history = commands.history();

    commands.AddRow(-1); // no current row: a row at the end
    commands.AddRow(0);  // the empty row serves: nothing added, yet a change
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(history.count(), 1);
    commands.document().setModified(0);
    commands.AddRow(0);
    EXPECT_EQ(commands.document().Modified(), 1);
    EXPECT_EQ(table.rowCount(), 1);

    commands.edits().beginVisit();
    commands.edits().setName(0, "K");
    commands.AddRow(0); // a named row: a new row at the end
    EXPECT_EQ(table.copyRows(), (std::vector<Row> {{"K", ""}, {"", ""}}));
    commands.DeleteRow(1);
    commands.DeleteRow(0); // the only row
    EXPECT_TRUE(table.isEmpty());
    commands.DeleteRow(0); // the empty document's placeholder
    commands.DeleteRow(-1);
    EXPECT_EQ(history.undoText(), "Delete Row");
    const std::vector<std::vector<Row>> back {{{"K", ""}}, {{"K", ""}, {"", ""}}, {{"K", ""}}, {{"", ""}}, {}};
    for (const std::vector<Row> &rows : back) {
        history.undo();
        EXPECT_EQ(table.copyRows(), rows);
    }
    EXPECT_FALSE(history.canUndo());
}

} // namespace

namespace {

// The count the tally must give: every row of the table counted afresh.
UnwritableCount countAfresh(const DocumentTable &table)
{
    UnwritableCount c;
    for (int r = 0; r < table.rowCount(); ++r)
        if (const size_t n = UnwritableInRow(table.row(r))) {
            c.characters += n;
            ++c.rows;
        }
    return c;
}

} // namespace

// Every kind of edit, undo and redo included, keeps the count of what a
// Save writes as spaces equal to a fresh count, on files read as on rows
// typed, and a new map counts afresh.
TEST(RowEdits, TheUnwritableCountFollowsEveryEdit)
{
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    OpenDocument document;
    RowEdits edits(document);
    // "\x7F" shows as "Б" when read; typed, it is a character the map lacks,
    // as are "«" and "»".
    edits.replaceWith([&] { ReadFxtBytes("A 1\x7F\r\nB 2\r\nnameless\r\n", document.table()); });
    EXPECT_EQ(edits.unwritable(), (UnwritableCount {}));
    const std::string pieces[] = {"a", "\xAB", "\xBB", "\x7F", " ", "b\xAB\xAB"};
    std::mt19937 random(7);
    auto some = [&] {
        std::string s;
        for (int n = static_cast<int>(random() % 4); n > 0; --n)
            s += pieces[random() % std::size(pieces)];
        return s;
    };
    for (int step = 0; step < 400; ++step) {
        const int rows = document.table().rowCount();
        const int row = rows ? static_cast<int>(random() % static_cast<unsigned>(rows)) : 0;
        switch (rows ? random() % 7 : 2) {
        case 0:
            edits.setText(row, some());
            break;
        case 1:
            edits.setName(row, random() % 3 ? "N" + std::to_string(random() % 50) : std::string());
            break;
        case 2:
            try {
                edits.insertRow(row, "I" + std::to_string(step), some());
            } catch (const NameRefused &) {
            }
            break;
        case 3:
            edits.removeRow(row);
            break;
        case 4:
            // A change of many cells, as Replace All makes it.
            edits.changeCells([&](DocumentTable &t) {
                CellChanges changes;
                for (int r = row; r < t.rowCount(); r += 2) {
                    const std::string text(t.row(r).text);
                    changes.add(r, 1, text);
                    t.setText(r, text + some());
                }
                return changes;
            }, "Replace All");
            break;
        default:
            if (random() % 2 && edits.history().canUndo())
                edits.history().undo();
            else if (edits.history().canRedo())
                edits.history().redo();
            break;
        }
        ASSERT_EQ(edits.unwritable(), countAfresh(document.table())) << "step " << step;
    }
    EXPECT_GT(edits.unwritable().characters, 0u);

    // Without a map line "a" and "b" are lost too: the count starts afresh.
    GXT2Rus::LoadFontMapFromBytes("");
    EXPECT_EQ(edits.unwritable(), countAfresh(document.table()));
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    ASSERT_EQ(edits.unwritable(), countAfresh(document.table()));
    ASSERT_GT(edits.unwritable().characters, 0u);
    edits.clear();
    EXPECT_EQ(edits.unwritable(), (UnwritableCount {}));
}

// Rows read under one map hold what that map shows; a map loaded later may
// not write those characters, and the count must see them.
TEST(RowEdits, TheUnwritableCountSeesReadRowsUnderALaterMap)
{
    // The shipped map with "\xAB" in the slot of 0x7F (where it has "\xC1").
    std::string map = quillet::files::ReadFileOrThrow(std::string(QUILLET_DATA_DIR) + "/FONTS.dtf");
    const size_t slot = map.find("SYMB=") + 5 + (0x7F - 0x20);
    ASSERT_EQ(map[slot], '\xC1');
    map[slot] = '\xAB';
    GXT2Rus::LoadFontMapFromBytes(map);
    OpenDocument document;
    RowEdits edits(document);
    edits.replaceWith([&] { ReadFxtBytes("A 1\x7F\r\nB 2\r\n", document.table()); });
    ASSERT_EQ(document.table().row(0).text, "1\xAB");
    EXPECT_EQ(edits.unwritable(), (UnwritableCount {}));

    // The shipped map writes no "\xAB": a Save would write a space there.
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    EXPECT_EQ(edits.unwritable(), (UnwritableCount {1, 1}));
    EXPECT_EQ(edits.unwritable(), countAfresh(document.table()));
}
