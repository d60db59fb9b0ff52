#include "document/rowedits.h"

namespace quillet::document {

void RowEdits::noteChange()
{
    if (m_document.Modified() == 0)
        m_document.noteChange();
}

NameCheck RowEdits::setName(int row, std::string_view name)
{
    const bool same = rows().row(row).name == name;
    const NameCheck check = rows().setName(row, name);
    if (check == NameCheck::Accepted && !same)
        noteChange();
    return check;
}

void RowEdits::setText(int row, std::string_view text)
{
    if (rows().row(row).text == text)
        return;
    rows().setText(row, text);
    noteChange();
}

void RowEdits::insertRow(int row, std::string_view name, std::string_view text)
{
    rows().insertRow(row, name, text);
    noteChange();
}

void RowEdits::appendRow(std::string_view name, std::string_view text)
{
    rows().appendRow(name, text);
    noteChange();
}

void RowEdits::appendRows(std::span<const Row> added)
{
    if (added.empty())
        return;
    const int before = rows().rowCount();
    rows().reserve(before + static_cast<int>(added.size()));
    try {
        for (const Row &r : added)
            rows().appendRow(r.name, r.text);
    } catch (...) {
        if (rows().rowCount() > before)
            noteChange();
        throw;
    }
    noteChange();
}

void RowEdits::removeRow(int row)
{
    rows().removeRow(row);
    noteChange();
}

void RowEdits::clear()
{
    replaceWith([this] { rows().clear(); });
}

void RowEdits::replaceContents(const std::vector<Row> &contents)
{
    replaceWith([&] {
        rows().clear();
        for (const Row &r : contents)
            rows().appendRow(r.name, r.text);
    });
}

void RowEdits::replaceWith(const std::function<void()> &fill)
{
    const bool hadRows = !rows().isEmpty();
    try {
        fill();
    } catch (...) {
        if (hadRows || !rows().isEmpty())
            noteChange();
        throw;
    }
    if (hadRows || !rows().isEmpty())
        noteChange(); // emptying an empty table is no change
}

CellChanges RowEdits::changeCells(const std::function<CellChanges(DocumentTable &)> &change)
{
    CellChanges changed = change(rows());
    if (!changed.empty())
        noteChange();
    return changed;
}

void RowEdits::exchangeCells(CellChanges &changes, bool forward)
{
    if (changes.empty())
        return;
    changes.exchangeWith(rows(), forward);
    noteChange();
}

void RowEdits::restoreRow(int row, const Row &contents)
{
    insertRow(row, contents.name, contents.text);
}

void RowEdits::dropRow(int row)
{
    removeRow(row);
}

} // namespace quillet::document
