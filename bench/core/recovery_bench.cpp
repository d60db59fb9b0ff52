// Speed of the recovery journal against what the machine itself does: a
// keystroke's work on the user interface's thread with the journal and
// without it; a Replace All of 1,000,000 changed cells until its journal is
// on disk, against the Replace All alone and against writing as many bytes
// with write() and fsync() (dd conv=fsync); recovering a 1,000,000-row file
// with 100,000 journaled changes, against opening the file.

#include "document/documentcommands.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/lockedfile.h"
#include "recovery/recoveryjournal.h"
#include "recovery/sessionrecovery.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace quillet::document;
using namespace quillet::recovery;
namespace files = quillet::files;

constexpr int kRows = 1000000;
constexpr int kJournaledChanges = 100000;

// The files of the run, in a folder of the system's temporary folder (on
// this machine's disk), removed at exit.
struct RunFolder
{
    RunFolder() : path(fs::temp_directory_path() / ("quillet-recovery-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(path);
        if (!GXT2Rus::LoadFontMap(QUILLET_DATA_DIR))
            throw std::runtime_error("cannot load the shipped FONTS.dtf");
    }
    ~RunFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string &name) const { return (path / name).string(); }
    fs::path path;
};

const RunFolder &run()
{
    static const RunFolder folder;
    return folder;
}

// A file of kRows entries, texts of 20 to 100 letters and spaces, made once.
const std::string &bigFile()
{
    static const std::string path = [] {
        std::mt19937 rng(7);
        std::string bytes;
        bytes.reserve(size_t(kRows) * 80);
        char name[16];
        for (int i = 0; i < kRows; ++i) {
            std::snprintf(name, sizeof name, "ROW%07d ", i);
            bytes += name;
            for (int n = 20 + static_cast<int>(rng() % 81); n > 0; --n)
                bytes.push_back(rng() % 6 ? static_cast<char>('a' + rng() % 26) : ' ');
            bytes.back() = '.';
            bytes += "\r\n";
        }
        const std::string file = run().file("big.fxt");
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }();
    return path;
}

// The commands' side, for a recovery without a window: every question
// answered No, nothing shown.
class QuietSide : public CommandPrompts, public RecentFileList, public DocumentView
{
public:
    bool askYesNo(const std::string &) override { return false; }
    Answer askYesNoCancel(const std::string &) override { return Answer::No; }
    std::optional<std::string> openFileName() override { return std::nullopt; }
    std::optional<std::string> saveFileName(const std::string &) override { return std::nullopt; }
    void platformError(const std::string &message) override { throw std::runtime_error(message); }
    void notice(const std::string &) override {}
    void store(const std::string &, bool) override {}
    void showFileName(const std::string &) override {}
};

// The big file read as the document, named as Open names it.
struct OpenedFile
{
    OpenedFile()
    {
        document.read(bigFile());
        document.setCurrentFileName(bigFile());
    }
    OpenDocument document;
    RowEdits edits {document};
};

