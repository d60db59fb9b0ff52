// Speed and memory of the core: the two conversions, and loading and saving
// generated FXT files against merely reading and splitting the same file.

#include "files/bytebuffer.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The generated files live in a folder of their own, removed at exit.
struct BenchFolder
{
    BenchFolder() : path(fs::temp_directory_path() / ("quillet-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(path);
    }
    ~BenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

const fs::path &benchFolder()
{
    static const BenchFolder folder;
    return folder.path;
}

void loadShippedMap()
{
    static bool loaded = GXT2Rus::LoadFontMap(QUILLET_DATA_DIR);
    if (!loaded)
        throw std::runtime_error("cannot load the shipped FONTS.dtf");
}

// A game text of 10 to 120 bytes: Latin words, Cyrillic letters in their
// high game codes, and now and then a control token.
std::string gameText(std::mt19937 &rng)
{
    static const char *const latin[] = {"Go", "to", "the", "car", "CJ", "mission", "money", "$100"};
    static const char *const tokens[] = {"~n~", "~r~", "~w~", "~k~~PED_JUMPING~"};
    const size_t length = 10 + rng() % 111;
    std::string text;
    while (text.size() < length) {
        switch (rng() % 8) {
        case 0:
            text += latin[rng() % 8];
            break;
        case 1:
            text += tokens[rng() % 4];
            break;
        default: // a Cyrillic word: look-alike Latin letters and high codes
            for (int n = 2 + rng() % 7; n > 0; --n)
                text.push_back(rng() % 3 ? static_cast<char>(0x7F + rng() % 49) : "aeopcxyAEOPCXHBMKT"[rng() % 18]);
        }
        text.push_back(' ');
    }
    text.resize(length);
    if (text.back() == ' ')
        text.back() = '.';
    return text;
}

// Returns the path of a generated FXT file of count entries, made once.
const std::string &fxtFile(int count)
{
    static std::map<int, std::string> files;
    auto it = files.find(count);
    if (it != files.end())
        return it->second;
    std::mt19937 rng(static_cast<unsigned>(count));
    std::string bytes = "# generated\r\n\r\n";
    char name[32];
    for (int i = 1; i <= count; ++i) {
        std::snprintf(name, sizeof name, "KEY%06d ", i);
        bytes += name;
        bytes += gameText(rng);
        bytes += "\r\n";
    }
    const std::string path = (benchFolder() / ("gen" + std::to_string(count) + ".fxt")).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return files.emplace(count, path).first->second;
}

void setFileCounters(benchmark::State &state, const std::string &path)
{
    const double size = static_cast<double>(fs::file_size(path));
    state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
    state.counters["file_MB"] = size / 1e6;
}

void BM_GameToDisplay(benchmark::State &state)
{
    loadShippedMap();
    std::mt19937 rng(1);
    std::string text(16 << 20, '\0');
    for (char &c : text)
        c = static_cast<char>(0x20 + rng() % 0x90);
    for (auto _ : state) {
        GXT2Rus::GameToDisplayInPlace(text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_GameToDisplay)->Unit(benchmark::kMillisecond);

void BM_DisplayToGame(benchmark::State &state)
{
    loadShippedMap();
    std::mt19937 rng(2);
    std::string text(16 << 20, '\0');
    for (char &c : text)
        c = static_cast<char>(0x20 + rng() % 0xE0);
    for (auto _ : state) {
        GXT2Rus::DisplayToGameInPlace(text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_DisplayToGame)->Unit(benchmark::kMillisecond);

// Counting what the map cannot write, as the row edits do for each text
// they change: against DisplayToGame, which looks every byte up too.
// Arg 0: Latin and Cyrillic letters, digits and punctuation, as texts hold
// them; Arg 1: any byte from 0x20 up, where most blocks hold one the
// shipped map cannot write.
void BM_CountUnwritable(benchmark::State &state)
{
    loadShippedMap();
    std::mt19937 rng(3);
    const std::string letters = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,!?~-"
                                "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
                                "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF \xC0\xD0";
    std::string text(16 << 20, '\0');
    for (char &c : text)
        c = state.range(0) ? static_cast<char>(0x20 + rng() % 0xE0) : letters[rng() % letters.size()];
    for (auto _ : state)
        benchmark::DoNotOptimize(GXT2Rus::CountUnwritable(text));
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_CountUnwritable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The string-returning form as a reader of one short text uses it.
void BM_GameToDisplayShortTexts(benchmark::State &state)
{
    loadShippedMap();
    std::mt19937 rng(3);
    std::vector<std::string> texts;
    size_t bytes = 0;
    for (int i = 0; i < 10000; ++i) {
        texts.push_back(gameText(rng));
        bytes += texts.back().size();
    }
    for (auto _ : state)
        for (const std::string &t : texts)
            benchmark::DoNotOptimize(GXT2Rus::GameToDisplay(t));
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_GameToDisplayShortTexts)->Unit(benchmark::kMicrosecond);

// The baseline: read the whole file and split it into a list of lines.
void BM_ReadAndSplit(benchmark::State &state)
{
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string bytes = quillet::files::ReadFileOrThrow(path);
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = start;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
                ++end;
            lines.emplace_back(bytes, start, end - start);
            start = end + 1;
            if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
                ++start;
        }
        benchmark::DoNotOptimize(lines.data());
    }
    setFileCounters(state, path);
}
BENCHMARK(BM_ReadAndSplit)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reads the file at path into buffer (size bytes) with read() and finds
// every line end with memchr, nothing else. Returns the number of lines.
size_t readAndCountLines(const std::string &path, char *buffer, size_t size)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer + done, size - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    size_t lines = 0;
    for (const char *p = buffer, *end = p + done; p < end; ++lines) {
        const void *lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
        p = lf ? static_cast<const char *>(lf) + 1 : end;
    }
    return lines;
}

// The hardware's baseline: the whole file read into one buffer and its line
// ends found.
void BM_ReadAndMemchr(benchmark::State &state)
{
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    const size_t size = static_cast<size_t>(fs::file_size(path));
    for (auto _ : state) {
        auto buffer = std::make_unique_for_overwrite<char[]>(size);
        benchmark::DoNotOptimize(readAndCountLines(path, buffer.get(), size));
    }
    setFileCounters(state, path);
}
BENCHMARK(BM_ReadAndMemchr)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond);

// The same into a new block each time, mapped as the editor maps a file's
// bytes: what first touching fresh memory adds on this machine.
void BM_ReadAndMemchrFresh(benchmark::State &state)
{
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    const size_t size = static_cast<size_t>(fs::file_size(path));
    for (auto _ : state) {
        quillet::files::ByteBuffer buffer(size);
        benchmark::DoNotOptimize(readAndCountLines(path, buffer.data(), size));
    }
    setFileCounters(state, path);
}
BENCHMARK(BM_ReadAndMemchrFresh)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond);

void BM_LoadFxtFile(benchmark::State &state)
{
    loadShippedMap();
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        quillet::document::DocumentTable table;
        quillet::document::LoadFxtFile(path, table);
        benchmark::DoNotOptimize(table.rowCount());
    }
    setFileCounters(state, path);
}
BENCHMARK(BM_LoadFxtFile)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond);

