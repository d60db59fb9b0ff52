#pragma once

// The edits of the open document's rows. Every change of the rows goes
// through them, and each sets the document's Modified when it changes the
// table (emptying an empty table, a name or text set to what it holds and a
// refused name are no change). Names follow the table's rules: unique
// without regard to case, no "=". Whoever shows the rows is not told: a
// caller with views in front of it tells them.

#include "document/documentedits.h"
#include "document/opendocument.h"

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace quillet::document {

class RowEdits : public DocumentEditor
{
public:
    explicit RowEdits(OpenDocument &document) : m_document(document) {}
    RowEdits(const RowEdits &) = delete;
    RowEdits &operator=(const RowEdits &) = delete;

    // The rows, to read.
    const DocumentTable &table() const { return m_document.table(); }

    // Records a change of the table's contents that no edit below made:
    // Modified becomes 1.
    void noteChange();

    // Renames row. Returns the check; a refused name changes nothing.
    NameCheck setName(int row, std::string_view name);
    // Sets the text of row.
    void setText(int row, std::string_view text);
    // Inserts a row before row (0 ... row count). Throws NameRefused with
    // the refusal message for a refused name; nothing changes then.
    void insertRow(int row, std::string_view name, std::string_view text);
    // Appends a row. Throws like insertRow.
    void appendRow(std::string_view name, std::string_view text);
    // Appends rows in order. Throws NameRefused at the first refused
    // name; the rows before it are then in the table.
    void appendRows(std::span<const Row> rows);
    // Removes row.
    void removeRow(int row);
    // Removes every row.
    void clear();
    // Replaces every row by rows. Throws like appendRows.
    void replaceContents(const std::vector<Row> &rows);
    // Runs fill, which replaces the document's rows (a file read): Modified
    // becomes 1 when the table held rows before or holds rows after, also
    // when fill throws, which is passed on.
    void replaceWith(const std::function<void()> &fill);
    // Runs change on the table and returns the cells it changed (each with
    // its old bytes, as Replace gives them); Modified becomes 1 when there
    // are any.
    CellChanges changeCells(const std::function<CellChanges(DocumentTable &)> &change);

    // Undo and redo.
    void exchangeCells(CellChanges &changes, bool forward) override;
    void restoreRow(int row, const Row &contents) override;
    void dropRow(int row) override;

private:
    DocumentTable &rows() { return m_document.table(); }

    OpenDocument &m_document;
};

} // namespace quillet::document
