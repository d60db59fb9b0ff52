// fxtconv on a 100,000-entry FXT file: decode, encode and check in-process,
// and the whole program from start to exit. Files per second is the
// iteration rate; bytes per second counts the input.

#include "encoding/gxt2rus.h"
#include "files/textfile.h"
#include "tools/fxtconv/fxtchecker.h"
#include "tools/fxtconv/fxtconverter.h"
#include "tools/fxtconv/pocatalog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

using namespace quillet::fxtconv;

namespace {

// Measures the converter at two levels over one generated text. The in-process benchmarks call
// loadMap first, then time a single library call on input prepared before the loop; encoding and
// import get theirs by running the opposite conversion on the same text. The program benchmarks
// hand their input to runProgram, which writes it to a temporary folder and starts fxtconv through
// the shell once per iteration. Both kinds end in count, which turns iterations and input size
// into rates.
constexpr int kEntries = 100000;

// Entries like a game's: a key, then about 60 characters of mapped game
// codes with a token now and then.
const std::string &benchmarkFxt()
{
    // Built on the first call and kept until exit, so later callers get the same string. The fixed
    // seed makes the text identical from run to run, which keeps results comparable.
    static const std::string fxt = [] {
        std::mt19937 random(7);
        std::string out = "# benchmark\r\n\r\n";
        for (int i = 0; i < kEntries; ++i) {
            out += "KEY_" + std::to_string(i) + " ";
            // 30 to 89 codes.
            int length = 30 + static_cast<int>(random() % 60);
            // Each code lies from 0x41 to 0xAE, as 0xAF is excluded. That leaves out the space and
            // line breaks, so a text can't split its own line, but includes 0x7E, a lone "~".
            for (int k = 0; k < length; ++k)
                out.push_back(static_cast<char>(0x41 + random() % (0xAF - 0x41)));
            // Entries 0, 7, 14 and so on: 14,286 of the 100,000.
            if (i % 7 == 0)
                out += "~n~";
            out += "z\r\n";
        }
        return out;
    }();
    return fxt;
}

void loadMap()
{
    GXT2Rus::LoadFontMapFromBytes(quillet::files::ReadFileOrThrow(QUILLET_DATA_DIR "/FONTS.dtf"));
}

// Call after the timing loop, with the input size of one iteration.
void count(benchmark::State &state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    // kIsRate divides by the elapsed time: 50 iterations in 2 seconds show as 25.
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_Decode(benchmark::State &state)
{
    loadMap();
    const std::string &fxt = benchmarkFxt();
    for (auto _ : state)
        benchmark::DoNotOptimize(quillet::fxtconv::DecodeFxt(fxt));
    count(state, fxt.size());
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State &state)
{
    loadMap();
    std::string text = quillet::fxtconv::DecodeFxt(benchmarkFxt()).text;
    for (auto _ : state)
        benchmark::DoNotOptimize(quillet::fxtconv::EncodeText(text));
    count(state, text.size());
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

void BM_Check(benchmark::State &state)
{
    loadMap();
    const std::string &fxt = benchmarkFxt();
    for (auto _ : state)
        benchmark::DoNotOptimize(quillet::fxtconv::CheckFxt(fxt));
    count(state, fxt.size());
}
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);

// A catalogue of the benchmark file with itself as the translation: every
// message translated.
std::string benchmarkPo()
{
    quillet::fxtconv::PoExportInput in;
    in.original = benchmarkFxt();
    in.originalName = "main.fxt";
    in.translation = benchmarkFxt();
    in.translationName = "ru.fxt";
    return quillet::fxtconv::ExportPo(in).bytes;
}

void BM_PoExport(benchmark::State &state)
{
    loadMap();
    quillet::fxtconv::PoExportInput in;
    in.original = benchmarkFxt();
    in.originalName = "main.fxt";
    in.translation = benchmarkFxt();
    in.translationName = "ru.fxt";
    for (auto _ : state)
        benchmark::DoNotOptimize(quillet::fxtconv::ExportPo(in));
    // Both the original and the translation are input, hence twice the size.
    count(state, 2 * benchmarkFxt().size());
}
BENCHMARK(BM_PoExport)->Unit(benchmark::kMillisecond);

void BM_PoImport(benchmark::State &state)
{
    loadMap();
    std::string po = benchmarkPo();
    quillet::fxtconv::PoImportInput in;
    in.po = po;
    in.poName = "texts.po";
    for (auto _ : state)
        benchmark::DoNotOptimize(quillet::fxtconv::ImportPo(in));
    count(state, po.size());
}
BENCHMARK(BM_PoImport)->Unit(benchmark::kMillisecond);

// The whole program: start, load the map, read, convert, write the file.
// In the arguments, "IN" stands for the input file.
void runProgram(benchmark::State &state, const std::string &command, const std::string &input,
                const std::string &inputName)
{
    std::string dir = "/tmp/fxtconv_bench_" + std::to_string(getpid());
    std::string in = dir + "/" + inputName;
    std::system(("mkdir -p " + dir).c_str());
    quillet::files::WriteFileSafely(in, input);
    std::string arguments = command;
    // The search restarts at the front after each replacement, so it ends only while the path
    // itself holds no "IN". The pid folder and the lower-case input names keep to that.
    for (size_t at; (at = arguments.find("IN")) != std::string::npos;)
        arguments.replace(at, 2, in);
    std::string line = std::string(FXTCONV_PATH) + " " + arguments + " -o " + dir + "/out";
    for (auto _ : state) {
        // A failed run leaves the loop but still reaches the folder's removal below.
        if (std::system(line.c_str()) != 0) {
            state.SkipWithError("fxtconv failed");
            break;
        }
    }
    std::system(("rm -rf " + dir).c_str());
    count(state, input.size());
}

void BM_ProgramDecode(benchmark::State &state)
{
    runProgram(state, "decode IN", benchmarkFxt(), "in.fxt");
}
// The work happens in a child process, whose CPU time this process's clock doesn't count, so wall
// time is used.
BENCHMARK(BM_ProgramDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgramEncode(benchmark::State &state)
{
    loadMap();
    // The map is loaded for this decoding, done before the timing starts.
    runProgram(state, "encode IN", quillet::fxtconv::DecodeFxt(benchmarkFxt()).text, "in.txt");
}
BENCHMARK(BM_ProgramEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgramPoExport(benchmark::State &state)
{
    runProgram(state, "po export IN --translation IN", benchmarkFxt(), "in.fxt");
}
BENCHMARK(BM_ProgramPoExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgramPoImport(benchmark::State &state)
{
    loadMap();
    runProgram(state, "po import IN", benchmarkPo(), "in.po");
}
BENCHMARK(BM_ProgramPoImport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
