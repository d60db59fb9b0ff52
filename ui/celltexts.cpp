#include "ui/celltexts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

#include <utility>

namespace quillet::ui {

namespace {

// Texts kept at most: a screen shows a few dozen cells, and a few screens
// back and forth stay laid out.
constexpr int kKeptTexts = 4096;

// How the style lays out an item's text: one line, no wrapping.
QTextOption lineOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    return option;
}

QStaticText *prepared(const QString &text, const QFont &font)
{
    auto *laid = new QStaticText(text);
    laid->setTextFormat(Qt::PlainText);
    laid->setTextOption(lineOption());
    laid->prepare(QTransform(), font);
    return laid;
}

} // namespace

CellTexts::CellTexts()
    : m_texts(kKeptTexts)
{}

void CellTexts::useFont(const QFont &font)
{
    if (m_fontSet && font == m_font)
        return;
    m_texts.clear();
    m_font = font;
    m_fontSet = true;
}

const QStaticText &CellTexts::laidOut(const QString &text, const QFont &font)
{
    useFont(font);
    const Key key {text, -1};
    if (QStaticText *kept = m_texts.object(key))
        return *kept;
    QStaticText *laid = prepared(text, font);
    m_texts.insert(key, laid);
    return *laid;
}

const QStaticText *CellTexts::fitted(const QString &text, const QFont &font, int width)
{
    useFont(font);
    const Key key {text, width};
    if (QStaticText *kept = m_texts.object(key))
        return kept->text().isNull() ? nullptr : kept;
    // The style's own measure: the line's natural width (trailing spaces
    // not counted) against the room, and the font's cut with "..." when
    // it is wider.
    QTextLayout layout(text, font);
    layout.setTextOption(lineOption());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    QStaticText *laid = nullptr;
    if (!oneLine)
        laid = new QStaticText; // a null text: drawn by the style
    else if (line.naturalTextWidth() > width)
        laid = prepared(QFontMetrics(font).elidedText(text, Qt::ElideRight, width), font);
    else
        laid = prepared(text, font);
    m_texts.insert(key, laid);
    return oneLine ? laid : nullptr;
}

void CellTexts::paint(QPainter *painter, const QStyleOptionViewItem &option)
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // An item of one line of text, the table's kind: drawn in the style's
    // steps. Any other goes to the style whole.
    const bool plain = !option.text.isEmpty() && option.features == QStyleOptionViewItem::HasDisplay
                    && option.direction == Qt::LeftToRight
                    && option.displayAlignment == (Qt::AlignLeft | Qt::AlignVCenter)
                    && option.textElideMode == Qt::ElideRight;
    QRect textRect, room;
    const QStaticText *text = nullptr;
    if (plain) {
        // The text's room as the style leaves it: its margin inside the
        // item's text rectangle.
        textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        room = textRect.adjusted(margin, 0, -margin, 0);
        text = fitted(option.text, option.font, room.width());
    }
    if (!text) {
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
        return;
    }
    painter->save();
    painter->setClipRect(option.rect, Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) && !(option.state & QStyle::State_Editing)
                                                    ? QPalette::HighlightedText
                                                    : QPalette::Text));
    if (option.state & QStyle::State_Editing)
        painter->drawRect(textRect.adjusted(0, 0, -1, -1));
    painter->setFont(option.font);
    // Centred as the style centres its line.
    const qreal top = room.top() + (room.height() - QFontMetricsF(option.font).height()) / 2.0;
    painter->drawStaticText(QPointF(room.left(), top), *text);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &option, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = option.palette.color(focusGroup, (option.state & QStyle::State_Selected) ? QPalette::Highlight
                                                                                                     : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

} // namespace quillet::ui
