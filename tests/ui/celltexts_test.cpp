// The table's cells drawn from texts laid out once look exactly as the
// style draws an item view's item, text cut with "..." included, and stay
// so when drawn again from what was kept.

#include "ui/celltexts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <gtest/gtest.h>

using quillet::ui::CellTexts;

namespace {

// Draws into an image a little bigger than the cell; clipped, the painter
// keeps only the cell's left part, as a view does for a cell that an
// editor covers.
QImage drawn(const QStyleOptionViewItem &option, bool clipped, const std::function<void(QPainter &)> &draw)
{
    // With the cell at (3, 2) the 6 extra pixels leave a margin of 3 on the left and right, 2
    // above and 4 below, so anything painted outside an unclipped cell shows up in the comparison.
    QImage image(option.rect.size() + QSize(6, 6), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // A cell 62 wide and 29 high keeps its left 31 columns and loses 2 rows at the top and bottom.
    if (clipped)
        painter.setClipRect(option.rect.adjusted(0, 2, -option.rect.width() / 2, -2));
    draw(painter);
    return image;
}

} // namespace

// The style's own drawing is the reference, compared pixel by pixel. 3 heights, 3 widths, 7 texts
// and 9 looks make 567 cells, each drawn clipped and unclipped.
TEST(UiCellTexts, CellsLookAsTheStyleDrawsThem)
{
    QTableView view;
    view.resize(600, 300);
    view.show();
    QStyleOptionViewItem base;
    base.initFrom(view.viewport());
    base.widget = &view;
    base.font = view.font();
    base.features = QStyleOptionViewItem::HasDisplay;
    base.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    base.textElideMode = Qt::ElideRight;
    // Set by hand because initFrom copies the view's present state, and whether a test window is
    // active depends on the desktop.
    base.state |= QStyle::State_Enabled | QStyle::State_Active;

    const QString texts[] = {
        QStringLiteral("KEY0500000"),
        QStringLiteral("Go to the car ~n~ now"),
        QStringLiteral("A long text of the game that is cut at the right edge of a narrow cell, every time"),
        QStringLiteral("trailing spaces    "),
        QStringLiteral("   leading spaces"),
        QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440 \u0401\u0451"),
        QStringLiteral("tab\tand\x01control"),
    };
    // Each look changes a few fields of a fresh copy of the base option; its name goes into the
    // failure message.
    struct Look
    {
        const char *what;
        std::function<void(QStyleOptionViewItem &)> set;
    } looks[] = {
        {"plain", [](QStyleOptionViewItem &) {}},
        {"tinted", [](QStyleOptionViewItem &o) { o.backgroundBrush = QColor(0xFF, 0xD8, 0xD8); }},
        {"focused", [](QStyleOptionViewItem &o) { o.state |= QStyle::State_HasFocus; }},
        {"inactive", [](QStyleOptionViewItem &o) { o.state &= ~QStyle::State_Active; }},
        {"disabled", [](QStyleOptionViewItem &o) { o.state &= ~QStyle::State_Enabled; }},
        {"selected", [](QStyleOptionViewItem &o) { o.state |= QStyle::State_Selected; }},
        {"selected and focused", [](QStyleOptionViewItem &o) { o.state |= QStyle::State_Selected | QStyle::State_HasFocus; }},
        {"selected, window inactive", [](QStyleOptionViewItem &o) {
             o.state |= QStyle::State_Selected;
             o.state &= ~QStyle::State_Active;
         }},
        {"editing", [](QStyleOptionViewItem &o) { o.state |= QStyle::State_Editing; }},
    };
    // One object serves all cells, so a text kept for one width, height or look must not turn up
    // in another where it does not fit.
    CellTexts texts_;
    // Heights 29 and 30 differ by a single pixel, which shows whether vertical centring rounds as
    // the style does.
    for (int height : {29, 30, 21})
        for (int width : {62, 180, 440})
            for (const QString &text : texts)
                for (const Look &look : looks) {
                    // Copied anew each time, or the state bits of one look would carry over to the
                    // next.
                    QStyleOptionViewItem option(base);
                    option.rect = QRect(3, 2, width, height);
                    option.text = text;
                    look.set(option);
                    SCOPED_TRACE(::testing::Message() << look.what << " " << width << "x" << height << " \""
                                                      << text.toStdString() << "\"");
                    for (bool clipped : {false, true}) {
                        // Drawn through the same helper with the same clip, so the two images can
                        // differ only by what was painted.
                        const QImage byStyle = drawn(option, clipped, [&](QPainter &p) {
                            view.style()->drawControl(QStyle::CE_ItemViewItem, &option, &p, &view);
                        });
                        // Drawn twice: laid out, then from what was kept.
                        for (int time = 0; time < 2; ++time)
                            EXPECT_EQ(drawn(option, clipped, [&](QPainter &p) { texts_.paint(&p, option); }), byStyle)
                                << time << (clipped ? " clipped" : "");
                    }
                }
}
