#include "ui/contenttable.h"

#include "ui/contentdelegate.h"
#include "ui/contentmodel.h"
#include "ui/quietscrollbar.h"
#include "ui/rowfilterproxy.h"
#include "ui/rowslotsmodel.h"
#include "ui/typingkeys.h"

#include <QApplication>
#include <QMetaMethod>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>

namespace quillet::ui {

ContentTable::ContentTable(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new ContentDelegate(this));
    setVerticalScrollBar(new quillet::ui::QuietScrollBar(Qt::Vertical, this));
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    // Told after the focus events, so that they see where the focus was.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        m_focusInside = now && (now == this || isAncestorOf(now));
    });
}

void ContentTable::setContentModel(ContentModel *model)
{
    m_model = model;
    m_filter = nullptr;
    attachShownModel(model);
    horizontalHeader()->resizeSection(ContentModel::NameColumn, 63);
    goToCell(0, ContentModel::NameColumn);
}

void ContentTable::attachShownModel(QAbstractItemModel *shown)
{
    for (const QMetaObject::Connection &c : std::as_const(m_shownConnections))
        disconnect(c);
    m_shownConnections.clear();
    auto keep = [this](QMetaObject::Connection c) { m_shownConnections.append(c); };
    // Counted before the view's own handlers run (connected first), so a
    // move of the current cell caused by the change itself removes nothing.
    auto enter = [this] { ++m_restructuring; };
    auto leave = [this] {
        --m_restructuring;
        openCurrentEditor();
    };
    // An editor that goes with its row hands the focus to the table first;
    // otherwise the focus would move on to the next cell.
    auto enterRemoving = [this] {
        ++m_restructuring;
        parkFocus();
    };
    // The rows below a change only move: their pixels go along before the
    // change marks anything for a repaint (the window moves no pixels of a
    // region that waits for one, such as a closed cell editor's).
    keep(connect(shown, &QAbstractItemModel::rowsAboutToBeInserted, this,
                 [this, enter](const QModelIndex &, int first, int last) {
                     moveRowPixels(first, last - first + 1);
                     enter();
                 }));
    keep(connect(shown, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                 [this, enterRemoving](const QModelIndex &, int first, int last) {
                     moveRowPixels(first, first - last - 1);
                     enterRemoving();
                 }));
    keep(connect(shown, &QAbstractItemModel::modelAboutToBeReset, this, enterRemoving));
    // The column widths the user set outlive the change of model.
    const int nameWidth = horizontalHeader()->sectionSize(ContentModel::NameColumn);
    setModel(shown);
    if (nameWidth > 0)
        horizontalHeader()->resizeSection(ContentModel::NameColumn, nameWidth);
    // The hidden row header counts slots of its own (see RowSlotsModel), so
    // that a row inserted or removed costs it nothing; the view repaints the
    // rows from the change down.
    if (!m_rowSlots)
        m_rowSlots = new quillet::ui::RowSlotsModel(this);
    verticalHeader()->setModel(m_rowSlots);
    dropUnusedSelectionModels();
    m_rowSlots->fit(shown->rowCount());
    keep(connect(shown, &QAbstractItemModel::rowsInserted, this,
                 [this](const QModelIndex &, int first, int last) { rowsMoved(first, last - first + 1); }));
    keep(connect(shown, &QAbstractItemModel::rowsRemoved, this,
                 [this](const QModelIndex &, int first, int last) { rowsMoved(first, first - last - 1); }));
    keep(connect(shown, &QAbstractItemModel::modelReset, this, [this] { rowsMoved(0, 0); }));
    keep(connect(shown, &QAbstractItemModel::rowsInserted, this, leave));
    keep(connect(shown, &QAbstractItemModel::rowsRemoved, this, leave));
    keep(connect(shown, &QAbstractItemModel::modelReset, this, [this] {
        --m_restructuring;
        goToShownCell(0, ContentModel::NameColumn);
        openCurrentEditor();
    }));
}

void ContentTable::dropUnusedSelectionModels()
{
    // A view given another model keeps its old selection model (another view
    // might share it), and so do the headers: each would stay connected to
    // the model it was made for.
    const QList<QItemSelectionModel *> inUse {selectionModel(), verticalHeader()->selectionModel(),
                                              horizontalHeader()->selectionModel()};
    for (QItemSelectionModel *unused : findChildren<QItemSelectionModel *>())
        if (!inUse.contains(unused))
            delete unused;
}

