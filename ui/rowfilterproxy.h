#pragma once

// The rows of the document table that a filter shows: a proxy over the
// ContentModel holding the shown document rows in order. The rows are set
// from outside (the find bar works out which ones match) and then follow
// the document's changes without being tested again: a row edited so that
// it no longer matches stays shown until the rows are set again, a row
// added or restored is shown, a removed row goes.

#include <QAbstractProxyModel>

#include <vector>

namespace quillet::ui {

class ContentModel;

class RowFilterProxy : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit RowFilterProxy(ContentModel *model, QObject *parent = nullptr);

    // Shows the document rows in rows (ascending, each below the model's
    // row count); the views are reset.
    void setShownRows(std::vector<int> rows);
    // Shows every row of the model.
    void showAllRows();
    // Shows model row row as well, in its place, when it is not shown.
    void showRow(int row);
    const std::vector<int> &shownRows() const { return m_rows; }

    // Returns the model row shown at shown, or -1 when shown is out of range.
    int documentRow(int shown) const;
    // Returns the shown row of model row row, or -1 when it is not shown.
    int shownRow(int row) const;
    // Returns the first shown row whose model row is row or after it, or
    // the number of shown rows when there is none.
    int shownRowAtOrAfter(int row) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void sourceRowsAboutToBeInserted(int first, int last);
    void sourceRowsInserted(int first, int last);
    void sourceRowsAboutToBeRemoved(int first, int last);
    void sourceRowsRemoved(int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles);

    ContentModel *m_model;
    std::vector<int> m_rows;
    // The shown rows a removal in progress takes away, [first, last).
    int m_removeFirst = 0;
    int m_removeLast = 0;
};

} // namespace quillet::ui
