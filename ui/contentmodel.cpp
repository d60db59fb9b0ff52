/*
 * Shows the document's rows as a Qt table and passes edits on to the row edits. Writing and
 * telling are separate paths: a store goes to m_edits, and the signals for changed rows and cells
 * come back through the Follower, which observes the document, so an undo reaches the views the
 * same way as typing. The grid never has fewer than one row, so an empty document and its first
 * row share grid row 0, and the Follower leaves that row out of the inserts and removals it
 * announces. Source column, marks, backgrounds and look-alike letters are laid over the rows when
 * data() is asked and leave the stored bytes alone.
 */
#include "ui/contentmodel.h"

#include "encoding/cp1251.h"
#include "document/documenttable.h"
#include "encoding/lookalikes.h"
#include "encoding/gxt2rus.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quillet::ui {

namespace {

// Returns the first and last row that changes touch.
std::pair<int, int> rowsOf(const document::CellChanges &changes)
{
    // Needs at least one change. Changes in rows 7, 2 and 5 give {2, 7}, so the range may include
    // rows that did not change.
    int first = changes.row(0);
    int last = first;
    for (size_t i = 1; i < changes.size(); ++i) {
        first = std::min(first, changes.row(i));
        last = std::max(last, changes.row(i));
    }
    return {first, last};
}

// Returns the character each Windows-1251 byte shows, case-folded when fold
// is set; 0xFFFF for a byte that shows no single character.
std::array<char16_t, 256> shownCharacters(bool fold)
{
    std::array<char16_t, 256> shown {};
    for (int b = 0; b < 256; ++b) {
        const QString c = encoding::FromCp1251(std::string(1, static_cast<char>(b)));
        shown[static_cast<size_t>(b)] = c.size() != 1 ? 0xFFFF : fold ? c[0].toCaseFolded().unicode() : c[0].unicode();
    }
    return shown;
}

} // namespace

// The document's changes, as the views are told them. While the document is
// empty one placeholder row stands for it: the first row to come takes the
// placeholder's grid row, and the last to go leaves it.
class ContentModel::Follower : public document::DocumentObserver
{
public:
    explicit Follower(ContentModel &model) : m(model) {}

    void rowsAboutToBeInserted(int first, int count) override
    {
        // Asked before the rows arrive, while the table still tells whether the placeholder is
        // showing.
        aboutToMove(first, count, m.table().isEmpty(), &ContentModel::beginInsertRows);
    }
    void rowsInserted(int, int count) override { moved(count, &ContentModel::endInsertRows); }
    void rowsAboutToBeRemoved(int first, int count) override
    {
        aboutToMove(first, count, count == m.table().rowCount(), &ContentModel::beginRemoveRows);
    }
    void rowsRemoved(int, int count) override { moved(count, &ContentModel::endRemoveRows); }
    void cellsChanged(const document::CellChanges &changes) override
    {
        const auto [firstRow, lastRow] = rowsOf(changes);
        // A single change names its column; several give -1, which stands for both name and text.
        m.cellsEditedAt(firstRow, lastRow, changes.size() == 1 ? changes.column(0) : -1);
    }
    void rowsAboutToBeReplaced() override { m.beginResetModel(); }
    void rowsReplaced(bool changed) override
    {
        // Ends the reset begun in rowsAboutToBeReplaced even if nothing changed, since Qt needs
        // the two calls in pairs.
        m.endResetModel();
        if (changed)
            emit m.contentsChanged();
    }

private:
    using Begin = void (QAbstractItemModel::*)(const QModelIndex &, int, int);
    using End = void (QAbstractItemModel::*)();

    // Rows first ... first + count - 1 are about to come or go; turns: the
    // placeholder's grid row becomes the first of them, or the first of them
    // becomes the placeholder.
    void aboutToMove(int first, int count, bool turns, Begin begin)
    {
        m.m_placeholderTurns = turns;
        // Three rows coming into an empty document announce grid rows 1 to 2, as row 0 is already
        // there. A single row gives the range 1 to 0, so nothing is announced. Removing the last
        // three rows works the same way in reverse.
        const int from = turns ? 1 : first;
        if (from <= first + count - 1)
            (m.*begin)(QModelIndex(), from, first + count - 1);
    }
    void moved(int count, End end)
    {
        // Mirrors the test in aboutToMove: a turn of one row began nothing, so there is nothing to
        // end.
        if (!m.m_placeholderTurns || count > 1)
            (m.*end)();
        // Grid row 0 stayed but now shows something else, which no insert or removal tells the
        // views. This follows the end call, when the model's row count is settled again.
        if (m.m_placeholderTurns)
            m.placeholderChanged();
        m.m_placeholderTurns = false;
        emit m.contentsChanged();
    }

    ContentModel &m;
};

ContentModel::ContentModel(document::RowEdits &edits, QObject *parent)
    : QAbstractTableModel(parent)
    , m_edits(edits)
    , m_follower(std::make_unique<Follower>(*this))
{
    m_edits.document().observers().add(*m_follower);
}

