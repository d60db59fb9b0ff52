// Faults of the disk under every write the program makes (an FXT save,
// "FONTS.dtf", "QUILLET.ini"): each must give its error report, leave the
// previous file byte for byte and the folder as it was, keep what the
// program holds in memory, and let the write succeed once the fault is gone.

#include "tests/reliability/faultfolder.h"

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "files/textfile.h"
#include "recent/recentlist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

using namespace quillet::files;

namespace {

using reliability::FaultFolder;

// Rows are named KEY0, KEY1 and so on, so no name repeats, and the same row count gives the same
// document each time. The bytes above 0x7F put letters outside ASCII into each text.
quillet::document::DocumentTable makeDocument(int rows)
{
    quillet::document::DocumentTable table;
    for (int i = 0; i < rows; ++i)
        table.appendRow("KEY" + std::to_string(i), "\xCF\xF0\xE8\xE2\xE5\xF2 text ~n~ " + std::to_string(i));
    return table;
}

// Fills a small file system to the last byte.
void fillDisk(const std::string &path)
{
    // An ASSERT in a helper returns from the helper alone, so the calling test goes on after a
    // failure here.
    std::FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string block(4096, 'x');
    // Each block is flushed at once, so a full disk shows up in this loop and not later in fclose.
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
    }
    // Room smaller than a block may remain, so the sizes halve from 512 down to 1, each repeated
    // until it no longer fits.
    for (size_t n = 512; n > 0; n /= 2)
        while (std::fwrite(block.data(), 1, n, f) == n && std::fflush(f) == 0) {
        }
    std::fclose(f);
}

// One way for a write to fail. The test calls inject before the write, compares the report with
// message, and calls clear, which must undo the fault so far that the same write then succeeds.
struct SaveFault
{
    const char *name;
    bool previousFile; // a file to be replaced is there before the save
    // Sets the fault up. Returns a reason to skip, or nothing.
    std::function<std::string(FaultFolder &, const std::string &target, size_t size)> inject;
    std::function<std::string(const std::string &target)> message;
    std::function<void(FaultFolder &, const std::string &target)> clear;
};

// GoogleTest finds this function by its argument's type and prints the fault's name in failure
// reports instead of the raw bytes of the struct.
void PrintTo(const SaveFault &fault, std::ostream *out)
{
    *out << fault.name;
}

std::string cannotCreate(const std::string &target, const std::string &reason)
{
    return "Cannot create file \"" + target + "\". " + reason;
}

// A full disk while the new file is written: the target is as it was.
std::string streamError(const std::string &target)
{
    return "Stream write error in file \"" + target + "\". No space left on device. The file is unchanged.";
}

// The fault occurs only when the file is longer than the share, so a new writer must produce more
// than 40 bytes to suit the table below.
std::function<std::string(FaultFolder &, const std::string &, size_t)> budget(long long share)
{
    // share: bytes allowed, or -k for "size minus k".
    return [share](FaultFolder &f, const std::string &, size_t size) {
        // A negative share is turned into a real count here because -1 in writable stands for no
        // limit, as clearBudget uses it. For a file of 1000 bytes, share -1 gives 999, so only the
        // last byte fails.
        f.disk.writable = share >= 0 ? share : static_cast<long long>(size) + share;
        return std::string();
    };
}

void clearBudget(FaultFolder &f, const std::string &) { f.disk.writable = -1; }

