#pragma once

// The row count that the table's hidden row header works from. The header
// keeps state for each row it counts, and updates all of it when a row is
// inserted or removed; so it is given a count of its own that runs ahead of
// the document's and changes only when the document outgrows it (or shrinks
// far below it). Every row is as high as every other, so the header's row
// positions stay right for the document's rows; the rows past the end are
// neither shown nor reached.

#include <QAbstractTableModel>

namespace quillet::ui {

class RowSlotsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Makes room for rows rows: grows to a quarter more when they do not
    // fit, shrinks when they fill less than a quarter. Returns whether the
    // count changed (the header then rebuilt its state).
    bool fit(int rows);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    int m_slots = 0;
};

} // namespace quillet::ui