void ContentTable::setRowFilter(RowFilterProxy *filter)
{
    if (!m_model || filter == m_filter)
        return;
    int row = currentRow();
    const int column = currentIndex().isValid() ? currentIndex().column() : ContentModel::NameColumn;
    const bool hadFocus = holdsFocus();
    if (row >= 0 && m_model->isEmptyDocumentRow(row) && filter && filter->shownRow(row) < 0) {
        m_model->removeDocumentRow(row);
        row = std::min(row, m_model->rowCount() - 1);
    }
    // Counted before the focus is parked: the table taking the focus would
    // open an editor on the model it is about to leave, which then commits
    // to a view that no longer knows it.
    ++m_restructuring;
    parkFocus();
    m_filter = filter;
    attachShownModel(filter ? static_cast<QAbstractItemModel *>(filter) : m_model);
    --m_restructuring;
    rowsMoved(0, 0);
    row = std::max(row, 0);
    goToShownCell(filter ? filter->shownRowAtOrAfter(row) : row, column);
    scrollTo(currentIndex());
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    openCurrentEditor();
}

int ContentTable::shownRows() const
{
    return model() ? model()->rowCount() : 0;
}

int ContentTable::documentRow(int shown) const
{
    if (m_filter)
        return m_filter->documentRow(shown);
    return shown >= 0 && shown < shownRows() ? shown : -1;
}

int ContentTable::shownNeighbour(int row, int step) const
{
    const int shown = m_filter ? m_filter->shownRow(row) : (row >= 0 && row < shownRows() ? row : -1);
    return shown < 0 ? -1 : documentRow(shown + step);
}

int ContentTable::currentShownRow() const
{
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ContentTable::rowsMoved(int first, int shift)
{
    const bool pixelsMoved = std::exchange(m_rowPixelsMoved, false);
    const int offsetBefore = verticalHeader()->offset();
    if (m_rowSlots->fit(shownRows())) {
        // The header starts again from its first slot: it is put back where
        // the view is scrolled to, and everything is drawn again.
        updateGeometries();
        fitHeaderOffset(false);
        viewport()->update();
        return;
    }
    updateGeometries();
    if (verticalHeader()->offset() != offsetBefore) {
        viewport()->update(); // the view scrolled too: every row moved
        return;
    }
    if (!pixelsMoved)
        moveRowPixels(first, shift);
}

void ContentTable::moveRowPixels(int first, int shift)
{
    m_rowPixelsMoved = true;
    const int height = viewport()->height();
    const int top = std::max(0, rowViewportPosition(first));
    if (top >= height)
        return;
    // Only the rows that come into view are drawn.
    const QRect below(0, top, viewport()->width(), height - top);
    const int dy = shift * verticalHeader()->defaultSectionSize();
    if (shift != 0 && std::abs(dy) < below.height())
        viewport()->scroll(0, dy, below);
    else
        viewport()->update(below);
}

int ContentTable::documentBottom() const
{
    const int rows = shownRows();
    return rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
}

void ContentTable::updateGeometries()
{
    // The base class sets the range from the row slots; it is then set
    // again below, and the scroll bar repaints once at most.
    auto *bar = static_cast<quillet::ui::QuietScrollBar *>(verticalScrollBar());
    const int offsetBefore = verticalHeader()->offset();
    bar->holdRepaints();
    QTableView::updateGeometries();
    fitScrollRange();
    fitHeaderOffset(false);
    bar->releaseRepaints();
    // Every row moved: a new scroll range can shift the rows by part of one.
    if (verticalHeader()->offset() != offsetBefore)
        viewport()->update();
}

void ContentTable::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    fitHeaderOffset(true);
}

void ContentTable::fitHeaderOffset(bool movePixels)
{
    if (!m_model)
        return;
    // Scrolled to the end, the base class puts the header's last slot at
    // the bottom; it is the document's last row that belongs there.
    QScrollBar *bar = verticalScrollBar();
    QHeaderView *header = verticalHeader();
    int offset = bar->value();
    if (verticalScrollMode() == ScrollPerItem) {
        const int rowSize = header->defaultSectionSize();
        offset = bar->maximum() > 0 && bar->value() == bar->maximum()
                     ? std::max(0, shownRows() * rowSize - viewport()->height())
                     : bar->value() * rowSize;
    }
    const int moved = header->offset() - offset;
    if (moved == 0)
        return;
    header->setOffset(offset);
    if (movePixels) {
        viewport()->scroll(0, moved);
        updateEditorGeometries();
    } else {
        viewport()->update();
    }
}

