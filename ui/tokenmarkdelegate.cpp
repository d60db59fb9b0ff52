/*
 * Paints table cells with token marks and waves under given stretches of text, and tells what lies
 * under a mouse position. Painting and the position queries share layoutFor and textRect, so a hit
 * is worked out from the same geometry that was drawn. optionAt rebuilds a cell's style option for
 * the queries, which get no option from the view. Layouts are cached by text for one font and one
 * font map at a time.
 */
#include "ui/tokenmarkdelegate.h"

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace quillet::ui {

namespace {

// Texts laid out at most; a screen shows a few dozen rows.
constexpr int kCachedLayouts = 2048;

} // namespace

// Each cached layout has QCache's default cost of 1, so the limit counts texts, however long they
// are.
TokenMarkDelegate::TokenMarkDelegate(ContentTable *table)
    : ContentDelegate(table)
    , m_table(table)
    , m_layouts(kCachedLayouts)
{}

QWidget *TokenMarkDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    QWidget *editor = ContentDelegate::createEditor(parent, option, index);
    // The filter goes on as the editor is created, so a watcher set later does not reach an editor
    // that is already open.
    if (m_editorWatcher)
        editor->installEventFilter(m_editorWatcher);
    return editor;
}

void TokenMarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // m_stretchMarks may be empty, as it is after SpellingView has been destroyed. It takes a
    // document row, while index.row() is the shown one.
    const std::vector<TextStretch> stretches =
        m_stretchMarks && index.column() == ContentModel::TextColumn && !opt.text.isEmpty()
            ? m_stretchMarks(m_table->documentRow(index.row()))
            : std::vector<TextStretch>();
    if (!NeedsTokenMarks(opt.text)) {
        // Drawn as the base class draws a cell, from the data read above.
        cellTexts().paint(painter, opt);
        if (!stretches.empty())
            PaintStretchWaves(*painter, layoutFor(opt.text, opt.font), textRect(opt), opt.font, stretches);
        return;
    }
    const QString text = opt.text;
    // The cell's background, selection and focus, without its text.
    opt.text.clear();
    // The text was copied and cleared first; otherwise the style would draw it plain beneath the
    // marks.
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    // The marks are painted by hand, so the colour is picked here by state: a selected cell in an
    // inactive window takes HighlightedText from the Inactive group.
    const QColor colour = opt.palette.color(group, (opt.state & QStyle::State_Selected)
                                                       ? QPalette::HighlightedText
                                                       : QPalette::Text);
    PaintTokenMarks(*painter, layoutFor(text, opt.font), textRect(opt), opt.font, colour);
    PaintStretchWaves(*painter, layoutFor(text, opt.font), textRect(opt), opt.font, stretches);
}

int TokenMarkDelegate::textOffsetAt(const QPoint &pos) const
{
    QModelIndex index;
    const QStyleOptionViewItem opt = optionAt(pos, index);
    if (!index.isValid() || index.column() != ContentModel::TextColumn)
        return -1;
    // The layout starts at x = 0, so the text's left edge is subtracted: with the text at 120, a
    // click at 150 is 30 pixels in.
    return TokenMarkOffsetAt(layoutFor(opt.text, opt.font), opt.font, pos.x() - textRect(opt).left());
}

QStyleOptionViewItem TokenMarkDelegate::optionAt(const QPoint &pos, QModelIndex &index) const
{
    index = m_table->indexAt(pos);
    QStyleOptionViewItem opt;
    if (!index.isValid() || (index.column() != ContentModel::TextColumn && index.column() != ContentModel::SourceColumn)) {
        // An invalid index is how callers learn that no Text or Source cell is at pos; the option
        // returned with it has no text.
        index = QModelIndex();
        return opt;
    }
    opt.initFrom(m_table->viewport());
    opt.widget = m_table;
    opt.rect = m_table->visualRect(index);
    opt.font = m_table->font();
    // Fills in the text and whatever the model sets for the cell, so it comes after the table's
    // defaults above.
    initStyleOption(&opt, index);
    return opt;
}

QString TokenMarkDelegate::hintAt(const QPoint &pos) const
{
    QModelIndex index;
    const QStyleOptionViewItem opt = optionAt(pos, index);
    if (!index.isValid() || !NeedsTokenMarks(opt.text))
        return {};
    const QRect rect = textRect(opt);
    const TokenMarkPiece *piece = TokenMarkAt(layoutFor(opt.text, opt.font), pos.x() - rect.left());
    return piece ? TokenMarkHint(*piece) : QString();
}

QString TokenMarkDelegate::cutTextAt(const QPoint &pos) const
{
    QModelIndex index;
    const QStyleOptionViewItem opt = optionAt(pos, index);
    if (!index.isValid() || opt.text.isEmpty())
        return {};
    const int room = textRect(opt).width();
    // Measured the way the cell is drawn, since marks have a different width from the plain text.
    // A text exactly as wide as the room counts as fitting.
    const int width = NeedsTokenMarks(opt.text) ? layoutFor(opt.text, opt.font).width
                                                : QFontMetrics(opt.font).horizontalAdvance(opt.text);
    return width > room ? opt.text : QString();
}

// The cache owns the layout returned. The reference holds until a later call clears the cache or
// evicts that entry, so use it at once and don't store it. The key is the text alone, which is why
// a change of font or map must empty the whole cache.
const TokenMarkLayout &TokenMarkDelegate::layoutFor(const QString &text, const QFont &font) const
{
    // A new map writes other characters: every layout is made again.
    if (font != m_layoutFont || m_layoutMap != GXT2Rus::MapGeneration()) {
        m_layouts.clear();
        m_layoutFont = font;
        m_layoutMap = GXT2Rus::MapGeneration();
    }
    if (const TokenMarkLayout *cached = m_layouts.object(text))
        return *cached;
    // The table holds only Windows-1251 characters, so the text converts.
    auto *layout = new TokenMarkLayout(LayoutTokenMarks(encoding::ToCp1251(text).value_or(std::string()), font));
    m_layouts.insert(text, layout);
    return *layout;
}

QRect TokenMarkDelegate::textRect(const QStyleOptionViewItem &option) const
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect rect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    // The same margin the style leaves around a cell's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // Takes the margin off both sides: with a frame margin of 2 it is 3, and a rectangle 100 wide
    // leaves 94 for text.
    return rect.adjusted(margin, 0, -margin, 0);
}

} // namespace quillet::ui
