#pragma once

// The table model of the open document: two columns (name, text) over the
// document's rows, decoded from Windows-1251 only for the rows the view asks
// for. An empty document shows one placeholder row that becomes the first
// row of the document as soon as something is stored into it. Every change
// goes through the document's row edits, which keep Modified and the undo
// history; the model follows the document's changes (whoever made them, undo
// included) and tells the views.

#include "document/cellchanges.h"
#include "document/documentobserver.h"
#include "document/rowedits.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::encoding {
class CyrillicLookAlikes;
}

namespace quillet::ui {

class ContentModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn = 0, TextColumn = 1, SourceColumn = 2 };

    enum class Store {
        Stored,
        NotCp1251,      // a character Windows-1251 cannot hold: nothing stored
        ContainsEquals, // "=" in a name: nothing stored
        Unreadable,     // a name the saved line would not give back: nothing stored
        Duplicate,      // another row has that name: the row keeps its name
    };

    // Follows the document of edits, which must outlive the model.
    explicit ContentModel(document::RowEdits &edits, QObject *parent = nullptr);

    // The row edits every change of the rows and their states goes through.
    document::RowEdits &edits() const { return m_edits; }
    ~ContentModel() override;

    const document::DocumentTable &table() const { return m_edits.table(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // As the base class; the Source column's DisplayRole is matched on its
    // bytes (typing in that column searches it), without a text per row.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override;

    // Returns the number of rows of the document (0 while the placeholder
    // row is shown).
    int documentRowCount() const;
    // Returns whether grid row row (0-based, title row not counted) is a row
    // of the document rather than the placeholder.
    bool isDocumentRow(int row) const;
    // Returns whether row is a document row with an empty name and text.
    bool isEmptyDocumentRow(int row) const;
    // Returns the stored bytes of a cell; empty for the placeholder.
    std::string cellBytes(int row, int column) const;

    // Stores text into a cell, typed (the placeholder row becomes a
    // document row when the text is not empty). Returns the outcome; only
    // Stored changes the document.
    Store storeCell(int row, int column, const QString &text);

    // Appends an empty row at the end of the document.
    void appendEmptyRow();
    // Inserts an empty row before document row row.
    void insertEmptyRow(int row);
    // Removes document row row.
    void removeDocumentRow(int row);
    // Appends bytes to the text of document row row.
    void appendToText(int row, const std::string &bytes);

    // Starts a new visit to a cell: typing there is an undo step of its own.
    void beginCellVisit();
    // Takes back the typing of the current visit as an undo step (Esc);
    // returns false when the last step is not that typing.
    bool revertCellVisit();
    // Runs replace (Replace, Replace All) on the table through the row
    // edits; the cells it returns (each with its old bytes) are one undo
    // step named text.
    void replaceCells(const std::function<document::CellChanges(document::DocumentTable &)> &replace,
                      const QString &text);
    // Sets what gives the cells their background (the find bar's marks).
    void setCellBackground(std::function<QVariant(int row, int column)> background);

    // The bytes a Source cell shows (Windows-1251), nothing for an empty cell.
    using SourceBytes = std::function<std::optional<std::string_view>(int row)>;
    // Shows a third, read-only column SourceColumn titled "Source" whose
    // cells show the bytes source gives; nullptr takes it away again.
    void setSourceColumn(SourceBytes source);
    // Sets what marks a row: its background where the find bar gives none,
    // its tooltip and its icon (roles BackgroundRole, ToolTipRole,
    // DecorationRole); nullptr: none.
    void setRowMarks(std::function<QVariant(int row, int column, int role)> marks);
    // Inserts rows[i] at index at[i] of the grown document (at ascending)
    // as one undo step named text; the views show every row afresh.
    void placeRows(std::vector<int> at, std::vector<document::Row> rows, const QString &text);
    // Tells the views that the marks of rows first ... last changed.
    void marksChanged(int firstRow, int lastRow);

    // Shows texts with Cyrillic look-alike letters: inside a word holding a
    // Cyrillic letter, a Latin letter that the font map writes with the
    // same game code as its Cyrillic look-alike is shown (and edited) as
    // that letter. Only the view changes; the rows keep their bytes, and a
    // text typed so is saved as the same game codes.
    void setCyrillicLookAlikes(bool on);
    bool cyrillicLookAlikes() const { return m_lookAlikes != nullptr; }

signals:
    // Every change of the document's contents: a cell stored, a row added,
    // inserted or removed, the table emptied or read.
    void contentsChanged();
    // The stored bytes of rows firstRow ... lastRow changed where they stand
    // (typing, a replace, an undo; also the placeholder row becoming a row
    // and the last row going). Unlike dataChanged, never sent for what only
    // shows differently (marks, look-alike letters, the source column).
    void cellsEdited(int firstRow, int lastRow);
    // The texts are now shown with Cyrillic look-alikes, or no longer.
    void lookAlikesChanged(bool on);

private:
    // Tells the views of the document's changes.
    class Follower;
    void placeholderChanged();
    void cellsEditedAt(int firstRow, int lastRow, int column);

    document::RowEdits &m_edits;
    std::unique_ptr<Follower> m_follower;
    // Set while rows come into an empty document (the first takes the
    // placeholder's grid row) or the last rows go (the placeholder takes
    // the first one's).
    bool m_placeholderTurns = false;
    std::function<QVariant(int, int)> m_background;
    SourceBytes m_source;
    std::function<QVariant(int, int, int)> m_marks;
    // Set while texts are shown with Cyrillic look-alikes, for the font map
    // in m_lookAlikesMap (a new map makes a new table).
    mutable std::unique_ptr<encoding::CyrillicLookAlikes> m_lookAlikes;
    mutable std::string m_lookAlikesMap;
};

} // namespace quillet::ui
