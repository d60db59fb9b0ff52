// Find, Replace All and its undo over a document of a million rows, as the
// find bar runs them: a search of the whole document per typed character
// (the count "N of M" and the next match), Replace All recorded as one undo
// step, and that step undone.

#include "document/documenthistory.h"
#include "search/documentsearch.h"
#include "document/rowedits.h"
#include "encoding/gxt2rus.h"

#include <QStringDecoder>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace quillet::document;
using namespace quillet::search;
using namespace quillet::text;

namespace {

using namespace quillet::document;

constexpr int kRows = 1000000;

// A display text of 10 to 120 bytes: Latin and Cyrillic words, tokens.
std::string displayText(std::mt19937 &rng)
{
    static const char *const words[] = {"Go", "to", "the", "car", "CJ", "mission", "money", "$100",
                                        "~n~", "~r~", "\xCC\xE0\xF8\xE8\xED\xE0",   // Машина
                                        "\xD0\xE0\xE1\xEE\xF2\xE0",                 // Работа
                                        "Pa\xE1o\xF2\xE0",                          // Paбoтa
                                        "\xE4\xEE\xEC", "\xE4\xE5\xED\xFC\xE3\xE8"}; // дом деньги
    const size_t length = 10 + rng() % 111;
    std::string text;
    while (text.size() < length) {
        text += words[rng() % (sizeof words / sizeof *words)];
        text.push_back(' ');
    }
    text.resize(length);
    return text;
}

OpenDocument &bigDocument()
{
    static OpenDocument *document = [] {
        if (!GXT2Rus::LoadFontMap(QUILLET_DATA_DIR))
            throw std::runtime_error("cannot load the shipped FONTS.dtf");
        auto *d = new OpenDocument;
        DocumentTable &t = d->table();
        t.reserve(kRows);
        std::mt19937 rng(7);
        for (int i = 0; i < kRows; ++i)
            t.appendRow("KEY" + std::to_string(i), displayText(rng));
        return d;
    }();
    return *document;
}

quillet::document::DocumentTable &bigTable()
{
    return bigDocument().table();
}

// One typed character: the whole document searched again, then the match
// at or after the current cell found, with its ordinal.
void BM_FindAsYouType(benchmark::State &state)
{
    static const char *const typed[] = {"\xD0", "\xD0\xE0", "\xD0\xE0\xE1\xEE", "\xD0\xE0\xE1\xEE\xF2\xE0"};
    quillet::document::DocumentTable &table = bigTable();
    SearchOptions options;
    options.regularExpression = state.range(1) != 0;
    QStringDecoder decode("windows-1251");
    const QString text = decode(QByteArray(typed[state.range(0)]));
    DocumentSearch search;
    for (auto _ : state) {
        search.run(table, TextMatcher(text, options));
        benchmark::DoNotOptimize(search.firstFrom(kRows / 2, 0, 0));
    }
    state.counters["matches"] = search.total();
    state.SetLabel(options.regularExpression ? "regex" : "plain");
}
BENCHMARK(BM_FindAsYouType)
    ->ArgsProduct({{0, 1, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Replace All of a common word, then its undo; the table is put back
// between runs, untimed.
void BM_ReplaceAllAndUndo(benchmark::State &state)
{
    RowEdits edits(bigDocument());
    DocumentHistory &history = bigDocument().history();
    const TextMatcher matcher(QStringLiteral("car"), {});
    const bool timeUndo = state.range(0) != 0;
    size_t changed = 0;
    for (auto _ : state) {
        if (timeUndo)
            state.PauseTiming();
        changed = edits.changeCells(
            [&](DocumentTable &t) { return ReplaceAll(t, matcher, QStringLiteral("bus"), false).changes; },
            "Replace All");
        if (timeUndo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        history.undo();
        if (timeUndo)
            state.PauseTiming();
        history.clear();
        state.ResumeTiming();
    }
    state.counters["changed_rows"] = static_cast<double>(changed);
    state.SetLabel(timeUndo ? "undo" : "replace all");
}
BENCHMARK(BM_ReplaceAllAndUndo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
