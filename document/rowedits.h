#pragma once

// The edits of the open document's rows: the one way its rows change.
//
// Each edit a user makes (typing, a row added, inserted or deleted, a token
// chosen, Replace, rows appended, a row's state) is a step in the document's
// undo history;
// New and a file read replace the rows and start a fresh history. Every
// change, undo and redo included, is told to the document's observers and
// sets Modified (emptying an empty table, a name or text set to what it
// holds and a refused name are no change). Names follow the table's rules:
// unique without regard to case, no "=", readable from the saved line.
//
// Whatever edits the rows (the table, the find bar, another editor of a
// row's text) gets undo by calling these; whatever shows them follows the
// observers (documentobserver.h).

#include "document/cellchanges.h"
#include "document/opendocument.h"
#include "document/rowstates.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::document {

class RowEdits
{
public:
    explicit RowEdits(OpenDocument &document) : m_document(document) {}
    RowEdits(const RowEdits &) = delete;
    RowEdits &operator=(const RowEdits &) = delete;

    // The document edited, its rows to read and its history.
    OpenDocument &document() { return m_document; }
    const DocumentTable &table() const { return m_document.table(); }
    DocumentHistory &history() { return m_document.history(); }

    // Returns how many characters of the rows a Save writes the font map
    // cannot write (they are saved as spaces), and in how many rows.
    const UnwritableCount &unwritable() const { return table().unwritable(); }

    // Records a change of the table's contents that no edit below made:
    // Modified becomes 1.
    void noteChange();

    // Typing: the cell becomes the bytes given. The typing of one visit to
    // one cell is one step ("Typing"), gone when the cell ends as it began;
    // beginVisit starts the next visit (an editor opened on a cell). Typing
    // into row 0 of an empty document makes that row, and undoing the typing
    // takes it away again. setName returns the check; a refused name changes
    // nothing.
    void beginVisit() { ++m_visit; }
    // Takes back the typing of the current visit as Undo does, so that Redo
    // types it again (Esc in the cell). Returns false, changing nothing,
    // when the last step is not that typing.
    bool revertVisit();
    NameCheck setName(int row, std::string_view name);
    void setText(int row, std::string_view text);

    // Appends a row ("Add Row"). Throws NameRefused for a refused name;
    // nothing changes then.
    void appendRow(std::string_view name, std::string_view text);
    // Inserts a row before row, 0 ... row count ("Insert Row"). Throws like
    // appendRow.
    void insertRow(int row, std::string_view name, std::string_view text);
    // Removes row ("Delete Row").
    void removeRow(int row);
    // Appends rows in order as one step named text. Throws NameRefused at
    // the first refused name; the rows before it are then in the table, as
    // the step.
    void appendRows(std::span<const Row> rows, const std::string &text = "Add Rows");
    // Inserts rows[i] at index at[i] of the grown table (at ascending) as
    // one step named text, in one pass however many places there are.
    // Throws NameRefused for a refused name; nothing changes then.
    void placeRows(std::vector<int> at, std::vector<Row> rows, const std::string &text);
    // Removes the rows at the indices at (ascending) as one step named
    // text, in one pass however many there are.
    void removeRowsAt(std::vector<int> at, const std::string &text);
    // Appends bytes to the text of row ("Insert Token").
    void appendToText(int row, std::string_view bytes);
    // Runs change on the table, which returns the cells it changed, each
    // with its old bytes (as Replace does); they are one step named text.
    // Returns the number of cells changed.
    size_t changeCells(const std::function<CellChanges(DocumentTable &)> &change, const std::string &text);

    // Gives each name of changes its state after the change, as one step
    // named text ("Mark Reviewed") that shows shownRow (-1: none) once
    // undone or redone. A change from a state to the same state is left
    // out; no change at all makes no step and changes nothing.
    void setStates(StateChanges changes, const std::string &text, int shownRow = -1);
    // Gives each name of changes its state after the change without a step:
    // bookkeeping that undo leaves as it is (the source text a typed
    // translation was made from). Modified becomes 1 all the same.
    void noteStates(StateChanges changes);

    // Removes every row and state (New).
    void clear();
    // Replaces every row by rows. Throws NameRefused at the first refused
    // name; the rows before it are then in the table.
    void replaceContents(const std::vector<Row> &rows);
    // Runs fill, which replaces the document's rows (a file read). Modified
    // becomes 1 when the table held rows before or holds rows after, also
    // when fill throws, which is passed on. These three make no step: the
    // history starts afresh.
    void replaceWith(const std::function<void()> &fill);

private:
    class TypingStep;
    class RowsStep;
    class CellsStep;
    class PlacedRowsStep;
    class StatesStep;

    DocumentTable &rows() { return m_document.table(); }
    NameCheck type(int row, int column, std::string_view bytes);
    void addRow(int row, std::string_view name, std::string_view text, const char *stepText);
    void record(std::unique_ptr<HistoryStep> step);
    void tell(const std::function<void(DocumentObserver &)> &news) { m_document.observers().tell(news); }

    // The changes themselves, for the edits above and for undo and redo:
    // each changes the table, notes the change and tells the observers.
    // Names are checked before.
    void insertRows(int first, std::span<const Row> rows);
    void removeRows(int first, int count);
    void insertAt(std::span<const int> at, std::span<const Row> rows);
    void removeAt(std::span<const int> at);
    void exchangeCells(CellChanges &changes, bool forward);
    void applyStates(const StateChanges &changes);

    OpenDocument &m_document;
    int m_visit = 0;
};

} // namespace quillet::document
