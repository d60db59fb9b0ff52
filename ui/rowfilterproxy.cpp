/*
 * Maps between document rows and shown rows through one ascending list, m_rows: the position is
 * the shown row, the value the document row. A shown row is looked up by position, a document row
 * by binary search, so the list must stay sorted and free of duplicates. Insertions and removals
 * are passed on in Qt's two steps: the first announces the shown range while the list is still
 * old, the second renumbers the list and closes the step. Columns pass through unchanged.
 */
#include "ui/rowfilterproxy.h"

#include "ui/contentmodel.h"

#include <algorithm>
#include <numeric>

namespace quillet::ui {

RowFilterProxy::RowFilterProxy(ContentModel *model, QObject *parent)
    : QAbstractProxyModel(parent)
    , m_model(model)
{
    QAbstractProxyModel::setSourceModel(model);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsAboutToBeInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsAboutToBeRemoved(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { sourceRowsRemoved(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this, &RowFilterProxy::sourceDataChanged);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // A new document shows whole until the filter is applied to it.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // The model already has its new row count here, while the list still holds the old
        // document's rows.
        m_rows.resize(static_cast<size_t>(m_model->rowCount()));
        std::iota(m_rows.begin(), m_rows.end(), 0);
        endResetModel();
    });
    connect(model, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    showAllRows();
}

void RowFilterProxy::setShownRows(std::vector<int> rows)
{
    // The order of rows is not checked: an unsorted list would make the searches below give wrong
    // places.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RowFilterProxy::showAllRows()
{
    std::vector<int> rows(static_cast<size_t>(m_model->rowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    setShownRows(std::move(rows));
}

void RowFilterProxy::showRow(int row)
{
    if (row < 0 || row >= m_model->rowCount() || shownRow(row) >= 0)
        return;
    // With rows 2, 5 and 9 shown, row 7 goes in at 2, before the 9. The test above keeps out a row
    // that is already listed.
    const int at = shownRowAtOrAfter(row);
    beginInsertRows(QModelIndex(), at, at);
    m_rows.insert(m_rows.begin() + at, row);
    endInsertRows();
}

int RowFilterProxy::documentRow(int shown) const
{
    return shown >= 0 && shown < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(shown)] : -1;
}

int RowFilterProxy::shownRow(int row) const
{
    const int at = shownRowAtOrAfter(row);
    // The search gives the place where row would stand, so the entry there must be row itself.
    // With 2, 5 and 9 shown, 5 gives 1 and 6 gives -1.
    return at < static_cast<int>(m_rows.size()) && m_rows[static_cast<size_t>(at)] == row ? at : -1;
}

int RowFilterProxy::shownRowAtOrAfter(int row) const
{
    return static_cast<int>(std::lower_bound(m_rows.begin(), m_rows.end(), row) - m_rows.begin());
}

QModelIndex RowFilterProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex RowFilterProxy::parent(const QModelIndex &) const
{
    return {};
}

int RowFilterProxy::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RowFilterProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_model->columnCount();
}

QModelIndex RowFilterProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return {};
    return m_model->index(documentRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex RowFilterProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int shown = shownRow(sourceIndex.row());
    // A hidden row has no index here, so the result is invalid.
    return shown < 0 ? QModelIndex() : createIndex(shown, sourceIndex.column());
}

QVariant RowFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The column titles are the model's, whatever rows are shown.
    return m_model->headerData(section, orientation, role);
}

void RowFilterProxy::sourceRowsAboutToBeInserted(int first, int last)
{
    // Added rows are all shown, so the range is as long as the model's. With 2, 5 and 9 shown, new
    // rows 5 to 6 are announced as shown rows 1 to 2.
    const int at = shownRowAtOrAfter(first);
    beginInsertRows(QModelIndex(), at, at + (last - first));
}

void RowFilterProxy::sourceRowsInserted(int first, int last)
{
    const int count = last - first + 1;
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), first);
    // The old rows move up before the new ones go in, or the new numbers would be raised too: 2,
    // 5, 9 becomes 2, 7, 11 and then 2, 5, 6, 7, 11.
    for (auto it = at; it != m_rows.end(); ++it)
        *it += count;
    std::vector<int> added(static_cast<size_t>(count));
    std::iota(added.begin(), added.end(), first);
    m_rows.insert(at, added.begin(), added.end());
    endInsertRows();
}

void RowFilterProxy::sourceRowsAboutToBeRemoved(int first, int last)
{
    // Kept for sourceRowsRemoved(). With 2, 5 and 9 shown, removing rows 4 to 8 gives 1 and 2,
    // which is shown row 1 alone.
    m_removeFirst = shownRowAtOrAfter(first);
    m_removeLast = shownRowAtOrAfter(last + 1);
    // Qt takes no empty range, so the removal of hidden rows is not announced.
    if (m_removeFirst < m_removeLast)
        beginRemoveRows(QModelIndex(), m_removeFirst, m_removeLast - 1);
}

void RowFilterProxy::sourceRowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    const auto from = m_rows.begin() + m_removeFirst;
    const auto to = m_rows.begin() + m_removeLast;
    // Needed also when only hidden rows went: after the removal of rows 4 to 8, shown row 9 is row
    // 4.
    for (auto it = to; it != m_rows.end(); ++it)
        *it -= count;
    // Compared before the erase, which makes both iterators invalid; the end call must match a
    // begin call.
    const bool shown = from != to;
    m_rows.erase(from, to);
    if (shown)
        endRemoveRows();
}

void RowFilterProxy::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    // Narrows the change to shown rows. With 2, 5 and 9 shown, rows 3 to 8 give 1 to 1, while rows
    // 6 to 8 give 2 to 1, which is empty and not passed on.
    const int first = shownRowAtOrAfter(topLeft.row());
    const int last = shownRowAtOrAfter(bottomRight.row() + 1) - 1;
    if (first <= last)
        emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
}

} // namespace quillet::ui
