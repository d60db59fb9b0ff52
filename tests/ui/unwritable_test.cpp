// Characters the font map cannot write, through the real window: marked in
// the text cell, counted in the status bar, asked about before a Save
// writes them as spaces; and a map that loses codes named at start-up.

#include "tests/support/mainwindowfixture.h"
#include "tests/support/nativeseparators.h"

#include <QLabel>
#include <QStatusBar>

#include <functional>

using namespace quillet::ui;

using UiUnwritable = MainWindowFixture;

namespace {

int problemRedPixels(ContentTable *table, int row)
{
    const QRect rect = table->visualRect(table->model()->index(row, ContentModel::TextColumn));
    const QImage image = table->viewport()->grab(rect).toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

} // namespace

TEST_F(UiUnwritable, MarkedCountedAndAskedAboutBeforeTheSave)
{
    start();
    openFile("texts.fxt", "K1 Go\r\nK2 ok\r\n");
    auto *count = control<QLabel>("UnwritableCount");
    EXPECT_FALSE(count->isVisible());
    EXPECT_EQ(problemRedPixels(table(), 0), 0);

    // "«" and "»" are neither in the shipped map nor among its fallbacks.
    append(0, ContentModel::TextColumn, QString::fromUtf8(" «now»"));
    append(1, ContentModel::TextColumn, QString::fromUtf8("…"));
    cell(0, ContentModel::NameColumn); // the cell editor away from the texts
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), "3 characters in 2 rows will be saved as spaces");
    EXPECT_GT(problemRedPixels(table(), 0), 10);

    const QRect text = table()->visualRect(model()->index(0, ContentModel::TextColumn));
    const int guillemet = QFontMetrics(table()->font()).horizontalAdvance(QStringLiteral("Go "));
    QTest::mouseMove(table()->viewport(), QPoint(text.left() + guillemet + 6, text.center().y()));
    EXPECT_EQ(table()->toolTip(), QString::fromUtf8("The font map cannot write \"«\": a Save writes a space for it"));

    // No saves nothing; Yes writes the spaces.
    prompts.yesNo = {false};
    press(Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    const QString question = QString::fromUtf8("3 characters in 2 rows, the first \"«\" (U+00AB) in K1, cannot be "
                                               "written with the font map and will be saved as spaces. Save anyway?");
    EXPECT_EQ(prompts.texts("ask"), QStringList{question});
    EXPECT_EQ(readFile("texts.fxt"), "K1 Go\r\nK2 ok\r\n");
    EXPECT_EQ(doc().Modified(), 1);

    // Undone, they are gone from the count and the Save asks nothing.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(count->text(), "2 characters in 1 row will be saved as spaces"); // the "…" of K2 undone
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(count->isVisible());
    press(Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(prompts.count("ask"), 1);
    EXPECT_EQ(doc().Modified(), 0);
}

// A map that cannot write back what it reads is named once at start-up;
// a Save without an edit then asks before it turns the texts into spaces.
TEST_F(UiUnwritable, AMapThatLosesCodesIsNamedAtStartUp)
{
    writeFile("FONTS.dtf", "no map line\r\n");
    writeFile("texts.fxt", "K1 Hello\r\n");
    start({path("texts.fxt")});
    EXPECT_EQ(WithNativeSeparators(prompts.texts("message")),
              WithNativeSeparators({"The font map \"" + path("FONTS.dtf")
                                    + "\" cannot write back 128 of the 144 game codes it reads: a text read "
                                      "with it and saved again gets spaces or other codes there"}));
    EXPECT_EQ(control<QLabel>("UnwritableCount")->text(), "5 characters in 1 row will be saved as spaces");

    press(Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(prompts.count("ask"), 1);
    EXPECT_EQ(readFile("texts.fxt"), "K1 Hello\r\n");
    EXPECT_EQ(prompts.count("message"), 1); // said once
}
