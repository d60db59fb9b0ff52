// The table's repaint with tokens marked, against the same table of plain
// texts, at 1,000,000 rows; each iteration scrolls to another part of the
// document and paints the whole viewport, as a page step does. And the
// preview's work for one keystroke in a 1,000-character text: laid out
// again and painted; and a keystroke in that text's cell of a window at
// 1,000,000 rows, with what the event loop then repaints, preview shown or
// hidden.

#include "document/rowedits.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/hintmanager.h"
#include "ui/previewdock.h"
#include "ui/previewpane.h"
#include "ui/tokenmarkhints.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollBar>

#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace quillet::ui;

namespace {

constexpr int kRows = 1000000;

struct MarkedTable
{
    quillet::document::OpenDocument document;
    quillet::document::RowEdits edits{document};
    ContentModel model{edits};
    ContentTable table;
    HintManager hints;
    std::unique_ptr<TokenMarkHints> marks;

    explicit MarkedTable(bool tokens)
    {
        edits.replaceWith([&] {
            document.table().reserve(kRows);
            for (int i = 0; i < kRows; ++i) {
                const std::string n = std::to_string(i);
                // Windows-1251 Cyrillic around a colour, a key and a line break.
                document.table().appendRow("KEY_" + n, tokens
                    ? "~r~\xc2\xed\xe8\xec\xe0\xed\xe8\xe5!~s~ \xcd\xe0\xe6\xec\xe8\xf2\xe5 ~k~~PED_FIREWEAPON~~n~ " + n
                    : "\xc2\xed\xe8\xec\xe0\xed\xe8\xe5! \xcd\xe0\xe6\xec\xe8\xf2\xe5 PED_FIREWEAPON " + n);
            }
        });
        table.setContentModel(&model);
        marks = std::make_unique<TokenMarkHints>(&table, &hints);
        table.resize(900, 700);
        table.show();
        QApplication::processEvents();
    }
};

void BM_RepaintTable(benchmark::State &state)
{
    const bool tokens = state.range(0) != 0;
    MarkedTable t(tokens);
    QScrollBar *bar = t.table.verticalScrollBar();
    int row = 0;
    for (auto _ : state) {
        row = (row + 7919) % kRows; // a new page each time: nothing cached
        bar->setValue(row);
        QPixmap painted = t.table.viewport()->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.SetLabel(tokens ? "marked tokens" : "plain texts");
    state.counters["rows"] = t.model.documentRowCount();
}
BENCHMARK(BM_RepaintTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RepaintSamePage(benchmark::State &state)
{
    MarkedTable t(true);
    t.table.verticalScrollBar()->setValue(kRows / 2);
    for (auto _ : state) {
        QPixmap painted = t.table.viewport()->grab(); // layouts from the cache
        benchmark::DoNotOptimize(painted.cacheKey());
    }
}
BENCHMARK(BM_RepaintSamePage)->Unit(benchmark::kMillisecond);

// 1,000 characters: Cyrillic words between colours, keys and line breaks.
std::string thousandCharacterText()
{
    std::string text;
    while (text.size() < 1000)
        text += "~r~\xc2\xed\xe8\xec\xe0\xed\xe8\xe5!~s~ \xcd\xe0\xe6\xec\xe8\xf2\xe5 ~k~~PED_FIREWEAPON~ ~y~$~1~~n~";
    text.resize(1000);
    return text;
}

void BM_PreviewKeystroke(benchmark::State &state)
{
    std::string text = thousandCharacterText();
    PreviewPane pane;
    pane.resize(500, 300);
    pane.show();
    QApplication::processEvents();
    bool add = true;
    for (auto _ : state) {
        text.back() = add ? 'x' : 'y'; // the character just typed
        add = !add;
        pane.showText(text);
        QPixmap painted = pane.viewport()->grab();
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_PreviewKeystroke)->Unit(benchmark::kMicrosecond);

void BM_TypeWithPreview(benchmark::State &state)
{
    const std::string text = thousandCharacterText();
    quillet::document::OpenDocument document;
    quillet::document::RowEdits edits{document};
    ContentModel model(edits);
    edits.replaceWith([&] {
        document.table().reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            document.table().appendRow("KEY_" + std::to_string(i), i == kRows / 2 ? text : "~g~Some text ~n~ " + std::to_string(i));
    });
    QMainWindow window;
    auto *table = new ContentTable(&window);
    table->setContentModel(&model);
    window.setCentralWidget(table);
    HintManager hints;
    TokenMarkHints marks(table, &hints);
    auto *dock = new PreviewDock(table, &window);
    window.resize(900, 700);
    window.show();
    const bool preview = state.range(0) != 0;
    dock->setVisible(preview);
    table->setFocus();
    table->goToCell(kRows / 2, ContentModel::TextColumn);
    QApplication::processEvents();
    QLineEdit *editor = table->cellEditor();
    if (!editor) {
        state.SkipWithError("no cell editor");
        return;
    }
    editor->end(false);
    bool add = true;
    for (auto _ : state) {
        QTest::keyClick(editor, add ? Qt::Key_X : Qt::Key_Backspace);
        add = !add;
        QApplication::processEvents(); // the repaint of what changed
    }
    state.SetLabel(preview ? "preview shown" : "preview hidden");
    state.counters["chars"] = static_cast<double>(text.size());
    state.counters["rows"] = model.documentRowCount();
}
BENCHMARK(BM_TypeWithPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
