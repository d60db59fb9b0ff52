// How the document table shows rows: the row header counts slots of its
// own (so that a row command costs nothing per row of the document), and
// row commands move pixels instead of repainting. Neither may show: the
// view ends at the document's last row, what is on screen after a command
// is what a fresh paint draws, and screen readers see the document's rows.

#include "tests/support/mainwindowfixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

using namespace quillet::ui;

namespace {

class UiTableView : public MainWindowFixture
{
protected:
    // Opens a file of count named rows, "K0 t0" on.
    void openRows(int count)
    {
        QByteArray bytes;
        for (int i = 0; i < count; ++i)
            bytes += "K" + QByteArray::number(i) + " t" + QByteArray::number(i) + "\r\n";
        openFile("rows.fxt", bytes);
        table()->setFocus();
        settle();
    }

    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    // Returns the viewport as the screen holds it now (the window's backing
    // store, kept up by partial repaints and moved pixels).
    QImage onScreen() const
    {
        QWidget *viewport = table()->viewport();
        const QPoint at = viewport->mapTo(window.get(), QPoint(0, 0));
        return window->windowHandle()->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), viewport->width(), viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Returns the viewport painted afresh, whole.
    QImage freshPaint() const
    {
        return table()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Returns the rows of the viewport from y down that hold anything but
    // the background colour.
    static int paintedLinesFrom(const QImage &image, int y, QRgb background)
    {
        int lines = 0;
        for (; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) {
                    ++lines;
                    break;
                }
        return lines;
    }
};

TEST_F(UiTableView, ViewEndsAtTheDocumentsLastRow)
{
    start();
    openRows(5);
    QScrollBar *bar = table()->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0) << "five rows fit, nothing to scroll";
    const QRect last = table()->visualRect(model()->index(4, 0));
    ASSERT_TRUE(last.isValid());
    const QPoint below(last.center().x(), last.bottom() + last.height());
    EXPECT_FALSE(table()->indexAt(below).isValid()) << "no cell past the last row";

    // Nothing is drawn below the last row, on screen or in a fresh paint.
    const QRgb background = table()->viewport()->palette().color(QPalette::Base).rgb();
    EXPECT_EQ(paintedLinesFrom(onScreen(), last.bottom() + 2, background), 0);
    EXPECT_EQ(paintedLinesFrom(freshPaint(), last.bottom() + 2, background), 0);

    // Page Down and Ctrl+Down stop at the last row; a click below it moves
    // nothing.
    cell(0, 1);
    press(Qt::Key_PageDown);
    EXPECT_EQ(table()->currentRow(), 4);
    cell(0, 1);
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(table()->currentRow(), 4);
    cell(2, 0);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_EQ(rows().rowCount(), 5);
}

TEST_F(UiTableView, ScrollRangeFollowsTheDocumentAsItGrowsAndShrinks)
{
    start();
    openRows(200);
    QScrollBar *bar = table()->verticalScrollBar();
    const int rowHeight = table()->rowHeight(0);
    const int fit = table()->viewport()->height() / rowHeight;
    EXPECT_EQ(bar->maximum(), 200 - fit);

    // Far more rows than the header's slots held: the last one is reached
    // and shown whole at the bottom.
    cell(199, 1);
    for (int i = 0; i < 400; ++i)
        window->ToolButton8Click(); // Ctrl+Insert: appends an empty row
    settle();
    EXPECT_EQ(rows().rowCount(), 600);
    EXPECT_EQ(bar->maximum(), 600 - fit);
    press(Qt::Key_Down, Qt::ControlModifier);
    settle();
    EXPECT_EQ(table()->currentRow(), 599);
    QRect last = table()->visualRect(model()->index(599, 1));
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), table()->viewport()->height());
    EXPECT_EQ(bar->value(), bar->maximum());

    // Rows go again; the range ends at the new last row.
    for (int i = 0; i < 550; ++i)
        window->ToolButton10Click(); // Ctrl+Delete on the last row
    settle();
    EXPECT_EQ(rows().rowCount(), 50);
    EXPECT_EQ(bar->maximum(), 50 - fit);
    EXPECT_EQ(table()->currentRow(), 49);
    last = table()->visualRect(model()->index(49, 1));
    EXPECT_LE(last.bottom(), table()->viewport()->height());
    EXPECT_EQ(shown(49, 0), "K49");
}

TEST_F(UiTableView, ScreenAfterEachRowCommandIsAFreshPaint)
{
    start();
    QApplication::setCursorFlashTime(0); // the caret shows steadily
    openRows(60);
    struct Step
    {
        const char *what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"Insert on row 3", [&] { cell(3, 0); press(Qt::Key_Insert); }},
        {"Esc drops it", [&] { press(Qt::Key_Escape); }},
        {"Ctrl+Delete on row 2", [&] { cell(2, 1); press(Qt::Key_Delete, Qt::ControlModifier); }},
        {"Ctrl+Insert", [&] { press(Qt::Key_Insert, Qt::ControlModifier); }},
        {"typing", [&] { type(QApplication::focusWidget(), "xy"); }},
        {"scrolled, Ctrl+Delete on a middle row", [&] {
             cell(30, 0);
             press(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"its undo brings the row back", [&] { press(Qt::Key_Z, Qt::ControlModifier); }},
        {"its redo takes it away again", [&] { press(Qt::Key_Y, Qt::ControlModifier); }},
        {"Insert at the top of the view", [&] {
             table()->verticalScrollBar()->setValue(10);
             settle();
             cell(10, 0);
             press(Qt::Key_Insert);
         }},
        {"scrolled to the end, Ctrl+Delete on the last row", [&] {
             cell(0, 0);
             press(Qt::Key_Down, Qt::ControlModifier);
             settle();
             press(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"scrolled to the end, Insert a few rows up", [&] {
             cell(rows().rowCount() - 4, 0);
             press(Qt::Key_Insert);
         }},
        {"scrolled to the end, Esc drops it", [&] { press(Qt::Key_Escape); }},
        {"scrolled to the end, Ctrl+Delete a few rows up", [&] {
             cell(rows().rowCount() - 3, 0);
             press(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"Down on the last row adds a row", [&] {
             const int last = rows().rowCount() - 1;
             append(last, 0, "N");
             press(Qt::Key_Down);
         }},
    };
    for (const Step &step : steps) {
        step.run();
        settle();
        EXPECT_EQ(onScreen(), freshPaint()) << step.what;

    }
    EXPECT_EQ(rows().rowCount(), 58);
    EXPECT_EQ(table()->currentRow(), 57);
}

TEST_F(UiTableView, ScreenReadersSeeTheDocumentsRowsAndCells)
{
    start();
    openRows(3);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(table());
    ASSERT_NE(view, nullptr);
    QAccessibleTableInterface *grid = view->tableInterface();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 3) << "the document's rows, not the header's slots";
    EXPECT_EQ(grid->columnCount(), 2);
    QAccessibleInterface *text = grid->cellAt(2, 1);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(QAccessible::Name), "t2");
    EXPECT_EQ(grid->cellAt(0, 0)->text(QAccessible::Name), "K0");
    EXPECT_TRUE(grid->cellAt(2, 1)->rect().isValid());
    EXPECT_EQ(grid->cellAt(3, 0), nullptr) << "no cell past the last row";

    window->ToolButton10Click(); // removes the current row 0
    settle();
    // Read afresh, as a screen reader told of the change reads the table
    // (the offscreen platform has no screen reader to tell).
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(view));
    view = QAccessible::queryAccessibleInterface(table());
    grid = view->tableInterface();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cellAt(0, 0)->text(QAccessible::Name), "K1");
}

} // namespace
