#include "contentmodel.h"

#include "cp1251text.h"
#include "documenttable.h"

ContentModel::ContentModel(quillet::DocumentTable &table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{}

int ContentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(1, m_table.rowCount());
}

int ContentModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ContentModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return FromCp1251(cellBytes(index.row(), index.column()));
}

QVariant ContentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == NameColumn ? QStringLiteral("Name") : QStringLiteral(" Text");
}

Qt::ItemFlags ContentModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ContentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    return storeCell(index.row(), index.column(), value.toString()) == Store::Stored;
}

int ContentModel::documentRowCount() const
{
    return m_table.rowCount();
}

bool ContentModel::isDocumentRow(int row) const
{
    return row >= 0 && row < m_table.rowCount();
}

bool ContentModel::isEmptyDocumentRow(int row) const
{
    return isDocumentRow(row) && m_table.row(row).name.empty() && m_table.row(row).text.empty();
}

std::string ContentModel::cellBytes(int row, int column) const
{
    if (!isDocumentRow(row))
        return {};
    const quillet::RowView r = m_table.row(row);
    return std::string(column == NameColumn ? r.name : r.text);
}

ContentModel::Store ContentModel::storeCell(int row, int column, const QString &text)
{
    std::optional<std::string> bytes = ToCp1251(text);
    if (!bytes)
        return Store::NotCp1251;
    if (row < 0 || row >= rowCount())
        return Store::Stored;
    if (column == NameColumn) {
        quillet::NameCheck check = m_table.checkName(*bytes, isDocumentRow(row) ? row : -1);
        if (check == quillet::NameCheck::ContainsEquals)
            return Store::ContainsEquals;
        if (check == quillet::NameCheck::Duplicate)
            return Store::Duplicate;
    }
    if (cellBytes(row, column) == *bytes)
        return Store::Stored;
    if (!isDocumentRow(row))
        m_table.appendRow({}, {}); // the placeholder becomes the first row
    if (column == NameColumn)
        m_table.setName(row, std::move(*bytes));
    else
        m_table.setText(row, std::move(*bytes));
    cellChanged(row, column);
    return Store::Stored;
}

void ContentModel::appendEmptyRow()
{
    int row = m_table.rowCount();
    if (row == 0) {
        // The placeholder row turns into the document's row: no new grid row.
        m_table.appendRow({}, {});
        cellChanged(0, NameColumn);
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_table.appendRow({}, {});
    endInsertRows();
    emit contentsChanged();
}

void ContentModel::insertEmptyRow(int row)
{
    if (m_table.isEmpty()) {
        appendEmptyRow();
        return;
    }
    row = std::clamp(row, 0, m_table.rowCount());
    beginInsertRows(QModelIndex(), row, row);
    m_table.insertRow(row, {}, {});
    endInsertRows();
    emit contentsChanged();
}

void ContentModel::removeDocumentRow(int row)
{
    if (!isDocumentRow(row))
        return;
    if (m_table.rowCount() == 1) {
        // The last row goes; the placeholder takes its grid row.
        m_table.removeRow(0);
        emit dataChanged(index(0, 0), index(0, 1));
        emit contentsChanged();
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_table.removeRow(row);
    endRemoveRows();
    emit contentsChanged();
}

void ContentModel::clearDocument()
{
    if (m_table.isEmpty())
        return;
    replaceContents([this] { m_table.clear(); });
}

void ContentModel::appendToText(int row, const std::string &bytes)
{
    if (!isDocumentRow(row) || bytes.empty())
        return;
    m_table.setText(row, std::string(m_table.row(row).text) + bytes);
    cellChanged(row, TextColumn);
}

void ContentModel::replaceContents(const std::function<void()> &change)
{
    const bool hadRows = !m_table.isEmpty();
    beginResetModel();
    try {
        change();
    } catch (...) {
        endResetModel();
        if (hadRows || !m_table.isEmpty())
            emit contentsChanged();
        throw;
    }
    endResetModel();
    if (hadRows || !m_table.isEmpty())
        emit contentsChanged();
}

void ContentModel::cellChanged(int row, int column)
{
    QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
    emit contentsChanged();
}
