// Find and replace in the window on a document of a million rows, timed as
// the user waits: a character typed in the find bar (the whole document
// searched, "N of M" updated, the table moved to the match and repainted),
// Replace All with the table repainted, and its undo.

#include "bench/ui/benchwindow.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/editcommands.h"
#include "ui/findbar.h"
#include "ui/mainu.h"
#include "ui/sourcecolumn.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace quillet::ui;

namespace {

constexpr int kEntries = 1000000;

// A game text of Latin words and Cyrillic ones in game codes, 10 to 120
// bytes long.
std::string gameText(std::mt19937 &rng)
{
    static const char *const words[] = {"Go", "to", "the", "car", "CJ", "mission", "money", "$100",
                                        "~n~", "~r~", "\xCC\xE0\xF8\xE8\xED\xE0", "\xD0\xE0\xE1\xEE\xF2\xE0",
                                        "\xE4\xEE\xEC", "\xE4\xE5\xED\xFC\xE3\xE8"};
    const size_t length = 10 + rng() % 111;
    std::string text;
    while (text.size() < length) {
        text += words[rng() % (sizeof words / sizeof *words)];
        text.push_back(' ');
    }
    text.resize(length);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return GXT2Rus::DisplayToGame(text);
}

struct Setup
{
    quillet::bench::BenchProgramFolder folder;
    quillet::bench::BenchPrompts prompts;
    std::unique_ptr<TMainF> window;
    ContentTable *table = nullptr; // the window's table, found by its name

    Setup()
    {
        std::mt19937 rng(11);
        std::string bytes;
        for (int i = 0; i < kEntries; ++i)
            bytes += "KEY_" + std::to_string(i) + " " + gameText(rng) + "\r\n";
        const std::string file = folder.path(QStringLiteral("big.fxt"));
        quillet::files::WriteFileSafely(file, bytes);
        prompts.path = QString::fromStdString(file);
        window = quillet::bench::ShowWindow(prompts);
        window->ToolButton3Click();
        table = quillet::bench::WindowTable(*window);
        table->setFocus();
        QApplication::processEvents();
    }

    FindBar *bar() const { return window->findChild<FindBar *>(QStringLiteral("FindBar")); }
    QLineEdit *field(const char *name) const { return bar()->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void repaint() const { table->viewport()->repaint(); }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void openBar(Setup &s, bool replace)
{
    s.table->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), replace ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
}

// One character typed into the find bar, repaint included. Arg 0: the first
// character (the whole document is searched); arg 1: the characters typed
// after it ("ission" of "mission", each searching what the last one found).
void BM_FindTypeCharacter(benchmark::State &state)
{
    Setup &s = setup();
    openBar(s, false);
    QLineEdit *find = s.field("findText");
    const QString word = QStringLiteral("mission");
    const bool first = state.range(0) == 0;
    int typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (first || typed == word.size()) {
            find->clear();
            QApplication::processEvents();
            typed = 0;
            if (!first) {
                QTest::keyClicks(find, word.left(1));
                typed = 1;
            }
        }
        state.ResumeTiming();
        QTest::keyClicks(find, word.mid(typed, 1));
        s.repaint();
        ++typed;
    }
    state.counters["rows"] = kEntries;
    state.SetLabel(s.bar()->statusText().toStdString());
}
BENCHMARK(BM_FindTypeCharacter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Replace All of a common word with the table repainted, and its undo.
void BM_ReplaceAllInWindow(benchmark::State &state)
{
    Setup &s = setup();
    openBar(s, true);
    QLineEdit *find = s.field("findText");
    find->setText(QStringLiteral("car"));
    s.field("replaceText")->setText(QStringLiteral("bus"));
    QApplication::processEvents();
    auto *all = s.bar()->findChild<QToolButton *>(QStringLiteral("replaceAll"));
    QAction *undo = s.window->findChild<QAction *>(QStringLiteral("Undo1"));
    const bool timeUndo = state.range(0) != 0;
    for (auto _ : state) {
        if (timeUndo)
            state.PauseTiming();
        all->click();
        s.repaint();
        if (timeUndo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        undo->trigger();
        QApplication::processEvents(); // the open bar searches the undone rows again
        s.repaint();
        if (timeUndo)
            state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(timeUndo ? "undo" : "replace all");
}
BENCHMARK(BM_ReplaceAllInWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The find bar's filter toggled on with "mission" in the field (every row
// holding it shown, the table reset to them and repainted), and off again.
void BM_FilterToggle(benchmark::State &state)
{
    Setup &s = setup();
    openBar(s, false);
    s.field("findText")->setText(QStringLiteral("mission"));
    QApplication::processEvents();
    auto *filter = s.bar()->findChild<QCheckBox *>(QStringLiteral("filterRows"));
    const bool timeOn = state.range(0) == 0;
    int shown = 0;
    for (auto _ : state) {
        if (!timeOn)
            state.PauseTiming();
        filter->setChecked(true);
        s.repaint();
        shown = s.table->model()->rowCount();
        if (timeOn)
            state.PauseTiming();
        else
            state.ResumeTiming();
        filter->setChecked(false);
        s.repaint();
        if (!timeOn)
            state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["shown"] = shown;
    state.SetLabel(timeOn ? "on" : "off");
}
BENCHMARK(BM_FilterToggle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// View > Cyrillic Look-alikes toggled, with the find bar open on "mission"
// and the document itself open as its source text: only how the texts show
// changes, so neither the search nor the rows' states are worked out again.
void BM_LookAlikesToggle(benchmark::State &state)
{
    Setup &s = setup();
    openBar(s, false);
    s.field("findText")->setText(QStringLiteral("mission"));
    QApplication::processEvents();
    s.window->sourceColumn()->openSource(s.prompts.path.toStdString());
    QApplication::processEvents();
    QAction *lookAlikes = s.window->findChild<QAction *>(QStringLiteral("CyrillicLookAlikes1"));
    for (auto _ : state) {
        lookAlikes->toggle();
        QApplication::processEvents();
        s.repaint();
    }
    s.window->sourceColumn()->closeSource();
    if (lookAlikes->isChecked())
        lookAlikes->toggle();
    QApplication::processEvents();
    state.SetLabel(s.bar()->statusText().toStdString());
}
BENCHMARK(BM_LookAlikesToggle)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir userState; // the journals of unsaved work go there, not to the user's
    qputenv("XDG_STATE_HOME", QFile::encodeName(userState.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setup().window.reset();
    return 0;
}