ContentModel::~ContentModel()
{
    // Must happen before the members go: the document would otherwise keep a pointer to a
    // destroyed follower.
    m_edits.document().observers().remove(*m_follower);
}

void ContentModel::setCyrillicLookAlikes(bool on)
{
    if (on == cyrillicLookAlikes())
        return;
    m_lookAlikes.reset(on ? new encoding::CyrillicLookAlikes : nullptr);
    // Remembers the font map the table belongs to, so data() can notice a later change of map.
    m_lookAlikesMap = GXT2Rus::FontMap();
    emit dataChanged(index(0, TextColumn), index(rowCount() - 1, TextColumn), {Qt::DisplayRole, Qt::EditRole});
    emit lookAlikesChanged(on);
}

int ContentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::max(1, table().rowCount());
}

int ContentModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_source ? 3 : 2);
}

QVariant ContentModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && role == Qt::BackgroundRole && (m_background || m_marks)) {
        // The find bar's background wins; the marks are asked only where it gives none.
        QVariant found = m_background ? m_background(index.row(), index.column()) : QVariant();
        if (!found.isValid() && m_marks)
            found = m_marks(index.row(), index.column(), role);
        return found;
    }
    if (index.isValid() && (role == Qt::ToolTipRole || role == Qt::DecorationRole) && m_marks)
        return m_marks(index.row(), index.column(), role);
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == SourceColumn) {
        const std::optional<std::string_view> bytes = m_source ? m_source(index.row()) : std::nullopt;
        return bytes ? QVariant(encoding::FromCp1251(*bytes)) : QVariant();
    }
    if (m_lookAlikes && index.column() == TextColumn) {
        // The table is renewed here, on the first text asked for after the font map changed, so
        // nobody has to tell the model about a new map.
        if (m_lookAlikesMap != GXT2Rus::FontMap()) {
            m_lookAlikes = std::make_unique<encoding::CyrillicLookAlikes>();
            m_lookAlikesMap = GXT2Rus::FontMap();
        }
        // A copy of the bytes, so replacing letters in it does not touch the row. EditRole passes
        // here too, so an editor opens with the letters the cell shows.
        std::string text = cellBytes(index.row(), index.column());
        m_lookAlikes->apply(text);
        return encoding::FromCp1251(text);
    }
    return encoding::FromCp1251(cellBytes(index.row(), index.column()));
}

QVariant ContentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == SourceColumn)
        return QStringLiteral("Source");
    return section == NameColumn ? QStringLiteral("Name") : QStringLiteral(" Text");
}

Qt::ItemFlags ContentModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == SourceColumn)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // the source is never edited
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ContentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // A refused name, duplicates included, gives false; callers that need the reason use
    // storeCell.
    return storeCell(index.row(), index.column(), value.toString()) == Store::Stored;
}

QModelIndexList ContentModel::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                    Qt::MatchFlags flags) const
{
    const QString prefix = value.toString();
    // The byte search covers just a prefix match on the Source column, with or without wrapping
    // and case. Other flags, an empty prefix or a value that is no string go to the base class.
    if (!m_source || start.column() != SourceColumn || start.parent().isValid() || role != Qt::DisplayRole
        || (flags & ~(Qt::MatchWrap | Qt::MatchCaseSensitive)) != Qt::MatchStartsWith || prefix.isEmpty()
        || value.userType() != QMetaType::QString)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    // A cell shows one character per byte; it starts with prefix when each
    // of its first characters equals prefix's, case-folded unless the match
    // heeds case (as QString::startsWith compares).
    const bool cased = flags & Qt::MatchCaseSensitive;
    // Built on the first search and kept, so comparing a byte costs one lookup and no decoded
    // text.
    static const std::array<char16_t, 256> folded = shownCharacters(true);
    static const std::array<char16_t, 256> plain = shownCharacters(false);
    const std::array<char16_t, 256> &shown = cased ? plain : folded;
    std::u16string wanted;
    for (QChar c : prefix)
        wanted.push_back(cased ? c.unicode() : c.toCaseFolded().unicode());
    auto startsWith = [&](int row) {
        const std::optional<std::string_view> bytes = m_source(row);
        if (!bytes || bytes->size() < wanted.size())
            return false;
        for (size_t i = 0; i < wanted.size(); ++i)
            if (shown[static_cast<unsigned char>((*bytes)[i])] != wanted[i])
                return false;
        return true;
    };
    QModelIndexList found;
    const int rows = rowCount();
    const int from = std::clamp(start.row(), 0, rows);
    const bool wrap = flags & Qt::MatchWrap;
    // With 10 rows and a start at row 3, the first pass covers rows 3 to 9 and the wrapped one
    // rows 0 to 2, so no row is found twice. A negative hits sets no limit.
    for (int pass = 0; pass < (wrap ? 2 : 1); ++pass) {
        const int begin = pass == 0 ? from : 0;
        const int end = pass == 0 ? rows : from;
        for (int row = begin; row < end && (hits < 0 || found.size() < hits); ++row)
            if (startsWith(row))
                found.append(index(row, SourceColumn));
    }
    return found;
}

