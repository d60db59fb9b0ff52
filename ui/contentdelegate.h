#pragma once

// The cell editor of the document table: a line edit that takes only
// Windows-1251 characters and writes every change of its text into the row
// at once, so the row always holds what the user sees while typing.

#include "ui/celltexts.h"

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QLineEdit;

namespace quillet::ui {

class ContentTable;

class ContentDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ContentDelegate(ContentTable *table);

    // Draws the cell as the base class does, its text laid out once.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // Shows the cell's value, unless the editor itself is storing it.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // Everything typed is stored already; a name the table refused as a
    // duplicate is reported here, when the cell is left, and the editor goes
    // back to the row's name.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    // The laid-out texts of the cells drawn so far.
    CellTexts &cellTexts() const { return m_texts; }

private:
    void storeFromEditor(QLineEdit *editor, const QPersistentModelIndex &index) const;

    ContentTable *m_table;
    mutable bool m_storing = false;
    mutable CellTexts m_texts;
};

} // namespace quillet::ui