// Each entry is combined with each writer. The name becomes part of the test name, so it must be
// unique and hold only letters, digits or underscores.
const SaveFault kFaults[] = {
    {"FullDiskAtFirstByte", true, budget(0), streamError, clearBudget},
    {"FullDiskAfterOneByte", true, budget(1), streamError, clearBudget},
    {"FullDiskInHeader", true, budget(40), streamError, clearBudget},
    {"FullDiskHalfWay", true,
     [](FaultFolder &f, const std::string &, size_t size) {
         f.disk.writable = static_cast<long long>(size / 2);
         return std::string();
     },
     streamError, clearBudget},
    {"FullDiskAtLastByte", true, budget(-1), streamError, clearBudget},
    {"SmallFileSystemFull", true,
     [](FaultFolder &f, const std::string &target, size_t) {
         if (!f.mountSmallDisk(64))
             return std::string("a small file system cannot be mounted here");
         // This comes after the mount, so that the file lies on the small disk, and before the
         // filler, while there is still room. The test reads the target after inject, so this text
         // is what must survive. The temporary stream closes at the end of the statement, which
         // puts the bytes out before the disk is filled.
         std::ofstream(target, std::ios::binary) << "previous file on a small disk";
         fillDisk(f.file("filler"));
         return std::string();
     },
     streamError,
     [](FaultFolder &f, const std::string &) { std::remove(f.file("filler").c_str()); }},
    // No previous file: a writable file in a read-only folder is written in
    // place instead (see EncodingWriteFileSafely).
    {"ReadOnlyFolder", false,
     [](FaultFolder &f, const std::string &, size_t) {
         return f.makeReadOnly() ? std::string() : std::string("permissions do not bind root");
     },
     [](const std::string &t) { return cannotCreate(t, "Permission denied"); },
     [](FaultFolder &f, const std::string &) { f.makeWritable(); }},
    // A file no one may write is refused for root too.
    {"ReadOnlyFile", true,
     [](FaultFolder &, const std::string &target, size_t) {
         // The given permissions replace the old ones, so nobody keeps the right to write.
         std::filesystem::permissions(target, std::filesystem::perms::owner_read);
         return std::string();
     },
     [](const std::string &t) { return cannotCreate(t, "Permission denied"); },
     [](FaultFolder &, const std::string &target) {
         std::filesystem::permissions(target, std::filesystem::perms::owner_read
                                                  | std::filesystem::perms::owner_write);
     }},
    {"TargetIsAFolder", false,
     [](FaultFolder &, const std::string &target, size_t) {
         // The folder takes the target's own name, which is why previousFile is false: a file
         // already there would stop it from being created.
         std::filesystem::create_directory(target);
         return std::string();
     },
     [](const std::string &t) { return cannotCreate(t, "Is a directory"); },
     [](FaultFolder &, const std::string &target) { std::filesystem::remove(target); }},
    {"FolderMissing", false,
     [](FaultFolder &, const std::string &, size_t) { return std::string(); },
     [](const std::string &t) { return cannotCreate(t, "No such file or directory"); },
     [](FaultFolder &, const std::string &target) {
         // The fault itself is the path the test picks for this entry, so inject does nothing, and
         // creating the parent folder is enough to clear it.
         std::filesystem::create_directory(std::filesystem::path(target).parent_path());
     }},
};

// One of the program's writes, with what it keeps in memory beside the file.
struct Writer
{
    std::string fileName;
    std::string previous; // an earlier file of the same kind
    std::string bytes;    // what the write puts there
    // Writes into folder (ending with "/") on disk; throws PlatformError.
    std::function<void(const std::string &folder, IoLimits *disk)> write;
    // Returns what the program holds in memory beside the file.
    std::function<std::string()> memory;
    std::string memoryAfter; // what memory() returns after a good write
};

// Every entry is followed by a bar, the last one too: "a" and "b" give "a|b|". The expected text
// in recentWriter is written the same way.
std::string joined(const std::vector<std::string> &list)
{
    std::string out;
    for (const std::string &e : list)
        out += e + "|";
    return out;
}

// The table is held by a shared pointer because both functions outlive this call. Saving must not
// alter the document, so the rows read now are also the ones expected after a good write.
Writer fxtWriter()
{
    auto table = std::make_shared<quillet::document::DocumentTable>(makeDocument(1500)); // about 40 KB
    auto rows = [table] {
        std::string out;
        for (const quillet::document::Row &r : table->copyRows())
            out += r.name + "=" + r.text + "|";
        return out;
    };
    return {"texts.fxt", quillet::document::FxtFileBytes(makeDocument(3)), quillet::document::FxtFileBytes(*table),
            [table](const std::string &folder, IoLimits *disk) {
                quillet::document::SaveFxtFile(folder + "texts.fxt", *table, disk);
            },
            rows, rows()};
}