int ContentModel::documentRowCount() const
{
    return table().rowCount();
}

bool ContentModel::isDocumentRow(int row) const
{
    return row >= 0 && row < table().rowCount();
}

bool ContentModel::isEmptyDocumentRow(int row) const
{
    // isDocumentRow goes first, as the table has no row to read for the placeholder.
    return isDocumentRow(row) && table().row(row).name.empty() && table().row(row).text.empty();
}

std::string ContentModel::cellBytes(int row, int column) const
{
    if (!isDocumentRow(row))
        return {};
    const document::RowView r = table().row(row);
    return std::string(column == NameColumn ? r.name : r.text);
}

ContentModel::Store ContentModel::storeCell(int row, int column, const QString &text)
{
    std::optional<std::string> bytes = encoding::ToCp1251(text);
    if (!bytes)
        return Store::NotCp1251;
    // rowCount() is at least 1, so row 0 passes even in an empty document and the text typed into
    // the placeholder reaches the row edits.
    if (row < 0 || row >= rowCount())
        return Store::Stored;
    if (column == NameColumn) {
        switch (m_edits.setName(row, *bytes)) {
        case document::NameCheck::ContainsEquals:
            return Store::ContainsEquals;
        case document::NameCheck::Unreadable:
            return Store::Unreadable;
        case document::NameCheck::Duplicate:
            return Store::Duplicate;
        case document::NameCheck::Accepted:
            break;
        }
    } else {
        m_edits.setText(row, *bytes);
    }
    return Store::Stored;
}

void ContentModel::appendEmptyRow()
{
    m_edits.appendRow({}, {});
}

void ContentModel::insertEmptyRow(int row)
{
    if (table().isEmpty())
        m_edits.appendRow({}, {});
    else
        m_edits.insertRow(std::clamp(row, 0, table().rowCount()), {}, {});
}

void ContentModel::removeDocumentRow(int row)
{
    if (isDocumentRow(row))
        m_edits.removeRow(row);
}

void ContentModel::appendToText(int row, const std::string &bytes)
{
    if (isDocumentRow(row))
        m_edits.appendToText(row, bytes);
}

void ContentModel::beginCellVisit()
{
    m_edits.beginVisit();
}

bool ContentModel::revertCellVisit()
{
    return m_edits.revertVisit();
}

void ContentModel::replaceCells(const std::function<document::CellChanges(document::DocumentTable &)> &replace,
                                const QString &text)
{
    m_edits.changeCells(replace, text.toStdString());
}

void ContentModel::setCellBackground(std::function<QVariant(int, int)> background)
{
    // Sends no dataChanged, unlike setRowMarks; having the cells drawn again is up to the caller.
    m_background = std::move(background);
}

void ContentModel::setSourceColumn(SourceBytes source)
{
    // Swapping one source for another keeps the column, so its cells are refreshed and the views
    // keep their layout.
    if (bool(source) == bool(m_source)) {
        m_source = std::move(source);
        if (m_source)
            emit dataChanged(index(0, SourceColumn), index(rowCount() - 1, SourceColumn));
        return;
    }
    if (source) {
        beginInsertColumns(QModelIndex(), SourceColumn, SourceColumn);
        // columnCount() follows m_source, so it has to change between the begin and end calls:
        // views still count 2 columns at the first and 3 at the second.
        m_source = std::move(source);
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), SourceColumn, SourceColumn);
        m_source = nullptr;
        endRemoveColumns();
    }
}

void ContentModel::setRowMarks(std::function<QVariant(int, int, int)> marks)
{
    m_marks = std::move(marks);
    marksChanged(0, rowCount() - 1);
}

void ContentModel::marksChanged(int firstRow, int lastRow)
{
    // An empty range, with lastRow below firstRow, sends nothing.
    if (firstRow <= lastRow)
        emit dataChanged(index(firstRow, 0), index(lastRow, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
}

void ContentModel::placeRows(std::vector<int> at, std::vector<document::Row> rows, const QString &text)
{
    m_edits.placeRows(std::move(at), std::move(rows), text.toStdString());
}

void ContentModel::placeholderChanged()
{
    emit dataChanged(index(0, NameColumn), index(0, TextColumn));
    // Sent besides dataChanged because row 0 now stands for other bytes; contentsChanged is left
    // to moved(), which sends it once for the whole change.
    emit cellsEdited(0, 0);
}

void ContentModel::cellsEditedAt(int firstRow, int lastRow, int column)
{
    if (column >= 0)
        emit dataChanged(index(firstRow, column), index(lastRow, column));
    else
        emit dataChanged(index(firstRow, NameColumn), index(lastRow, TextColumn));
    emit cellsEdited(firstRow, lastRow);
    emit contentsChanged();
}

} // namespace quillet::ui
