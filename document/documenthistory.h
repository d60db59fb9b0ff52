#pragma once

// The undo history of the open document, on Qt's undo framework. Edits are
// made first and recorded after: each call below says what was just done to
// the rows, and undo and redo carry the reverse out through the document's
// editor, so the views follow. Typing in a cell is one step per visit to
// the cell; Replace All is one step holding only the cells it changed.

#include "document/documentedits.h"

#include <QString>
#include <QUndoStack>

#include <string>
#include <vector>

namespace quillet::document {

class DocumentHistory
{
public:
    explicit DocumentHistory(DocumentEditor &editor);
    DocumentHistory(const DocumentHistory &) = delete;
    DocumentHistory &operator=(const DocumentHistory &) = delete;

    // The stack behind the Undo and Redo commands.
    QUndoStack &stack() { return m_stack; }

    // Returns whether an undo or redo is being carried out: its edits are
    // not recorded again.
    bool isReplaying() const { return m_replaying > 0; }

    // Starts a new visit to a cell: the next typing is a step of its own.
    void beginVisit() { ++m_visit; }

    // Typing changed (row, column) from before to after. rowCreated: the
    // row was made for it (the first row of an empty document). Typing in
    // one visit to one cell adds up to one step, gone when it ends where it
    // began.
    void cellTyped(int row, int column, std::string before, std::string after, bool rowCreated = false);

    // An empty row was inserted at row; text names the step ("Add Row").
    void rowInserted(int row, const QString &text);

    // The row at row, holding contents, was removed.
    void rowRemoved(int row, const Row &contents, const QString &text);

    // rows were appended at the end, the first of them at row first.
    void rowsAppended(int first, std::vector<Row> rows, const QString &text);

    // Cells were changed together (a token chosen, Replace, Replace All);
    // each cell holds its old bytes. Nothing is recorded for an empty list.
    void cellsChanged(CellChanges changes, const QString &text);

    // Forgets every step (a new or opened document).
    void clear();

    // Returns the cell the last undo or redo touched, row -1 before any.
    int touchedRow() const { return m_touchedRow; }
    int touchedColumn() const { return m_touchedColumn; }

private:
    friend class HistoryCommand;
    DocumentEditor &m_editor;
    QUndoStack m_stack;
    int m_replaying = 0;
    int m_visit = 0;
    int m_touchedRow = -1;
    int m_touchedColumn = 0;
};

} // namespace quillet::document
