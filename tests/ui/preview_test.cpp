// The preview pane through the real window: View > Preview (F9), the
// current row laid out as the game shows it, updated as the user types, and
// its place kept between runs.

#include "text/tokenreader.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/previewdock.h"
#include "ui/previewpane.h"
#include "ui/tokenmarks.h"

#include <QListView>
#include <QMenu>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <set>

using namespace quillet::document;
using namespace quillet::ui;

using namespace quillet::ui;

using quillet::text::TextColour;
using UiPreview = MainWindowFixture;

namespace {

PreviewDock *previewDock(TMainF *window)
{
    return window->findChild<PreviewDock *>(QStringLiteral("PreviewDock"));
}

// One fragment of the preview: its characters and how they are drawn.
struct Shown
{
    QString text;
    QColor colour;
    bool wave = false;
    bool keyCap = false; // drawn on a background of its own
};

std::vector<Shown> fragments(PreviewPane *pane)
{
    std::vector<Shown> out;
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        if (block != pane->document()->begin())
            out.push_back({QStringLiteral("\n"), {}, false, false});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            out.push_back({it.fragment().text(), f.foreground().color(),
                           f.underlineStyle() == QTextCharFormat::WaveUnderline,
                           f.background().style() != Qt::NoBrush});
        }
    }
    return out;
}

} // namespace

TEST_F(UiPreview, HiddenAtFirstAndShownByViewPreviewOrF9)
{
    start();
    PreviewDock *dock = previewDock(window.get());
    ASSERT_NE(dock, nullptr);
    EXPECT_FALSE(dock->isVisible());

    const QList<QAction *> items = control<QMenu>("View1")->actions();
    ASSERT_FALSE(items.isEmpty());
    QAction *preview = items[0];
    EXPECT_EQ(preview->objectName(), "Preview1");
    EXPECT_EQ(preview->text(), "Preview");
    EXPECT_EQ(preview->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_TRUE(preview->isCheckable());

    preview->trigger();
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::BottomDockWidgetArea);
    EXPECT_GT(dock->geometry().top(), table()->geometry().bottom()); // under the table

    // F9 from inside the cell editor, as the user works.
    openFile("texts.fxt", "KEY1 Hello\r\n");
    QLineEdit *editor = cell(0, ContentModel::TextColumn);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_F9);
    EXPECT_FALSE(dock->isVisible());
    EXPECT_EQ(rows().row(0).text, "Hello"); // the key typed nothing
    QTest::keyClick(table()->cellEditor(), Qt::Key_F9);
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(doc().Modified(), 0);
}

TEST_F(UiPreview, LaysTheTextOutAsTheGameShowsIt)
{
    start();
    openFile("texts.fxt", "K1 ~g~Done~n~Get ~y~$~1~ ~k~~PED_FIREWEAPON~~s~ ~u~~a~~z~ ~q~ ~k~~PED_JUMP~\r\n");
    control<QMenu>("View1")->actions()[0]->trigger();
    cell(0, ContentModel::NameColumn);
    PreviewPane *pane = previewDock(window.get())->pane();

    const QColor green = GameTextColour(TextColour::Green);
    const QColor yellow = GameTextColour(TextColour::Yellow);
    const QColor standard = GameTextColour(TextColour::Standard);
    std::vector<Shown> shown = fragments(pane);
    QString all;
    for (const Shown &s : shown)
        all += s.text;
    EXPECT_EQ(all, QString::fromUtf8("Done\nGet $100  Fire  \u25B2Sample ~q~ ~k~~PED_JUMP~"));

    auto find = [&](const QString &text) -> const Shown * {
        for (const Shown &s : shown)
            if (s.text.contains(text))
                return &s;
        return nullptr;
    };
    ASSERT_NE(find("Done"), nullptr);
    EXPECT_EQ(find("Done")->colour, green);
    EXPECT_EQ(find("Get")->colour, green); // the colour goes on after the break
    EXPECT_EQ(find("$100")->colour, yellow);
    ASSERT_NE(find("Fire"), nullptr);
    EXPECT_TRUE(find("Fire")->keyCap);
    EXPECT_EQ(find("Fire")->colour, yellow);
    EXPECT_EQ(find("\u25B2")->colour, standard); // after ~s~
    ASSERT_NE(find("~q~"), nullptr);
    EXPECT_TRUE(find("~q~")->wave);
    EXPECT_FALSE(find("Done")->wave);
    // A dark background, light standard text.
    EXPECT_LT(pane->palette().color(QPalette::Base).lightness(), 60);
    EXPECT_GT(standard.lightness(), 150);
}