// A keystroke in a text of the middle row: the row edit, its undo step and
// what its observers do, on the thread that types (CPU time of that thread).
// Arg 1: with the journal, whose writer thread writes meanwhile.
void BM_Keystroke(benchmark::State &state)
{
    OpenedFile opened;
    std::unique_ptr<RecoveryJournal> journal;
    if (state.range(0))
        journal = std::make_unique<RecoveryJournal>(opened.document, run().file("keys"));
    const int row = kRows / 2;
    std::string text(opened.document.table().row(row).text);
    opened.edits.beginVisit();
    for (auto _ : state) {
        text.push_back('x');
        if (text.size() > 120)
            text.resize(40);
        opened.edits.setText(row, text);
    }
    state.SetLabel(state.range(0) ? "journal on" : "journal off");
    if (journal)
        state.counters["journaled"] = static_cast<double>(journal->changes());
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every text of the document with its first letter's case flipped: a
// Replace All that changes every cell, as one step.
size_t replaceAll(RowEdits &edits)
{
    return edits.changeCells(
        [](DocumentTable &table) {
            CellChanges changes;
            changes.reserve(static_cast<size_t>(table.rowCount()));
            std::string text;
            for (int row = 0; row < table.rowCount(); ++row) {
                text.assign(table.row(row).text);
                changes.add(row, 1, text);
                text[0] = static_cast<char>(text[0] ^ 0x20);
                table.setText(row, text);
            }
            return changes;
        },
        "Replace All");
}

// The journal's bytes of one Replace All of every text.
size_t journalBytesOfReplaceAll()
{
    static const size_t bytes = [] {
        OpenedFile opened;
        RecoveryJournal journal(opened.document, run().file("measure"));
        replaceAll(opened.edits);
        journal.writer().waitUntilWritten();
        const size_t size = static_cast<size_t>(fs::file_size(journal.path()));
        opened.document.setModified(0);
        opened.document.observers().tell([](DocumentObserver &o) { o.documentClosed(); });
        journal.writer().waitUntilWritten();
        return size;
    }();
    return bytes;
}

// A Replace All of 1,000,000 cells (real time): alone (arg 0), or until
// its journal, with every cell's new bytes, is written and flushed (arg 1).
void BM_ReplaceAll(benchmark::State &state)
{
    const size_t recordBytes = journalBytesOfReplaceAll();
    OpenedFile opened;
    std::unique_ptr<RecoveryJournal> journal;
    if (state.range(0))
        journal = std::make_unique<RecoveryJournal>(opened.document, run().file("replace"));
    replaceAll(opened.edits); // the journal starts, and each row has its own block
    if (journal)
        journal->writer().waitUntilWritten();
    for (auto _ : state) {
        benchmark::DoNotOptimize(replaceAll(opened.edits));
        if (journal)
            journal->writer().waitUntilWritten();
    }
    state.SetLabel(state.range(0) ? "journaled and flushed" : "alone");
    state.counters["journal_MB"] = static_cast<double>(recordBytes) / 1e6;
    if (journal) {
        opened.document.observers().tell([](DocumentObserver &o) { o.documentClosed(); });
        journal->writer().waitUntilWritten();
    }
}
BENCHMARK(BM_ReplaceAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: as many bytes as the Replace All's journal record written to
// the end of a file and flushed, as dd conv=fsync does.
void BM_WriteAndFlushJournalBytes(benchmark::State &state)
{
    const std::string bytes(journalBytesOfReplaceAll(), 'j');
    const std::string out = run().file("floor");
    for (auto _ : state) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 20));
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::fdatasync(fd);
        ::close(fd);
    }
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    fs::remove(out);
}
BENCHMARK(BM_WriteAndFlushJournalBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A journal of the big file left by a session that did not end: 100,000
// changes, keystrokes in texts and names of rows all over the file, with
// one change in five hundred a row inserted or removed.
const std::string &leftJournal()
{
    static const std::string path = [] {
        const std::string folder = run().file("left");
        OpenedFile opened;
        RecoveryJournal journal(opened.document, folder);
        std::mt19937 rng(11);
        for (int change = 0; change < kJournaledChanges; ++change) {
            const int row = static_cast<int>(rng() % static_cast<unsigned>(opened.document.table().rowCount()));
            opened.edits.beginVisit();
            switch (change % 500) {
            case 0:
                opened.edits.insertRow(row, "NEW" + std::to_string(change), "inserted");
                break;
            case 250:
                opened.edits.removeRow(row);
                break;
            case 100:
                opened.edits.setName(row, "NAMED" + std::to_string(change));
                break;
            default:
                opened.edits.setText(row, std::string(opened.document.table().row(row).text) + "x");
            }
        }
        journal.writer().waitUntilWritten();
        return journal.path(); // left on disk when the journal goes
    }();
    return path;
}

// Opening the big file: read into the document.
void BM_OpenFile(benchmark::State &state)
{
    for (auto _ : state) {
        auto document = std::make_unique<OpenDocument>();
        document->load(bigFile());
        benchmark::DoNotOptimize(document->table().rowCount());
        state.PauseTiming(); // the document's memory given back is no part of it
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Recovering that journal: the file read, the journal read and replayed,
// the rows taken by the document (the question before is answered).
void BM_RecoverJournal(benchmark::State &state)
{
    const std::string &journal = leftJournal();
    const auto size = fs::file_size(journal);
    for (auto _ : state) {
        state.PauseTiming();
        auto side = std::make_unique<QuietSide>();
        auto commands = std::make_unique<DocumentCommands>(*side, *side, *side);
        auto recovering = std::make_unique<RecoveryJournal>(commands->document(), run().file("recovering"));
        state.ResumeTiming();
        const RecoveryOutcome outcome = RecoverLeftJournal(journal, *commands, *recovering);
        if (!outcome.recovered || !outcome.notes.empty())
            state.SkipWithError("the journal did not recover whole");
        state.PauseTiming();
        recovering.reset(); // lets the journal go again
        commands.reset();
        state.ResumeTiming();
    }
    state.counters["journal_MB"] = static_cast<double>(size) / 1e6;
    state.counters["changes"] = kJournaledChanges;
}
BENCHMARK(BM_RecoverJournal)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
