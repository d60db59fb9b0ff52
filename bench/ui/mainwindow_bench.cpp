// Opening a 100,000-entry file in the window (read, model filled, first
// paint offscreen) against LoadFxtFile alone, and the per-keystroke work of
// the row commands and typing in a document of that size.

#include "contentmodel.h"
#include "contenttable.h"
#include "fxtfile.h"
#include "gxt2rus.h"
#include "mainu.h"
#include "textfile.h"
#include "userprompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEntries = 100000;

// Answers the open dialog with one path; every other prompt is silent.
class BenchPrompts : public UserPrompts
{
public:
    QString path;
    void platformError(QWidget *, const QString &) override {}
    void error(QWidget *, const QString &) override {}
    void message(QWidget *, const QString &) override {}
    bool askYesNo(QWidget *, const QString &) override { return false; }
    QString openFileName(QWidget *) override { return path; }
    QString saveFileName(QWidget *) override { return {}; }
    void openUrl(const QString &) override {}
};

struct Setup
{
    QTemporaryDir dir;
    std::string file;
    BenchPrompts prompts;

    Setup()
    {
        QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("FONTS.dtf"),
                    dir.filePath("FONTS.dtf"));
        quillet::SetProgramFolderForTesting(dir.path().toStdString());
        GXT2Rus::LoadFontMap(quillet::ProgramFolder());
        std::string bytes;
        for (int i = 0; i < kEntries; ++i)
            bytes += "KEY_" + std::to_string(i) + " Some text of the game ~n~ number " + std::to_string(i) + "\r\n";
        file = dir.filePath("big.fxt").toStdString();
        quillet::WriteFileSafely(file, bytes);
        prompts.path = QString::fromStdString(file);
        UserPrompts::setInstance(&prompts);
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// Runs what the event loop runs between two keystrokes (closed cell editors
// are deleted there), outside the timed part.
void betweenKeystrokes(benchmark::State &state)
{
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
}

std::unique_ptr<TMainF> openWindow()
{
    auto window = std::make_unique<TMainF>(QStringList{QStringLiteral("quillet")});
    window->show();
    QApplication::setActiveWindow(window.get());
    QTest::qWaitForWindowActive(window.get());
    window->ToolButton3Click();
    window->Content->setFocus();
    QApplication::processEvents();
    return window;
}

void BM_LoadFxtFileAlone(benchmark::State &state)
{
    Setup &s = setup();
    quillet::DocumentTable table;
    for (auto _ : state) {
        quillet::LoadFxtFile(s.file, table);
        benchmark::DoNotOptimize(table.rowCount());
    }
}
BENCHMARK(BM_LoadFxtFileAlone)->Unit(benchmark::kMillisecond);

void BM_OpenInWindow(benchmark::State &state)
{
    setup();
    auto window = std::make_unique<TMainF>(QStringList{QStringLiteral("quillet")});
    window->show();
    QApplication::setActiveWindow(window.get());
    QTest::qWaitForWindowActive(window.get());
    for (auto _ : state) {
        window->ToolButton3Click();
        QPixmap painted = window->grab(); // the first paint of the filled table
        benchmark::DoNotOptimize(painted.cacheKey());
    }
    state.counters["rows"] = window->contentModel()->documentRowCount();
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond);

void BM_AddRow(benchmark::State &state)
{
    setup();
    auto window = openWindow();
    window->Content->goToCell(kEntries / 2, 1);
    for (auto _ : state) {
        window->ToolButton8Click();
        betweenKeystrokes(state);
    }
}
BENCHMARK(BM_AddRow)->Unit(benchmark::kMicrosecond);

void BM_DeleteRow(benchmark::State &state)
{
    setup();
    auto window = openWindow();
    for (auto _ : state) {
        state.PauseTiming();
        window->ToolButton8Click(); // keeps the document at its size
        window->Content->goToCell(window->contentModel()->rowCount() - 1, 1);
        state.ResumeTiming();
        window->ToolButton10Click();
        betweenKeystrokes(state);
    }
}
BENCHMARK(BM_DeleteRow)->Unit(benchmark::kMicrosecond);

void BM_DeleteMiddleRow(benchmark::State &state)
{
    setup();
    auto window = openWindow();
    window->Content->goToCell(kEntries / 2, 1);
    for (auto _ : state) {
        state.PauseTiming();
        window->ToolButton8Click(); // keeps the document at its size
        state.ResumeTiming();
        window->ToolButton10Click();
        betweenKeystrokes(state);
    }
}
BENCHMARK(BM_DeleteMiddleRow)->Unit(benchmark::kMicrosecond);

void BM_InsertKeyMiddleRow(benchmark::State &state)
{
    setup();
    auto window = openWindow();
    for (auto _ : state) {
        state.PauseTiming();
        window->Content->goToCell(kEntries / 2, 0);
        QLineEdit *editor = window->Content->cellEditor();
        state.ResumeTiming();
        QTest::keyClick(editor, Qt::Key_Insert);
        state.PauseTiming();
        QTest::keyClick(window->Content->cellEditor(), Qt::Key_Escape); // drops the empty row
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertKeyMiddleRow)->Unit(benchmark::kMicrosecond);

void BM_TypeCharacter(benchmark::State &state)
{
    setup();
    auto window = openWindow();
    window->Content->goToCell(kEntries / 2, 0);
    QLineEdit *editor = window->Content->cellEditor();
    editor->end(false);
    bool add = true;
    for (auto _ : state) {
        // A name character, and its removal: each keystroke stores the name
        // through the case-blind uniqueness check.
        QTest::keyClick(editor, add ? Qt::Key_X : Qt::Key_Backspace);
        add = !add;
        betweenKeystrokes(state);
    }
}
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quillet (Rus)"));
    QTemporaryDir userSettings; // the user's own settings stay untouched
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    UserPrompts::setInstance(nullptr);
    return 0;
}
