// The translation memory and the checks at a million: suggestions for one
// row from a memory of 1,000,000 units, the memory's index built (on the
// build thread in the editor), a TMX of 1,000,000 units read against one
// bare pass of QXmlStreamReader over the same bytes, every row's checks
// computed with and without the kinds (the consistency check included), and
// a keystroke in a row that shares its source text with others, every
// check on.

#include "document/documenttable.h"
#include "encoding/gxt2rus.h"
#include "memory/memoryindex.h"
#include "memory/memoryunits.h"
#include "memory/suggestions.h"
#include "memory/tmxreader.h"
#include "memory/tmxwriter.h"
#include "translation/translationstates.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace quillet;
using namespace quillet::memory;

namespace {

constexpr int kUnits = 1000000;

// 4,000 words of 3 to 9 letters; sentences of 4 to 14 of them, the first
// words of the list far more often than the rest, as in real text.
const std::vector<std::string> &words()
{
    static const std::vector<std::string> list = [] {
        std::mt19937 rng(5);
        std::vector<std::string> w;
        for (int i = 0; i < 4000; ++i) {
            std::string s;
            const int n = 3 + static_cast<int>(rng() % 7);
            for (int k = 0; k < n; ++k)
                s.push_back(static_cast<char>('a' + rng() % 26));
            w.push_back(s);
        }
        return w;
    }();
    return list;
}

std::string sentence(std::mt19937 &rng)
{
    const std::vector<std::string> &w = words();
    std::string s;
    const int n = 4 + static_cast<int>(rng() % 11);
    for (int k = 0; k < n; ++k) {
        if (k)
            s.push_back(' ');
        const size_t pick = (rng() % 4 == 0) ? rng() % 50 : rng() % w.size();
        s += w[pick];
        if (rng() % 15 == 0)
            s += "~n~";
    }
    s += (rng() % 3 == 0) ? "!" : ".";
    return s;
}

struct Memory
{
    MemoryUnits units;
    MemoryIndex index;
    std::vector<std::string> queries;
};

Memory &memory()
{
    static Memory *m = [] {
        auto *made = new Memory;
        std::mt19937 rng(7);
        made->units.reserve(kUnits, kUnits * 100);
        for (int i = 0; i < kUnits; ++i) {
            const std::string s = sentence(rng);
            made->units.add(s, "Perevod " + s, 0, i);
        }
        made->index.build(made->units);
        // A unit with one word changed, one with a word added, one made of
        // common words only, one the memory has as it is.
        for (size_t i : {size_t(1234), size_t(500000), size_t(999000)}) {
            std::string q(made->units.source(i));
            q.replace(0, q.find(' '), "zzzz");
            made->queries.push_back(q);
        }
        made->queries.push_back(std::string(made->units.source(42)) + " again");
        made->queries.push_back(words()[0] + " " + words()[1] + " " + words()[2] + " " + words()[3] + ".");
        made->queries.push_back(std::string(made->units.source(777)));
        return made;
    }();
    return *m;
}

void BM_SuggestionsForOneRow(benchmark::State &state)
{
    Memory &m = memory();
    const std::string &query = m.queries[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        std::vector<Suggestion> found =
            Suggest(m.index, m.units, query, [&](size_t i) { return std::optional<std::string>(m.units.translation(i)); });
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(query.substr(0, 40));
}
BENCHMARK(BM_SuggestionsForOneRow)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_BuildIndex(benchmark::State &state)
{
    Memory &m = memory();
    for (auto _ : state) {
        MemoryIndex index;
        index.build(m.units);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(2);

const std::string &tmxBytes()
{
    static const std::string bytes = [] {
        Memory &m = memory();
        std::vector<TmxUnit> units;
        units.reserve(kUnits);
        for (size_t i = 0; i < m.units.size(); ++i)
            units.push_back({std::to_string(i), std::string(m.units.source(i)), std::string(m.units.translation(i))});
        return WriteTmx(units, kSourceLanguage, kTargetLanguage);
    }();
    return bytes;
}

void BM_ReadTmx(benchmark::State &state)
{
    const std::string &bytes = tmxBytes();
    for (auto _ : state) {
        TmxReading read = ReadTmxBytes(bytes, "bench.tmx", kSourceLanguage, kTargetLanguage, 0);
        if (read.units.size() != static_cast<size_t>(kUnits))
            throw std::runtime_error("the TMX lost units");
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadTmx)->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor: one pass of the stream reader over the same bytes, nothing
// done with what it reads.
void BM_ReadTmxFloorBareXmlReader(benchmark::State &state)
{
    const QByteArray bytes = QByteArray::fromStdString(tmxBytes());
    for (auto _ : state) {
        QXmlStreamReader xml(bytes);
        size_t tokens = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            ++tokens;
        }
        if (xml.hasError())
            throw std::runtime_error("the TMX is not well-formed");
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadTmxFloorBareXmlReader)->Unit(benchmark::kMillisecond)->Iterations(2);

// A source of a million rows where one text in ten is shared by ten rows,
// and its translation, a few of the shared ones translated otherwise.
struct Checked
{
    document::DocumentTable document;
    translation::TranslationStates states;
};

Checked &checked()
{
    static Checked *c = [] {
        if (!GXT2Rus::LoadFontMap(QUILLET_DATA_DIR))
            throw std::runtime_error("cannot load the shipped FONTS.dtf");
        auto *made = new Checked;
        std::mt19937 rng(9);
        document::DocumentTable source;
        source.reserve(kUnits);
        made->document.reserve(kUnits);
        std::string shared;
        for (int i = 0; i < kUnits; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "T%06d", i);
            if (i % 100 == 0)
                shared = sentence(rng);
            const std::string text = (i % 10 == 0) ? shared : sentence(rng);
            source.appendRow(name, text);
            std::string t = "Perevod " + text;
            if (i % 1000 == 10)
                t += " inache";
            made->document.appendRow(name, t);
        }
        made->states.setSource(std::move(source), "bench.fxt", made->document);
        return made;
    }();
    return *c;
}

void BM_ChecksOfEveryRow(benchmark::State &state)
{
    Checked &c = checked();
    translation::CheckSettings settings;
    if (!state.range(0))
        settings.enabled = 0;
    for (auto _ : state) {
        c.states.setCheckSettings(settings, c.document);
        benchmark::DoNotOptimize(c.states.counts());
    }
    state.SetLabel(state.range(0) ? "every kind on" : "every kind off");
    c.states.setCheckSettings({}, c.document);
}
BENCHMARK(BM_ChecksOfEveryRow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// A keystroke in a row of a shared source text: its group's consistency
// comes and goes with it.
void BM_KeystrokeEveryCheckOn(benchmark::State &state)
{
    Checked &c = checked();
    const int row = 500000; // one of ten rows of one text
    const std::string before(c.document.row(row).text);
    const std::string edited = before + "x";
    int i = 0;
    for (auto _ : state) {
        c.document.setText(row, (i++ & 1) ? before : edited);
        c.states.rowChanged(c.document, row);
        benchmark::DoNotOptimize(c.states.counts());
    }
    c.document.setText(row, before);
    c.states.rowChanged(c.document, row);
}
BENCHMARK(BM_KeystrokeEveryCheckOn)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
