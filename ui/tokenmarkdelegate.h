#pragma once

// The cell editor and painter of the table's text and source columns: edits
// like every cell (the raw text, every character), and draws a text that
// holds a "~" or a character the font map cannot write with its marks.
// Plain texts are drawn as by any cell.

#include "ui/contentdelegate.h"
#include "ui/tokenmarks.h"

#include <QCache>
#include <QFont>

#include <functional>
#include <vector>

namespace quillet::ui {

class TokenMarkDelegate : public ContentDelegate
{
    Q_OBJECT
public:
    explicit TokenMarkDelegate(ContentTable *table);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

    // Returns the hint of the token under pos (the table's viewport
    // coordinates); empty over plain text, another column or no cell.
    QString hintAt(const QPoint &pos) const;
    // Returns the whole text of the cell under pos when the cell shows only
    // a part of it; empty otherwise.
    QString cutTextAt(const QPoint &pos) const;

    // Underlines with a red wave, in the Text cell of each model row, the
    // stretches marks gives for it (misspelt words); nullptr: none.
    using StretchMarks = std::function<std::vector<TextStretch>(int row)>;
    void setStretchMarks(StretchMarks marks) { m_stretchMarks = std::move(marks); }

    // Returns the offset in its text of the plain-text character under pos
    // (the table's viewport coordinates) of a Text cell; -1 elsewhere.
    int textOffsetAt(const QPoint &pos) const;

    // Every cell editor opened from now on is watched by watcher too.
    void setEditorWatcher(QObject *watcher) { m_editorWatcher = watcher; }

private:
    // Returns the layout of text in font, from the cache when it was laid
    // out before.
    const TokenMarkLayout &layoutFor(const QString &text, const QFont &font) const;
    QRect textRect(const QStyleOptionViewItem &option) const;
    // Returns the option the cell at pos is drawn with; its index invalid
    // when pos is in no cell of a column this delegate draws.
    QStyleOptionViewItem optionAt(const QPoint &pos, QModelIndex &index) const;

    ContentTable *m_table;
    QObject *m_editorWatcher = nullptr;
    StretchMarks m_stretchMarks;
    mutable QCache<QString, TokenMarkLayout> m_layouts;
    mutable QFont m_layoutFont;
    mutable unsigned m_layoutMap = 0; // the font map the layouts were made under
};

} // namespace quillet::ui