Writer fontMapWriter()
{
    std::string slots(144, ' ');
    // The values run from 0x21 to 0x7A and start again at slot 90, so no slot holds a space.
    for (int i = 0; i < 144; ++i)
        slots[static_cast<size_t>(i)] = static_cast<char>(0x21 + i % 90);
    // The map in use is read while the Writer is built, so the font map must be loaded by then.
    // Writing other slots to disk must leave that map as it is.
    return {"FONTS.dtf", GXT2Rus::FontMapFileBytes("ABC"), GXT2Rus::FontMapFileBytes(slots),
            [slots](const std::string &folder, IoLimits *disk) { GXT2Rus::SaveFontMapFile(folder, slots, disk); },
            [] { return GXT2Rus::FontMap(); }, GXT2Rus::FontMap()};
}

// The one writer whose memory changes on success: the new name goes to the front of the list.
// After a failed write the list must still hold just the two earlier names.
Writer recentWriter()
{
    const std::vector<std::string> before = {"/texts/a.fxt", "/texts/b.fxt"};
    auto list = std::make_shared<std::vector<std::string>>(before);
    return {"QUILLET.ini", quillet::recent::RecentFileBytes(before[0], true, {before[1]}),
            quillet::recent::RecentFileBytes("/texts/new.fxt", true, before),
            [list](const std::string &folder, IoLimits *disk) {
                quillet::recent::StoreRecentList(folder, "/texts/new.fxt", true, *list, disk);
            },
            [list] { return joined(*list); }, "/texts/new.fxt|/texts/a.fxt|/texts/b.fxt|"};
}

using WriterFactory = Writer (*)();
// These are functions and not finished Writers because test parameters are made before SetUp loads
// the font map that fontMapWriter reads. The order is tied to the names in writerName.
const WriterFactory kWriters[] = {fxtWriter, fontMapWriter, recentWriter};

class ReliabilityWriteFault
    : public ::testing::TestWithParam<std::tuple<WriterFactory, SaveFault>>
{
protected:
    void SetUp() override { ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR)); }
};

TEST_P(ReliabilityWriteFault, ReportsKeepsPreviousFileAndMemoryThenWrites)
{
    const Writer writer = std::get<0>(GetParam())();
    const SaveFault &fault = std::get<1>(GetParam());
    FaultFolder folder;
    const bool folderMissing = std::string(fault.name) == "FolderMissing";
    // Both choices end with "/", since the file name is appended directly. The folder "gone" does
    // not exist until the fault is cleared.
    const std::string where = folderMissing ? folder.file("gone") + "/" : folder.folder();
    const std::string target = where + writer.fileName;

    // The earlier file has to be written before inject, as the fault would block this write too.
    if (fault.previousFile)
        quillet::files::WriteFileSafely(target, writer.previous);
    std::string skip = fault.inject(folder, target, writer.bytes.size());
    if (!skip.empty())
        GTEST_SKIP() << skip;
    // The state is recorded after inject, so what the fault itself adds, such as the filler or a
    // folder in the target's place, counts as already there.
    const std::string previous = TempFolder::read(target);
    const auto namesBefore = folder.entries();
    const std::string memoryBefore = writer.memory();

    try {
        writer.write(where, &folder.disk);
        // Reached only if nothing was thrown. An exception of another type is not caught below and
        // fails the test as well.
        ADD_FAILURE() << "the write reported success";
    } catch (const quillet::files::PlatformError &e) {
        EXPECT_EQ(e.what(), fault.message(target));
    }
    EXPECT_EQ(TempFolder::read(target), previous);
    EXPECT_EQ(folder.entries(), namesBefore) << "a failed write left a file behind";
    EXPECT_EQ(writer.memory(), memoryBefore);

    fault.clear(folder, target);
    // The same write with the same limits object, now without a limit. An exception here fails the
    // test.
    writer.write(where, &folder.disk);
    EXPECT_EQ(TempFolder::read(target), writer.bytes);
    EXPECT_EQ(writer.memory(), writer.memoryAfter);
}