void ContentTable::fitScrollRange()
{
    if (!m_model)
        return;
    const int rows = shownRows();
    const int rowSize = std::max(1, verticalHeader()->defaultSectionSize());
    const int height = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    if (verticalScrollMode() == ScrollPerItem) {
        const int fit = std::max(1, height / rowSize);
        bar->setRange(0, std::max(0, rows - fit));
        bar->setPageStep(fit);
    } else {
        bar->setRange(0, std::max(0, rows * rowSize - height));
        bar->setPageStep(height);
    }
}

void ContentTable::paintEvent(QPaintEvent *event)
{
    // Nothing is drawn below the document's last row, as if the slots past
    // it were not there.
    const QRegion region = event->region() & QRect(0, 0, viewport()->width(), documentBottom());
    if (region.isEmpty())
        return;
    QPaintEvent clipped(region);
    QTableView::paintEvent(&clipped);
}

QModelIndex ContentTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex target = QTableView::moveCursor(action, modifiers);
    // A page down that lands past the last row goes to the last row.
    if (!target.isValid() && action == MovePageDown && m_model && currentIndex().isValid())
        target = model()->index(shownRows() - 1, currentIndex().column());
    return target;
}

int ContentTable::currentRow() const
{
    return documentRow(currentShownRow());
}

void ContentTable::goToCell(int row, int column)
{
    if (!m_model)
        return;
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    if (m_filter)
        m_filter->showRow(row);
    goToShownCell(m_filter ? m_filter->shownRow(row) : row, column);
}

void ContentTable::goToShownCell(int row, int column)
{
    if (!m_model || shownRows() == 0)
        return;
    row = std::clamp(row, 0, shownRows() - 1);
    QModelIndex cell = model()->index(row, column);
    if (cell == currentIndex())
        return;
    setCurrentIndex(cell);
}

void ContentTable::focusCurrentCell()
{
    if (!holdsFocus())
        setFocus(Qt::OtherFocusReason); // opens the editor on the current cell
}

void ContentTable::scrollToCell(int row, int column, ScrollHint hint)
{
    const int shown = m_filter ? m_filter->shownRow(row) : row;
    if (m_model && shown >= 0 && shown < shownRows())
        scrollTo(model()->index(shown, column), hint);
}

bool ContentTable::isMenuKey(const QKeyEvent *key)
{
    return key->modifiers() == Qt::ControlModifier
        && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete);
}

QLineEdit *ContentTable::cellEditor() const
{
    return qobject_cast<QLineEdit *>(indexWidget(currentIndex()));
}

void ContentTable::editorOpened(QLineEdit *, const QModelIndex &index)
{
    m_editStart = index.data(Qt::EditRole).toString();
    m_model->beginCellVisit(); // typing here is an undo step of its own
}

bool ContentTable::editorKeyPress(QKeyEvent *event)
{
    if (event->text() == u"~" && asksForToken()) {
        emit tokenAsked();
        return true;
    }
    return handleKey(event);
}

bool ContentTable::asksForToken() const
{
    static const QMetaMethod asked = QMetaMethod::fromSignal(&ContentTable::tokenAsked);
    // The grid's rows, the title row counted, and the current row's name.
    return isSignalConnected(asked) && m_model && m_model->rowCount() + 1 >= 2
        && !m_model->cellBytes(currentRow(), ContentModel::NameColumn).empty();
}

void ContentTable::reportRefusal(const QString &message)
{
    QLineEdit *editor = cellEditor();
    m_refusedCell = editor ? QPersistentModelIndex(currentIndex()) : QPersistentModelIndex();
    m_refusedCaret = editor ? editor->cursorPosition() : 0;
    m_refusedEditor = editor;
    emit editRefused(message);
}

void ContentTable::resumeAfterRefusal()
{
    m_resumePending = m_refusedCell.isValid();
    applyResume();
}

void ContentTable::applyResume()
{
    if (!m_resumePending)
        return;
    if (!m_refusedCell.isValid() || m_refusedCell != currentIndex()) {
        m_resumePending = false; // the user went elsewhere
        return;
    }
    // The focus may come back only later (the window manager gives it back
    // after the box has gone): then the editor that opens resumes.
    QLineEdit *editor = cellEditor();
    if (!editor || editor == m_refusedEditor)
        return;
    editor->deselect();
    editor->setCursorPosition(m_refusedCaret);
    m_resumePending = false;
}

void ContentTable::noteClick()
{
    emit cellClicked();
}

bool ContentTable::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The editor shows on the current cell while the table has the focus;
    // it opens again when the focus comes back.
    if (trigger == QAbstractItemView::CurrentChanged && !holdsFocus())
        return false;
    return QTableView::edit(index, trigger, event);
}

