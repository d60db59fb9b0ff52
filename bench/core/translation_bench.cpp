// A translation of a million rows checked against a source of a million
// rows: reading the source file alone, the same read with every row's state
// computed, an edited text whose state and counts are brought up to date,
// and Next Problem when the only problem lies just behind the start.

#include "document/fxtfile.h"
#include "document/opendocument.h"
#include "document/rowedits.h"
#include "document/statefile.h"
#include "files/bytebuffer.h"
#include "files/textfile.h"
#include "translation/sourceupdate.h"
#include "translation/translationcheck.h"
#include "translation/translationstates.h"
#include "encoding/gxt2rus.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace quillet::document;
using namespace quillet::translation;

namespace {

using namespace quillet::document;

constexpr int kRows = 1000000;

std::string nameOf(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "T%06d", i);
    return name;
}

// A text of 20 to 100 bytes with a token or two now and then.
std::string text(std::mt19937 &rng, const char *word)
{
    static const char *const tokens[] = {"~n~", "~r~", "~s~", "~k~~PED_JUMPING~", "~1~"};
    std::string t;
    const size_t length = 20 + rng() % 81;
    while (t.size() < length) {
        t += word;
        t += (rng() % 6 == 0) ? tokens[rng() % 5] : " ";
    }
    return t;
}

struct Files
{
    std::string sourcePath;
    quillet::document::DocumentTable document;
};

Files &files()
{
    static Files *f = [] {
        if (!GXT2Rus::LoadFontMap(QUILLET_DATA_DIR))
            throw std::runtime_error("cannot load the shipped FONTS.dtf");
        auto *made = new Files;
        made->sourcePath = (std::filesystem::temp_directory_path() / "quillet_translation_bench.fxt").string();
        std::ofstream out(made->sourcePath, std::ios::binary);
        std::mt19937 rng(11);
        made->document.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            std::string source = text(rng, "Hello");
            out << nameOf(i) << ' ' << GXT2Rus::DisplayToGame(source) << "\r\n";
            // The translation keeps the tokens, in lower-case names; one row
            // in five is still the source's text.
            std::string translated = source;
            if (i % 5 != 0)
                for (size_t at = translated.find("Hello"); at != std::string::npos; at = translated.find("Hello", at))
                    translated.replace(at, 5, "Privet");
            std::string name = nameOf(i);
            name[0] = 't';
            made->document.appendRow(name, GXT2Rus::GameToDisplay(GXT2Rus::DisplayToGame(translated)));
        }
        return made;
    }();
    return *f;
}