// The index follows the order of kWriters. A further factory needs its own case here, since index
// 3 would also give "Recent" and test names must differ.
std::string writerName(WriterFactory factory)
{
    for (size_t i = 0; i < std::size(kWriters); ++i)
        if (kWriters[i] == factory)
            return std::string(i == 0 ? "Fxt" : i == 1 ? "FontMap" : "Recent");
    return "Writer";
}

INSTANTIATE_TEST_SUITE_P(, ReliabilityWriteFault,
                         ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(kFaults)),
                         [](const auto &info) {
                             return writerName(std::get<0>(info.param)) + std::get<1>(info.param).name;
                         });

class ReliabilityFxtFileChangedOnDisk : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR)); }
    FaultFolder folder;
};

TEST_F(ReliabilityFxtFileChangedOnDisk, RemovedWhileOpenIsWrittenAnewOnSave)
{
    const std::string target = folder.file("texts.fxt");
    quillet::document::SaveFxtFile(target, makeDocument(5));
    quillet::document::DocumentTable table;
    quillet::document::LoadFxtFile(target, table);
    std::filesystem::remove(target);

    // The edit makes the document differ from the removed file, so the check below cannot pass on
    // the old contents.
    table.setText(0, "changed");
    quillet::document::SaveFxtFile(target, table);
    EXPECT_EQ(TempFolder::read(target), quillet::document::FxtFileBytes(table));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"texts.fxt"});
}

TEST_F(ReliabilityFxtFileChangedOnDisk, ReplacedWhileOpenIsOverwrittenWithTheDocument)
{
    const std::string target = folder.file("texts.fxt");
    quillet::document::SaveFxtFile(target, makeDocument(5));
    quillet::document::DocumentTable table;
    quillet::document::LoadFxtFile(target, table);
    std::ofstream(target, std::ios::binary | std::ios::trunc) << "OTHER file from someone else\r\n";

    quillet::document::SaveFxtFile(target, table);
    quillet::document::DocumentTable reread;
    quillet::document::LoadFxtFile(target, reread);
    // The table was itself loaded from a file, so another save and load must return the same rows.
    EXPECT_EQ(reread.copyRows(), table.copyRows());
}

TEST_F(ReliabilityFxtFileChangedOnDisk, ReadDuringReplacementSeesOldOrNewWhole)
{
    // Another program keeps replacing the file (write a copy, rename it
    // over); every read must see one version whole, never a mix.
    const std::string target = folder.file("texts.fxt");
    // The row count tells the versions apart: 3000 is the old one, 2000 the new one, and any other
    // count is a mix.
    const std::string oldBytes = quillet::document::FxtFileBytes(makeDocument(3000));
    const std::string newBytes = quillet::document::FxtFileBytes(makeDocument(2000));
    quillet::files::WriteFileSafely(target, oldBytes);

    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            // Even rounds write the new version and odd ones the old, so the first round already
            // changes the file.
            quillet::files::WriteFileSafely(target, i % 2 ? oldBytes : newBytes);
            ++writes;
        }
    });
    // Reading starts only once the thread has finished a write, so the reads do not all run before
    // it gets going.
    while (writes == 0)
        std::this_thread::yield();
    const int writesBefore = writes;
    int oldSeen = 0, newSeen = 0;
    for (int i = 0; i < 300; ++i) {
        quillet::document::DocumentTable table;
        quillet::document::LoadFxtFile(target, table);
        if (table.rowCount() == 3000)
            ++oldSeen;
        else if (table.rowCount() == 2000)
            ++newSeen;
        else
            ADD_FAILURE() << "read a mix of two versions: " << table.rowCount() << " rows";
    }
    // Counted before stop is set, so it covers only replacements made while the reads ran. With
    // none, the test would prove nothing.
    const int writesDuring = writes - writesBefore;
    stop = true;
    // The thread uses locals of this test by reference and must end before they go. An ASSERT
    // placed between its start and this join could return early and destroy a running thread,
    // which ends the program.
    writer.join();
    EXPECT_GT(writesDuring, 0) << "the file was never replaced while it was read";
    EXPECT_EQ(oldSeen + newSeen, 300);
}

} // namespace