void BM_SaveFxtFile(benchmark::State &state)
{
    loadShippedMap();
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    quillet::document::DocumentTable table;
    quillet::document::LoadFxtFile(path, table);
    const std::string out = (benchFolder() / "saved.fxt").string();
    for (auto _ : state)
        quillet::document::SaveFxtFile(out, table);
    setFileCounters(state, path);
}
BENCHMARK(BM_SaveFxtFile)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The hardware's baseline for a save: the same bytes written to a file and
// flushed to disk, as dd conv=fsync does.
void BM_WriteAndFlush(benchmark::State &state)
{
    loadShippedMap();
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    quillet::document::DocumentTable table;
    quillet::document::LoadFxtFile(path, table);
    const std::string bytes = quillet::document::FxtFileBytes(table);
    const std::string out = (benchFolder() / "flushed.fxt").string();
    for (auto _ : state) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 20));
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    setFileCounters(state, path);
}
BENCHMARK(BM_WriteAndFlush)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Rows added one at a time to a read document (Add Row, an undone removal
// of many rows redone), 10,000 per iteration: the time per row must not
// grow with the rows already there.
void BM_AppendRowsOneByOne(benchmark::State &state)
{
    loadShippedMap();
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    quillet::document::DocumentTable table;
    quillet::document::LoadFxtFile(path, table);
    constexpr int kAdded = 10000;
    int next = 0;
    char name[32];
    for (auto _ : state) {
        for (int i = 0; i < kAdded; ++i) {
            std::snprintf(name, sizeof name, "NEW%07d", next++);
            table.appendRow(name, "text");
        }
    }
    state.SetItemsProcessed(state.iterations() * kAdded);
}
BENCHMARK(BM_AppendRowsOneByOne)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Resident bytes of the process: heap, mapped blocks and all.
double residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Forming the file's bytes alone, without the disk: what a save costs
// beyond the write and the flush that keep the previous file safe.
void BM_FxtFileBytes(benchmark::State &state)
{
    loadShippedMap();
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    quillet::document::DocumentTable table;
    quillet::document::LoadFxtFile(path, table);
    for (auto _ : state)
        benchmark::DoNotOptimize(quillet::document::FxtFileBytes(table));
    setFileCounters(state, path);
}
BENCHMARK(BM_FxtFileBytes)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Resident memory that a loaded document holds, per byte of its file: the
// file's bytes (kept, the rows point into them), the rows and the index.
void BM_LoadedDocumentMemory(benchmark::State &state)
{
    loadShippedMap();
    const std::string &path = fxtFile(static_cast<int>(state.range(0)));
    const double fileSize = static_cast<double>(fs::file_size(path));
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double before = residentBytes();
        state.ResumeTiming();
        auto *table = new quillet::document::DocumentTable;
        quillet::document::LoadFxtFile(path, *table);
        state.PauseTiming();
        held = residentBytes() - before;
        delete table;
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = held / 1e6;
    state.counters["resident_per_file_byte"] = held / fileSize;
    state.counters["file_MB"] = fileSize / 1e6;
}
BENCHMARK(BM_LoadedDocumentMemory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