void ContentTable::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    const bool leftRow = previous.isValid() && current.isValid() && current.row() != previous.row();
    const int left = leftRow ? documentRow(previous.row()) : -1;
    if (leftRow && !m_restructuring && m_model->isEmptyDocumentRow(left)) {
        QPersistentModelIndex target(current);
        m_model->removeDocumentRow(left);
        QTableView::currentChanged(target, QModelIndex());
    } else {
        QTableView::currentChanged(current, previous);
    }
    emit cellClicked();
}

void ContentTable::focusInEvent(QFocusEvent *event)
{
    // The focus coming back from the table's own cell editor (as a row
    // command parks it) changes nothing that shows, so the view is not
    // repainted whole as the base class would.
    if (m_focusInside)
        event->accept();
    else
        QTableView::focusInEvent(event);
    openCurrentEditor();
}

void ContentTable::focusOutEvent(QFocusEvent *event)
{
    // Likewise for the focus going on to the cell editor.
    if (holdsFocus())
        event->accept();
    else
        QTableView::focusOutEvent(event);
}

void ContentTable::keyPressEvent(QKeyEvent *event)
{
    if (IsCommandCharacter(event)) {
        event->accept(); // a command's key opens no editor to type into
        return;
    }
    QString text = event->text();
    if (text.size() == 1 && text[0].isPrint() && !cellEditor()) {
        // The key opens the editor and goes on to it, where it is looked at.
        QTableView::keyPressEvent(event);
        return;
    }
    if (handleKey(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ContentTable::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    emit cellClicked();
}

bool ContentTable::handleKey(QKeyEvent *event)
{
    const int row = currentShownRow();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (row < 0 || !m_model)
        return false;
    switch (event->key()) {
    case Qt::Key_Down:
        if (mods == Qt::ControlModifier)
            goToShownCell(shownRows() - 1, column);
        else if (mods == Qt::NoModifier)
            keyDown();
        return true;
    case Qt::Key_Up:
        if (mods == Qt::ControlModifier)
            goToShownCell(0, column);
        else if (mods == Qt::NoModifier)
            goToShownCell(row - 1, column);
        return true;
    case Qt::Key_Insert:
        if (mods != Qt::NoModifier)
            return false;
        keyInsert();
        return true;
    case Qt::Key_Escape:
        keyEscape();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Every keystroke is stored already; Enter keeps the editor open.
        return true;
    default:
        return false;
    }
}

// The keys below work on shown rows; the model is given the rows they show.
// A row added or inserted is shown (the filter shows every new row) where
// the unfiltered table would put it among the shown ones.

void ContentTable::keyDown()
{
    const int row = currentShownRow();
    const int column = currentIndex().column();
    if (row + 1 < shownRows()) {
        goToShownCell(row + 1, column);
        return;
    }
    if (m_model->cellBytes(documentRow(row), ContentModel::NameColumn).empty())
        return;
    // The last shown row: the new row goes at the end of the document, the
    // row shown next.
    m_model->appendEmptyRow();
    goToShownCell(row + 1, column);
}

void ContentTable::keyInsert()
{
    const int row = currentShownRow();
    const int before = documentRow(row);
    if (m_model->cellBytes(before, ContentModel::NameColumn).empty())
        return;
    const int column = currentIndex().column();
    m_model->insertEmptyRow(before);
    goToShownCell(row, column);
}

void ContentTable::keyEscape()
{
    const int row = currentShownRow();
    const int target = documentRow(row);
    const int column = currentIndex().column();
    QPointer<QLineEdit> editor = cellEditor();
    if (editor && editor->text() != m_editStart) {
        // The cell's value from when its editing began, as an undo step of
        // the history, which Redo takes back; typing the history does not
        // hold (refused, say) is put back as it was.
        if (!m_model->revertCellVisit())
            m_model->storeCell(target, column, m_editStart);
        if (editor)
            editor->setText(m_editStart);
        return;
    }
    if (!m_model->isEmptyDocumentRow(target))
        return;
    m_model->removeDocumentRow(target);
    goToShownCell(std::min(row, shownRows() - 1), column);
    openCurrentEditor();
}

bool ContentTable::holdsFocus() const
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

void ContentTable::parkFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this && isAncestorOf(focus))
        setFocus(Qt::OtherFocusReason);
}

void ContentTable::openCurrentEditor()
{
    QModelIndex current = currentIndex();
    if (!m_restructuring && current.isValid() && !cellEditor() && holdsFocus()) {
        QTableView::edit(current, QAbstractItemView::AllEditTriggers, nullptr);
        applyResume();
    }
}

} // namespace quillet::ui