// The design's colours, each text colour its own.
TEST_F(UiPreview, EachColourTokenShowsItsOwnDesignColour)
{
    start();
    openFile("texts.fxt", "K1 ~r~R ~g~G ~b~B ~y~Y ~p~P ~w~W ~l~L ~h~H ~s~S\r\n");
    control<QMenu>("View1")->actions()[0]->trigger();
    cell(0, ContentModel::NameColumn);
    const struct { QString letter; QColor design; } colours[] = {
        {"R", QColor(0xB4, 0x19, 0x1D)}, {"G", QColor(0x2D, 0x9A, 0x3A)}, {"B", QColor(0x32, 0x5A, 0xC8)},
        {"Y", QColor(0xF0, 0xC8, 0x32)}, {"P", QColor(0xA8, 0x6E, 0xE0)}, {"W", QColor(0xFF, 0xFF, 0xFF)},
        {"L", QColor(0x10, 0x10, 0x10)}, {"H", QColor(0xFF, 0x96, 0x28)}, {"S", QColor(0xC8, 0xC8, 0xC8)},
    };
    const std::vector<Shown> shown = fragments(previewDock(window.get())->pane());
    std::set<QRgb> seen;
    for (const auto &c : colours) {
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const Shown &s) { return s.text.contains(c.letter); });
        ASSERT_NE(it, shown.end()) << c.letter.toStdString();
        EXPECT_EQ(it->colour, c.design) << c.letter.toStdString();
        seen.insert(it->colour.rgb());
    }
    EXPECT_EQ(seen.size(), std::size(colours));
}

TEST_F(UiPreview, FollowsTheCurrentRowAndEveryKeystroke)
{
    start();
    openFile("texts.fxt", "K1 ~r~One\r\nK2 Two\r\n");
    control<QMenu>("View1")->actions()[0]->trigger();
    PreviewPane *pane = previewDock(window.get())->pane();

    cell(0, ContentModel::TextColumn);
    EXPECT_EQ(pane->toPlainText(), "One");
    cell(1, ContentModel::NameColumn);
    EXPECT_EQ(pane->toPlainText(), "Two");

    QLineEdit *editor = cell(1, ContentModel::TextColumn);
    editor->end(false);
    type(editor, "!");
    EXPECT_EQ(pane->toPlainText(), "Two!");
    // In a row without a name "~" is typed, and each keystroke shows.
    window->ToolButton8Click();
    editor = cell(2, ContentModel::TextColumn);
    ASSERT_NE(editor, nullptr);
    type(editor, "~n");
    EXPECT_EQ(pane->toPlainText(), "~n"); // open: shown as typed
    type(editor, "~3");
    EXPECT_EQ(pane->toPlainText(), "\n3");
    // The token picker's append shows at once too.
    append(0, ContentModel::TextColumn, "~");
    QListView *tokens = control<QListView>("ListBox1");
    ASSERT_TRUE(tokens->isVisible());
    tokens->setCurrentIndex(tokens->model()->index(0, 0)); // ~1~
    QTest::keyClick(tokens, Qt::Key_Return);
    EXPECT_EQ(rows().row(0).text, "~r~One~1~");
    EXPECT_EQ(pane->toPlainText(), "One100");

    // New: nothing to show.
    press(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(pane->toPlainText(), "");
}

TEST_F(UiPreview, KeepsItsPlaceAndVisibilityBetweenRuns)
{
    start();
    PreviewDock *dock = previewDock(window.get());
    control<QMenu>("View1")->actions()[0]->trigger();
    window->addDockWidget(Qt::RightDockWidgetArea, dock); // the user drags it beside the table
    QApplication::processEvents();
    window->resizeDocks({dock}, {150}, Qt::Horizontal);
    QApplication::processEvents();
    const int width = dock->width();

    window.reset();
    start();
    dock = previewDock(window.get());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_EQ(window->dockWidgetArea(dock), Qt::RightDockWidgetArea);
    EXPECT_EQ(dock->width(), width);
    EXPECT_GT(dock->geometry().left(), table()->geometry().right());

    // Out of the window: floating again in the next run.
    dock->setFloating(true);
    QApplication::processEvents();
    window.reset();
    start();
    dock = previewDock(window.get());
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(dock->isFloating());

    // Closed with its own button: hidden in the next run.
    dock->close();
    window.reset();
    start();
    EXPECT_FALSE(previewDock(window.get())->isVisible());
    EXPECT_FALSE(control<QMenu>("View1")->actions()[0]->isChecked());
}

TEST_F(UiPreview, ShowsTheTextAsItsCellShowsIt)
{
    start();
    // The shipped map shows codes "P", "a", "o" as Latin letters and 0x7F as "Б".
    openFile("ru.fxt", "K ~g~Pa\x7Fo\r\n");
    control<QMenu>("View1")->actions()[0]->trigger();
    PreviewPane *pane = previewDock(window.get())->pane();
    cell(0, ContentModel::NameColumn);
    EXPECT_EQ(pane->toPlainText(), QString::fromUtf8("PaБo"));
    control<QAction>("CyrillicLookAlikes1")->trigger();
    EXPECT_EQ(pane->toPlainText(), QString::fromUtf8("РаБо"));
    control<QAction>("CyrillicLookAlikes1")->trigger();
    EXPECT_EQ(pane->toPlainText(), QString::fromUtf8("PaБo"));
}
