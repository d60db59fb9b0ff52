// Opening a file of 100,000 or 1,000,000 entries in the window (read,
// model filled, first paint offscreen) against LoadFxtFile alone, and the
// row commands and typing in a document of that size. Each timed command
// includes what the event loop then runs for it: the repaint and the
// deletion of closed cell editors.

#include "bench/ui/benchwindow.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/mainu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace quillet::document;
using namespace quillet::ui;
using quillet::bench::Settle;
using quillet::bench::WindowTable;

namespace {

struct Setup
{
    quillet::bench::BenchProgramFolder folder;
    quillet::bench::BenchPrompts prompts;
    std::map<int, std::string> files;

    // Returns the file of entries entries, made once, and answers the open
    // dialog with it.
    const std::string &file(int entries)
    {
        std::string &path = files[entries];
        if (path.empty()) {
            std::string bytes;
            for (int i = 0; i < entries; ++i)
                bytes += "KEY_" + std::to_string(i) + " Some text of the game ~n~ number " + std::to_string(i) + "\r\n";
            path = folder.path(QStringLiteral("big%1.fxt").arg(entries));
            quillet::files::WriteFileSafely(path, bytes);
        }
        prompts.path = QString::fromStdString(path);
        return path;
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// Makes the middle row of the document current, shown in the middle of the
// view: a row command there moves half the rows on screen.
void goToMiddle(TMainF &window, int entries, int column)
{
    WindowTable(window)->goToCell(entries / 2, column);
    WindowTable(window)->scrollTo(window.contentModel()->index(entries / 2, column), QAbstractItemView::PositionAtCenter);
}

std::unique_ptr<TMainF> openWindow(int entries)
{
    setup().file(entries);
    auto window = quillet::bench::ShowWindow(setup().prompts);
    window->ToolButton3Click();
    WindowTable(*window)->setFocus();
    Settle();
    return window;
}

void BM_LoadFxtFileAlone(benchmark::State &state)
{
    const std::string &file = setup().file(static_cast<int>(state.range(0)));
    quillet::document::DocumentTable table;
    for (auto _ : state) {
        quillet::document::LoadFxtFile(file, table);
        benchmark::DoNotOptimize(table.rowCount());
    }
}
BENCHMARK(BM_LoadFxtFileAlone)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_OpenInWindow(benchmark::State &state)
{
    setup().file(static_cast<int>(state.range(0)));
    auto window = quillet::bench::ShowWindow(setup().prompts);
    for (auto _ : state) {
        window->ToolButton3Click();
        Settle(); // the first paint of the filled table
    }
    state.counters["rows"] = window->contentModel()->documentRowCount();
}
BENCHMARK(BM_OpenInWindow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AddRow(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    auto window = openWindow(entries);
    goToMiddle(*window, entries, 1);
    for (auto _ : state) {
        window->ToolButton8Click();
        Settle();
    }
}
BENCHMARK(BM_AddRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_DeleteRow(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    auto window = openWindow(entries);
    for (auto _ : state) {
        state.PauseTiming();
        window->ToolButton8Click(); // keeps the document at its size
        WindowTable(*window)->goToCell(window->contentModel()->rowCount() - 1, 1);
        Settle();
        state.ResumeTiming();
        window->ToolButton10Click();
        Settle();
    }
}
BENCHMARK(BM_DeleteRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_DeleteMiddleRow(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    auto window = openWindow(entries);
    goToMiddle(*window, entries, 1);
    for (auto _ : state) {
        state.PauseTiming();
        window->ToolButton8Click(); // keeps the document at its size
        Settle();
        state.ResumeTiming();
        window->ToolButton10Click();
        Settle();
    }
}
BENCHMARK(BM_DeleteMiddleRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_InsertKeyMiddleRow(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    auto window = openWindow(entries);
    for (auto _ : state) {
        state.PauseTiming();
        goToMiddle(*window, entries, 0);
        Settle();
        QLineEdit *editor = WindowTable(*window)->cellEditor();
        state.ResumeTiming();
        QTest::keyClick(editor, Qt::Key_Insert);
        Settle();
        state.PauseTiming();
        QTest::keyClick(WindowTable(*window)->cellEditor(), Qt::Key_Escape); // drops the empty row
        Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertKeyMiddleRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_EscapeDropsMiddleRow(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    auto window = openWindow(entries);
    for (auto _ : state) {
        state.PauseTiming();
        goToMiddle(*window, entries, 0);
        Settle();
        QTest::keyClick(WindowTable(*window)->cellEditor(), Qt::Key_Insert); // an empty row to drop
        Settle();
        QLineEdit *editor = WindowTable(*window)->cellEditor();
        state.ResumeTiming();
        QTest::keyClick(editor, Qt::Key_Escape);
        Settle();
    }
}
BENCHMARK(BM_EscapeDropsMiddleRow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_TypeCharacter(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    auto window = openWindow(entries);
    goToMiddle(*window, entries, 0);
    QLineEdit *editor = WindowTable(*window)->cellEditor();
    editor->end(false);
    // A name character, and its removal: each keystroke stores the name
    // through the case-blind uniqueness check.
    quillet::bench::TypeAndTakeBack(state, editor);
}
BENCHMARK(BM_TypeCharacter)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet (Rus)"));
    QTemporaryDir userSettings; // the user's own settings and journals stay untouched
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
    qputenv("XDG_STATE_HOME", QFile::encodeName(userSettings.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
