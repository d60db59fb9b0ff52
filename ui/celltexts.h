#pragma once

// The texts of the table's cells laid out once and kept: drawing a cell
// again (scrolled back, uncovered by its editor, next to a changed row)
// then shapes no text. A cell is drawn exactly as the style draws an item
// view's item: its background, selection and focus by the style, its text
// cut with "..." at the right where it is too wide.

#include <QCache>
#include <QFont>
#include <QStaticText>
#include <QString>

class QPainter;
class QStyleOptionViewItem;

namespace quillet::ui {

class CellTexts
{
public:
    CellTexts();

    // Draws the item of option (its text included) as the style does.
    void paint(QPainter *painter, const QStyleOptionViewItem &option);

    // Returns text laid out in font, as one line that is drawn from its
    // top left corner.
    const QStaticText &laidOut(const QString &text, const QFont &font);

private:
    struct Key
    {
        QString text;
        int width; // the text's room in pixels; -1: the whole text
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.text, key.width); }
    };
    // Returns the text of a cell with width pixels of room as the style
    // shows it, cut where it is too wide; nullptr where the style would
    // need more than one line.
    const QStaticText *fitted(const QString &text, const QFont &font, int width);
    void useFont(const QFont &font);

    QCache<Key, QStaticText> m_texts;
    QFont m_font;
    bool m_fontSet = false;
};

} // namespace quillet::ui
