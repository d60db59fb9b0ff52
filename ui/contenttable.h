#pragma once

// The document table of the main window: a title row over the rows of the
// document, the cell editor always open on the current cell, and the
// table's own keys (Down and Insert adding rows, Ctrl+Up and Ctrl+Down,
// Escape undoing the cell or dropping an empty row). A row left with an
// empty name and text is removed.

#include <QPointer>
#include <QTableView>

class QLineEdit;

namespace quillet::ui {

class ContentModel;
class RowFilterProxy;
class RowSlotsModel;

class ContentTable : public QTableView
{
    Q_OBJECT
public:
    explicit ContentTable(QWidget *parent = nullptr);

    // Shows model; the table keeps no ownership.
    void setContentModel(ContentModel *model);
    ContentModel *contentModel() const { return m_model; }

    // Returns the open cell editor, or nullptr when none is open.
    QLineEdit *cellEditor() const;

    // Shows only the rows of filter, or every row of the model (nullptr).
    // The current cell stays on its row when it is shown, and moves to the
    // next shown row otherwise; an empty current row that the filter hides
    // is removed first, as leaving it would. The table keeps no ownership.
    void setRowFilter(RowFilterProxy *filter);

    // Returns the model row of the current cell (0-based, title row not
    // counted), or -1.
    int currentRow() const;
    // Makes (row, column) current, row being a model row clamped to the
    // model; a row the filter hides is shown first (an undone change, a
    // match found there).
    void goToCell(int row, int column);
    // Gives the keyboard to the current cell's editor, unless the table or
    // its editor has it already (a step to a row to type in it).
    void focusCurrentCell();
    // Scrolls to the cell of model row row, when it is shown.
    void scrollToCell(int row, int column, ScrollHint hint = EnsureVisible);
    // Returns the model row shown at grid row shown, or -1 past the end.
    int documentRow(int shown) const;
    // Returns the model row shown step rows after model row row (before it
    // when step is negative), or -1 past either end or when row is not
    // shown.
    int shownNeighbour(int row, int step) const;

    // Returns whether key belongs to the menu (Ctrl+Insert, Ctrl+Delete),
    // which takes it before the table.
    static bool isMenuKey(const QKeyEvent *key);

    // Called by the cell editor.
    void editorOpened(QLineEdit *editor, const QModelIndex &index);
    bool editorKeyPress(QKeyEvent *event);
    void reportRefusal(const QString &message);
    void noteClick();

    // After a refusal has been reported: when the refused cell is current
    // again in a new editor (the box took the focus and closed the old
    // one), the editor gets back the caret it had, with nothing selected,
    // so the next keystroke goes on with the text rather than replacing it.
    void resumeAfterRefusal();

signals:
    // "~" was typed in a row that has a name, while a token picker listens:
    // a token is asked for at the current cell, and the "~" is not typed.
    void tokenAsked();
    // A click on a cell, or a move to another cell.
    void cellClicked();
    // An edit the document refused, with the message for the user.
    void editRefused(const QString &message);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    // Fits the row slots to the document after rows from first on moved
    // down by shift rows (up when negative; 0 for a new document), and
    // repaints what changed.
    void rowsMoved(int first, int shift);
    // Moves the pixels of the rows from first on by shift rows (or marks
    // them for a repaint when shift is 0), as rows inserted or removed
    // there move them.
    void moveRowPixels(int first, int shift);
    // Ends the scroll range at the document's last row, not at the slots'.
    void fitScrollRange();
    // Puts the header where the scroll bar says; a change moves the pixels
    // along (movePixels) or repaints the view.
    void fitHeaderOffset(bool movePixels);
    // Returns the viewport position just below the document's last row.
    int documentBottom() const;
    // Connects the table's own handlers to what it shows, ahead of the
    // view's (so they see the change before it does).
    void attachShownModel(QAbstractItemModel *shown);
    // Deletes the selection models that neither the table nor its headers
    // use any more.
    void dropUnusedSelectionModels();
    // Returns the number of grid rows shown.
    int shownRows() const;
    int currentShownRow() const;
    // Makes (shown row, column) current, clamped to what is shown.
    void goToShownCell(int row, int column);
    bool handleKey(QKeyEvent *event);
    bool asksForToken() const;
    void keyDown();
    void keyInsert();
    void keyEscape();
    bool holdsFocus() const;
    void openCurrentEditor();
    void applyResume();
    void parkFocus();

    ContentModel *m_model = nullptr;
    RowFilterProxy *m_filter = nullptr;
    QList<QMetaObject::Connection> m_shownConnections;
    quillet::ui::RowSlotsModel *m_rowSlots = nullptr;
    bool m_focusInside = false; // the table or its cell editor has the focus
    QString m_editStart; // the cell's value when its editing began
    QPersistentModelIndex m_refusedCell;
    QPointer<QLineEdit> m_refusedEditor; // still open: it kept its caret
    int m_refusedCaret = 0;
    bool m_resumePending = false;
    int m_restructuring = 0;
    bool m_rowPixelsMoved = false; // by a change announced and not yet done
};

} // namespace quillet::ui