void BM_ReadSourceOnly(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        quillet::document::DocumentTable source;
        quillet::document::LoadFxtFile(f.sourcePath, source);
        benchmark::DoNotOptimize(source.rowCount());
    }
}
BENCHMARK(BM_ReadSourceOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenSourceWithStates(benchmark::State &state)
{
    Files &f = files();
    for (auto _ : state) {
        TranslationStates states;
        states.openSource(f.sourcePath, f.document);
        benchmark::DoNotOptimize(states.counts());
    }
}
BENCHMARK(BM_OpenSourceWithStates)->Unit(benchmark::kMillisecond)->Iterations(3);

TranslationStates &openStates()
{
    static TranslationStates *states = [] {
        auto *s = new TranslationStates;
        s->openSource(files().sourcePath, files().document);
        return s;
    }();
    return *states;
}

void BM_StatesComputedAgain(benchmark::State &state)
{
    TranslationStates &states = openStates();
    for (auto _ : state) {
        states.recompute(files().document);
        benchmark::DoNotOptimize(states.counts());
    }
}
BENCHMARK(BM_StatesComputedAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditUpdatesRowAndCounts(benchmark::State &state)
{
    TranslationStates &states = openStates();
    quillet::document::DocumentTable &doc = files().document;
    const int row = kRows / 2;
    const std::string before(doc.row(row).text);
    // Typing a "~" and taking it back: a token problem comes and goes.
    const std::string edited = before + "~";
    int i = 0;
    for (auto _ : state) {
        doc.setText(row, (i++ & 1) ? before : edited);
        states.rowChanged(doc, row);
        benchmark::DoNotOptimize(states.counts());
    }
    doc.setText(row, before);
    states.rowChanged(doc, row);
}
BENCHMARK(BM_EditUpdatesRowAndCounts)->Unit(benchmark::kMicrosecond);

void BM_NextProblemAcrossTheWholeDocument(benchmark::State &state)
{
    TranslationStates &states = openStates();
    quillet::document::DocumentTable &doc = files().document;
    // One problem only, just before the start: the step wraps round.
    const int problem = kRows / 3;
    const std::string before(doc.row(problem).text);
    doc.setText(problem, before + "~q~");
    states.rowChanged(doc, problem);
    int found = -1;
    for (auto _ : state) {
        found = states.step(problem, kProblemFlags, true);
        benchmark::DoNotOptimize(found);
    }
    if (found != problem)
        state.SkipWithError("the step did not come round to the one problem");
    doc.setText(problem, before);
    states.rowChanged(doc, problem);
}
BENCHMARK(BM_NextProblemAcrossTheWholeDocument)->Unit(benchmark::kMillisecond);

// Add Missing Entries on a translation that holds every other row of the
// source: 500,000 entries placed each after its predecessor, one undo step
// (placing them, then every row's state again, as the window does).
void BM_AddMissingEntries(benchmark::State &state)
{
    OpenDocument document;
    RowEdits edits(document);
    const DocumentTable &full = files().document;
    document.table().reserve(kRows / 2);
    for (int i = 0; i < kRows; i += 2)
        document.table().appendRow(full.row(i).name, full.row(i).text);
    TranslationStates states;
    states.openSource(files().sourcePath, document.table());
    for (auto _ : state) {
        std::vector<int> at;
        std::vector<Row> rows;
        for (const TranslationStates::Placement &p : states.placeMissingRows()) {
            at.push_back(p.at);
            const RowView r = states.source().row(p.sourceRow);
            rows.push_back({std::string(r.name), std::string(r.text)});
        }
        edits.placeRows(std::move(at), std::move(rows), "Add Missing Entries");
        states.recompute(document.table());
        benchmark::DoNotOptimize(states.counts());
        state.PauseTiming();
        if (document.table().rowCount() != kRows || !states.placeMissingRows().empty())
            state.SkipWithError("not every missing entry was placed");
        edits.history().undo();
        states.recompute(document.table());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddMissingEntries)->Unit(benchmark::kMillisecond)->Iterations(3);

// A new version of the source: one text in fifty changed, one entry in a
// hundred gone and as many new ones.
const std::string &newSourcePath()
{
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "quillet_translation_bench_new.fxt").string();
        DocumentTable old;
        LoadFxtFile(files().sourcePath, old);
        std::ofstream out(p, std::ios::binary);
        for (int i = 0; i < old.rowCount(); ++i) {
            const RowView r = old.row(i);
            if (i % 100 == 7) {
                out << "N" << nameOf(i).substr(1) << " New entry " << i << "\r\n"; // gone, and a new one
                continue;
            }
            std::string text(r.text);
            if (i % 50 == 3)
                text += " again";
            out << r.name << ' ' << GXT2Rus::DisplayToGame(text) << "\r\n";
        }
        return p;
    }();
    return path;
}

// The floor of an update: reading the old and the new source files.
void BM_ReadBothSources(benchmark::State &state)
{
    const std::string &fresh = newSourcePath();
    for (auto _ : state) {
        DocumentTable old, next;
        LoadFxtFile(files().sourcePath, old);
        LoadFxtFile(fresh, next);
        benchmark::DoNotOptimize(old.rowCount() + next.rowCount());
    }
}
BENCHMARK(BM_ReadBothSources)->Unit(benchmark::kMillisecond)->Iterations(3);

// Update From New Source on 1,000,000 rows with the old source open, as
// the window does it: the new file read, the update planned and carried
// out as one undo step, every row's state again against the new source.
void BM_UpdateFromNewSource(benchmark::State &state)
{
    const std::string &fresh = newSourcePath();
    DocumentTable old;
    LoadFxtFile(files().sourcePath, old);
    for (auto _ : state) {
        state.PauseTiming();
        OpenDocument document;
        const DocumentTable &full = files().document;
        document.table().reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            document.table().appendRow(full.row(i).name, full.row(i).text);
        RowEdits edits(document);
        state.ResumeTiming();
        DocumentTable next;
        LoadFxtFile(fresh, next);
        const SourceUpdate update(document.table(), document.states(), &old, next);
        update.apply(edits, true);
        TranslationStates states;
        states.setRowStates(&document.states());
        states.openSource(fresh, document.table());
        benchmark::DoNotOptimize(states.counts());
        state.PauseTiming();
        if (update.changed().empty() || update.gone().empty() || update.added().empty())
            state.SkipWithError("the update found nothing to do");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpdateFromNewSource)->Unit(benchmark::kMillisecond)->Iterations(3);

// The state file of 1,000,000 rows, each with a mark and its source text
// (and a note in ten), against writing and reading its bytes bare.
struct StateFiles
{
    std::string fxtPath;
    RowStates states;
    std::string bytes;
};

StateFiles &stateFiles()
{
    static StateFiles *f = [] {
        auto *made = new StateFiles;
        made->fxtPath = (std::filesystem::temp_directory_path() / "quillet_states_bench.fxt").string();
        const DocumentTable &table = files().document;
        made->states.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            RowState s;
            s.marks = i % 3 == 0 ? NeedsReview : Reviewed;
            s.source = std::string(table.row(i).text);
            if (i % 10 == 0)
                s.note = "Check this one with the team";
            made->states.set(table.row(i).name, s);
        }
        made->bytes = StateFileBytes(made->states, table);
        return made;
    }();
    return *f;
}

void BM_StateFileSave(benchmark::State &state)
{
    StateFiles &f = stateFiles();
    for (auto _ : state)
        SaveStateFile(f.fxtPath, f.states, files().document);
    state.counters["MB"] = static_cast<double>(f.bytes.size()) / 1e6;
}
BENCHMARK(BM_StateFileSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StateBytesWriteBare(benchmark::State &state)
{
    StateFiles &f = stateFiles();
    for (auto _ : state)
        quillet::files::WriteFileSafely(StateFilePath(f.fxtPath), f.bytes);
}
BENCHMARK(BM_StateBytesWriteBare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StateFileLoad(benchmark::State &state)
{
    StateFiles &f = stateFiles();
    SaveStateFile(f.fxtPath, f.states, files().document);
    for (auto _ : state) {
        RowStates back;
        LoadStateFile(f.fxtPath, back);
        benchmark::DoNotOptimize(back.size());
    }
}
BENCHMARK(BM_StateFileLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StateBytesReadBare(benchmark::State &state)
{
    StateFiles &f = stateFiles();
    SaveStateFile(f.fxtPath, f.states, files().document);
    for (auto _ : state) {
        const quillet::files::ByteBuffer bytes = quillet::files::ReadFileBufferOrThrow(StateFilePath(f.fxtPath));
        benchmark::DoNotOptimize(bytes.view().size());
    }
}
BENCHMARK(BM_StateBytesReadBare)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
