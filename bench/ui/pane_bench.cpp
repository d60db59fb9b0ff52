// A keystroke in the translation editor of a window at 1,000,000 rows, with
// a source text of 1,000,000 rows open and the preview shown: the row, the
// table's cell, the counts, the preview and the pane follow it, and the
// event loop repaints what changed. The same keystroke in the table's cell
// beside it; and the pane's Enter, which goes on to the next row.

#include "bench/ui/benchwindow.h"
#include "files/textfile.h"
#include "ui/contentmodel.h"
#include "ui/sourcecolumn.h"
#include "ui/tokentextedit.h"
#include "ui/translationeditor.h"
#include "ui/translationpane.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace quillet::ui;
using quillet::bench::Settle;
using quillet::bench::WindowTable;

namespace {

constexpr int kRows = 1000000;

struct PaneSetup
{
    quillet::bench::BenchProgramFolder folder;
    quillet::bench::BenchPrompts prompts;
    std::string document;
    std::string source;

    PaneSetup()
    {
        // A translation and its source, row for row, 40 to 80 characters
        // with a colour token and a line break.
        std::string translation, original;
        for (int i = 0; i < kRows; ++i) {
            const std::string n = std::to_string(i);
            translation += "KEY_" + n + " ~g~\xcd\xe0\xe9\xe4\xe8 ~y~\xec\xe0\xf8\xe8\xed\xf3~g~ \xe8 \xef\xf0\xe8\xe5\xe7\xe6\xe0\xe9 ~n~ " + n + "\r\n";
            original += "KEY_" + n + " ~g~Find the ~y~car~g~ and drive to the warehouse ~n~ " + n + "\r\n";
        }
        document = folder.path(QStringLiteral("ru.fxt"));
        source = folder.path(QStringLiteral("en.fxt"));
        quillet::files::WriteFileSafely(document, translation);
        quillet::files::WriteFileSafely(source, original);
        prompts.path = QString::fromStdString(document);
    }
};

PaneSetup &setup()
{
    static PaneSetup s;
    return s;
}

// The window with the document and its source open, the preview shown when
// preview, the translation editor shown and the middle row current.
std::unique_ptr<TMainF> paneWindow(bool preview)
{
    auto window = quillet::bench::ShowWindow(setup().prompts);
    window->ToolButton3Click();
    window->sourceColumn()->openSource(setup().source);
    window->resize(900, 800);
    if (preview)
        window->findChild<QAction *>(QStringLiteral("Preview1"))->setChecked(true);
    window->translationEditor()->TranslationEditor1->trigger();
    WindowTable(*window)->goToCell(kRows / 2, ContentModel::TextColumn);
    WindowTable(*window)->scrollTo(window->contentModel()->index(kRows / 2, 1), QAbstractItemView::PositionAtCenter);
    window->translationEditor()->pane()->focusEditor();
    window->translationEditor()->pane()->editor()->moveCursor(QTextCursor::End);
    Settle();
    return window;
}

void BM_PaneKeystroke(benchmark::State &state)
{
    const bool preview = state.range(0) != 0;
    auto window = paneWindow(preview);
    TokenTextEdit *editor = window->translationEditor()->pane()->editor();
    quillet::bench::TypeAndTakeBack(state, editor);
    state.SetLabel(preview ? "preview shown" : "preview hidden");
    state.counters["rows"] = window->contentModel()->documentRowCount();
}
BENCHMARK(BM_PaneKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same keystroke in the table's cell, the pane following it.
void BM_CellKeystrokeWithPane(benchmark::State &state)
{
    auto window = paneWindow(true);
    WindowTable(*window)->setFocus();
    Settle();
    QLineEdit *editor = WindowTable(*window)->cellEditor();
    if (!editor) {
        state.SkipWithError("no cell editor");
        return;
    }
    editor->end(false);
    quillet::bench::TypeAndTakeBack(state, editor);
}
BENCHMARK(BM_CellKeystrokeWithPane)->Unit(benchmark::kMicrosecond);

// "~" and "r" opening and narrowing the token list at the caret, and Enter
// putting "~r~" in; the three characters are taken out again untimed.
void BM_PaneTokenCompletion(benchmark::State &state)
{
    auto window = paneWindow(true);
    TokenTextEdit *editor = window->translationEditor()->pane()->editor();
    for (auto _ : state) {
        QTest::keyClick(editor, Qt::Key_AsciiTilde, Qt::NoModifier);
        Settle();
        QTest::keyClick(editor, Qt::Key_R);
        Settle();
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
        state.PauseTiming();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(editor, Qt::Key_Backspace);
        Settle();
        state.ResumeTiming();
    }
    state.SetLabel("three keys");
}
BENCHMARK(BM_PaneTokenCompletion)->Unit(benchmark::kMicrosecond);

// What the start-up pays for the translation editor while it was left
// hidden: its View item, its key and the one look into the user's settings,
// on a window of its own (the item joins that window's menu). The window's
// table, source column and token list are only kept until the pane is made.
void BM_HiddenTranslationEditorAtStart(benchmark::State &state)
{
    quillet::bench::BenchPrompts prompts;
    auto window = quillet::bench::ShowWindow(prompts);
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<QMainWindow>();
        QMenu *view = host->menuBar()->addMenu(QStringLiteral("View"));
        state.ResumeTiming();
        auto *editor = new TranslationEditor(host.get(), WindowTable(*window), window->sourceColumn(),
                                             window->tokenPicker(), nullptr, view);
        benchmark::DoNotOptimize(editor);
        state.PauseTiming();
        if (editor->pane())
            state.SkipWithError("the hidden pane was made");
        host.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HiddenTranslationEditorAtStart)->Unit(benchmark::kMicrosecond);

} // namespace
