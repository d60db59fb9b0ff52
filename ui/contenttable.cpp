#include "contenttable.h"

#include "contentdelegate.h"
#include "contentmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

ContentTable::ContentTable(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new ContentDelegate(this));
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
}

void ContentTable::setContentModel(ContentModel *model)
{
    m_model = model;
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
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, enter);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, enterRemoving);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, enterRemoving);
    setModel(model);
    connect(model, &QAbstractItemModel::rowsInserted, this, leave);
    connect(model, &QAbstractItemModel::rowsRemoved, this, leave);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        --m_restructuring;
        goToCell(0, ContentModel::NameColumn);
        openCurrentEditor();
    });
    horizontalHeader()->resizeSection(ContentModel::NameColumn, 63);
    goToCell(0, ContentModel::NameColumn);
}

int ContentTable::currentRow() const
{
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ContentTable::goToCell(int row, int column)
{
    if (!m_model)
        return;
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    QModelIndex cell = m_model->index(row, column);
    if (cell == currentIndex())
        return;
    setCurrentIndex(cell);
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
    QString text = event->text();
    if (text.size() == 1 && text[0].isPrint()) {
        QChar key = text[0];
        emit characterTyped(key);
        if (key.isNull())
            return true;
    }
    return handleKey(event);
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
    QLineEdit *editor = cellEditor();
    const bool reopened = editor && editor != m_refusedEditor;
    if (!reopened || !m_refusedCell.isValid() || m_refusedCell != currentIndex())
        return;
    editor->deselect();
    editor->setCursorPosition(m_refusedCaret);
    m_refusedCell = QPersistentModelIndex();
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
    if (leftRow && !m_restructuring && m_model->isEmptyDocumentRow(previous.row())) {
        QPersistentModelIndex target(current);
        m_model->removeDocumentRow(previous.row());
        QTableView::currentChanged(target, QModelIndex());
    } else {
        QTableView::currentChanged(current, previous);
    }
    emit cellClicked();
}

void ContentTable::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    openCurrentEditor();
}

void ContentTable::keyPressEvent(QKeyEvent *event)
{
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
    const int row = currentRow();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (row < 0 || !m_model)
        return false;
    switch (event->key()) {
    case Qt::Key_Down:
        if (mods == Qt::ControlModifier)
            goToCell(m_model->rowCount() - 1, column);
        else if (mods == Qt::NoModifier)
            keyDown();
        return true;
    case Qt::Key_Up:
        if (mods == Qt::ControlModifier)
            goToCell(0, column);
        else if (mods == Qt::NoModifier)
            goToCell(row - 1, column);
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

void ContentTable::keyDown()
{
    const int row = currentRow();
    const int column = currentIndex().column();
    if (row + 1 < m_model->rowCount()) {
        goToCell(row + 1, column);
        return;
    }
    if (m_model->cellBytes(row, ContentModel::NameColumn).empty())
        return;
    m_model->appendEmptyRow();
    goToCell(row + 1, column);
}

void ContentTable::keyInsert()
{
    const int row = currentRow();
    if (m_model->cellBytes(row, ContentModel::NameColumn).empty())
        return;
    const int column = currentIndex().column();
    m_model->insertEmptyRow(row);
    goToCell(row, column);
}

void ContentTable::keyEscape()
{
    const int row = currentRow();
    const int column = currentIndex().column();
    QLineEdit *editor = cellEditor();
    if (editor && editor->text() != m_editStart) {
        m_model->storeCell(row, column, m_editStart);
        editor->setText(m_editStart);
        return;
    }
    if (!m_model->isEmptyDocumentRow(row))
        return;
    m_model->removeDocumentRow(row);
    goToCell(std::min(row, m_model->rowCount() - 1), column);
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
    if (!m_restructuring && current.isValid() && !cellEditor() && holdsFocus())
        QTableView::edit(current, QAbstractItemView::AllEditTriggers, nullptr);
}
