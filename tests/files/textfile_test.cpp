// The shared file helpers: whole-file reads, the settings-file line rules,
// the safe replace every save goes through, and the program folder.

#include "files/platformerror.h"
#include "files/textfile.h"
#include "tests/files/safewritefixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(EncodingSettingsLines, Splitting)
{
    using Lines = std::vector<std::string>;
    struct Case { std::string bytes; Lines lines; };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\rb\r\nc", {"ab", "c"}},
        {"a\r", {"a"}},
        {"\x1A" "a\r\nb", {}},
        {"a\r\n\x1A" "b\r\nc\r\n", {"a"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(quillet::files::SplitSettingsLines(c.bytes), c.lines) << c.bytes;
}

TEST(EncodingReadFile, Statuses)
{
    TempFolder folder;
    const std::string bytes = std::string("\xEF\xBB\xBF" "a\0b\r\n", 8) + std::string(200000, '\xC1');
    const std::string path = folder.write("data.bin", bytes);

    std::string out = "stale";
    std::string reason;
    EXPECT_EQ(quillet::files::ReadFileBytes(path, out, &reason), quillet::files::ReadStatus::Ok);
    EXPECT_EQ(out, bytes);

    folder.write("empty", "");
    EXPECT_EQ(quillet::files::ReadFileBytes(folder.file("empty"), out), quillet::files::ReadStatus::Ok);
    EXPECT_EQ(out, "");

    EXPECT_EQ(quillet::files::ReadFileBytes(folder.file("missing"), out, &reason), quillet::files::ReadStatus::CannotOpen);
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_EQ(quillet::files::ReadFileBytes(folder.path().string(), out, &reason), quillet::files::ReadStatus::CannotOpen);
    EXPECT_EQ(reason, "Is a directory");

    fs::create_symlink("/proc/self/mem", folder.file("mem"));
    EXPECT_EQ(quillet::files::ReadFileBytes(folder.file("mem"), out, &reason), quillet::files::ReadStatus::ReadFailed);
    EXPECT_EQ(reason, "Input/output error");

    // Only regular files are read: a pipe no one writes would block for
    // good, /dev/zero never ends.
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder.file("zero"));
    for (const std::string &special : {folder.file("pipe"), folder.file("zero"), std::string("/dev/null")}) {
        reason.clear();
        EXPECT_EQ(quillet::files::ReadFileBytes(special, out, &reason), quillet::files::ReadStatus::CannotOpen) << special;
        EXPECT_EQ(reason, "Not a regular file") << special;
        EXPECT_EQ(out, "") << special;
    }
}

// The string and the block form read the same bytes, a big file into a
// mapped block too, and both fail the same way when a read fails part-way.
TEST(EncodingReadFile, StringAndBlockFormsAgree)
{
    TempFolder folder;
    for (const size_t size : {size_t(0), size_t(100), (size_t(5) << 20) + 3}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 4096);
        const std::string path = folder.write("data.bin", bytes);

        std::string text;
        quillet::files::ByteBuffer block;
        EXPECT_EQ(quillet::files::ReadFileBytes(path, text), quillet::files::ReadStatus::Ok) << size;
        EXPECT_EQ(quillet::files::ReadFileBytes(path, block), quillet::files::ReadStatus::Ok) << size;
        EXPECT_TRUE(text == bytes) << size;
        EXPECT_TRUE(block.view() == bytes) << size;
        EXPECT_TRUE(quillet::files::ReadFileBufferOrThrow(path).view() == bytes) << size;
        if (size == 0)
            continue;

        const long long readable = static_cast<long long>(size / 2);
        std::string reason;
        quillet::files::IoLimits disk{-1, readable};
        EXPECT_EQ(quillet::files::ReadFileBytes(path, text, &reason, &disk), quillet::files::ReadStatus::ReadFailed);
        EXPECT_EQ(reason, "Input/output error") << size;
        EXPECT_TRUE(text == bytes.substr(0, size / 2)) << size; // what was read before the failure
        EXPECT_EQ(disk.readable, 0) << size;
        disk.readable = readable;
        try {
            quillet::files::ReadFileBufferOrThrow(path, &disk);
            ADD_FAILURE() << "no error at " << size;
        } catch (const quillet::files::PlatformError &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". Input/output error") << size;
        }
    }
}

// A read that fails part-way keeps only the lines read whole before it;
// a Ctrl-Z read before the failure had already ended the file.
TEST(EncodingReadSettingsLines, KeepsTheWholeLinesReadBeforeAFailure)
{
    struct Case
    {
        const char *label;
        std::string bytes;
        long long readable; // bytes read before the failure; -1 for none
        quillet::files::ReadStatus status;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"no failure", "one\r\ntwo", -1, quillet::files::ReadStatus::Ok, {"one", "two"}},
        {"inside the second line", "one\r\ntwo\r\n", 7, quillet::files::ReadStatus::ReadFailed, {"one"}},
        {"right after a line end", "one\r\ntwo\r\n", 5, quillet::files::ReadStatus::ReadFailed, {"one"}},
        {"inside the first line", "one\r\ntwo\r\n", 2, quillet::files::ReadStatus::ReadFailed, {}},
        {"after a Ctrl-Z", "one\r\n\x1Atwo\r\n", 7, quillet::files::ReadStatus::Ok, {"one"}},
    };
    TempFolder folder;
    for (const Case &c : cases) {
        const std::string path = folder.write("settings.ini", c.bytes);
        quillet::files::IoLimits disk;
        disk.readable = c.readable;
        std::vector<std::string> lines{"stale"};
        const quillet::files::ReadStatus status = quillet::files::ReadSettingsLines(path, lines, &disk);
        EXPECT_EQ(status, c.status) << c.label;
        EXPECT_EQ(lines, c.lines) << c.label;
    }
    std::vector<std::string> lines{"stale"};
    EXPECT_EQ(quillet::files::ReadSettingsLines(folder.file("missing"), lines), quillet::files::ReadStatus::CannotOpen);
    EXPECT_TRUE(lines.empty());
}

TEST(EncodingReadFile, OrThrowReportsPathAndReason)
{
    TempFolder folder;
    const std::string path = folder.write("a.fxt", "KEY1 x\r\n");
    EXPECT_EQ(quillet::files::ReadFileOrThrow(path), "KEY1 x\r\n");

    const std::string missing = folder.file("нет.fxt");
    try {
        quillet::files::ReadFileOrThrow(missing);
        FAIL() << "no error";
    } catch (const quillet::files::PlatformError &e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". No such file or directory");
    }
}

// Messages name the full path, also for a path given relative to the
// current folder; the path itself is used as given.
TEST(EncodingFileMessages, NameTheFullPath)
{
    TempFolder folder;
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    const std::string here = fs::current_path().string();
    std::string readError, writeError;
    try {
        quillet::files::ReadFileOrThrow("rel-missing.fxt");
    } catch (const quillet::files::PlatformError &e) {
        readError = e.what();
    }
    try {
        quillet::files::WriteFileSafely("no/such/a.fxt", "x");
    } catch (const quillet::files::PlatformError &e) {
        writeError = e.what();
    }
    quillet::files::WriteFileSafely("rel.fxt", "bytes");
    fs::current_path(previous);

    EXPECT_EQ(readError, "Cannot open file \"" + here + "/rel-missing.fxt\". No such file or directory");
    EXPECT_EQ(writeError, "Cannot create file \"" + here + "/no/such/a.fxt\". No such file or directory");
    EXPECT_EQ(TempFolder::read(folder.file("rel.fxt")), "bytes");
    EXPECT_EQ(quillet::files::FullPathOf("/abs/a.fxt"), "/abs/a.fxt");

    // "." and empty parts of a relative path go; ".." stays, as a link may
    // stand before it.
    fs::current_path(folder.path());
    const std::pair<const char *, std::string> cases[] = {
        {"./a.fxt", here + "/a.fxt"},
        {"sub//./a.fxt", here + "/sub/a.fxt"},
        {"../up.fxt", here + "/../up.fxt"},
        {".", here},
    };
    for (const auto &[path, full] : cases)
        EXPECT_EQ(quillet::files::FullPathOf(path), full) << path;
    fs::current_path(previous);
}

class EncodingWriteFileSafely : public SafeWriteFixture
{
};

TEST_F(EncodingWriteFileSafely, CreatesAndReplaces)
{
    const std::string path = folder.file("out.fxt");
    EXPECT_EQ(writeError(path, "first"), "");
    EXPECT_EQ(TempFolder::read(path), "first");

    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string big(3 << 20, 'z'); // several write chunks
    EXPECT_EQ(writeError(path, big), "");
    EXPECT_EQ(TempFolder::read(path), big);
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    EXPECT_EQ(writeError(path, ""), "");
    EXPECT_EQ(TempFolder::read(path), "");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.fxt"});
}

TEST_F(EncodingWriteFileSafely, ThroughLinkReplacesTheTarget)
{
    const std::string target = folder.write("real.fxt", "old");
    fs::create_symlink(target, folder.file("link.fxt"));
    EXPECT_EQ(writeError(folder.file("link.fxt"), "new"), "");
    EXPECT_TRUE(fs::is_symlink(folder.file("link.fxt")));
    EXPECT_EQ(TempFolder::read(target), "new");
}

TEST_F(EncodingWriteFileSafely, CannotCreate)
{
    fs::create_directory(folder.file("dir.fxt"));
    struct Case { std::string path; std::string reason; };
    const Case cases[] = {
        {folder.file("dir.fxt"), "Is a directory"},
        {folder.file("no/such/folder/a.fxt"), "No such file or directory"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(writeError(c.path, "bytes"), "Cannot create file \"" + c.path + "\". " + c.reason);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"dir.fxt"});
    EXPECT_TRUE(fs::is_empty(folder.file("dir.fxt")));
}

TEST_F(EncodingWriteFileSafely, NoAccess)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    const std::string readOnlyFile = folder.write("ro.fxt", "old");
    fs::permissions(readOnlyFile, fs::perms::owner_read);
    EXPECT_EQ(writeError(readOnlyFile, "new"),
              "Cannot create file \"" + readOnlyFile + "\". Permission denied");
    EXPECT_EQ(TempFolder::read(readOnlyFile), "old");

    fs::create_directory(folder.file("locked"));
    const std::string inLocked = folder.file("locked/a.fxt");
    fs::permissions(folder.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(writeError(inLocked, "new"), "Cannot create file \"" + inLocked + "\". Permission denied");
    EXPECT_FALSE(fs::exists(inLocked));
}

namespace {

// What the flush seam saw: each call's file contents and what the target
// held at that moment.
struct SyncSeen
{
    std::string target;
    std::vector<std::string> flushed;
    std::vector<std::string> targetThen;
} g_sync;

int countingSync(int fd)
{
    std::string bytes(1 << 16, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    g_sync.flushed.push_back(bytes);
    g_sync.targetThen.push_back(TempFolder::read(g_sync.target));
    return ::fsync(fd);
}

} // namespace

TEST_F(EncodingWriteFileSafely, FlushesTheNewBytesOnceBeforeTheyReplaceTheFile)
{
    g_sync = {folder.write("doc.fxt", "old"), {}, {}};
    quillet::files::SetSyncForTesting(countingSync);
    quillet::files::WriteFileSafely(g_sync.target, "new bytes\r\n");
    EXPECT_EQ(g_sync.flushed, std::vector<std::string>{"new bytes\r\n"});
    EXPECT_EQ(g_sync.targetThen, std::vector<std::string>{"old"}) << "flushed before the rename";
    EXPECT_EQ(TempFolder::read(g_sync.target), "new bytes\r\n");

    // A flush that fails is a failed write.
    quillet::files::SetSyncForTesting([](int) { errno = EIO; return -1; });
    EXPECT_EQ(writeError(g_sync.target, "newer"),
              "Stream write error in file \"" + g_sync.target + "\". Input/output error. The file is unchanged.");
    EXPECT_EQ(TempFolder::read(g_sync.target), "new bytes\r\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"doc.fxt"});
}

// A save removes the temporary files of its own form that interrupted
// saves of the same file left, and only those: hidden backups, other tools'
// temporaries and the file of a save still running stay.
TEST_F(EncodingWriteFileSafely, RemovesWhatInterruptedSavesOfTheFileLeft)
{
    const std::string target = folder.write("doc.fxt", "old");
    // Left by saves killed part-way: the hidden name, the mark, six random
    // characters.
    folder.write(".doc.fxt.quillet-save-a1B2c3", std::string(1000, 'x'));
    folder.write(".doc.fxt.quillet-save-ZZZZZZ", "");
    // Still being written by another save, which holds its lock.
    const std::string held = folder.write(".doc.fxt.quillet-save-Held01", "in progress");
    const int heldFd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(heldFd, 0);
    ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);
    // Not temporary files of this document's saves.
    const std::vector<std::string> others{".doc.fxt.Orig01", ".doc.fxt.a1B2c3", ".doc.fxt.backup",
                                          ".doc.fxt.quillet-save-a1B2c", ".doc.fxt.quillet-save-a1B2c3d",
                                          ".other.fxt.quillet-save-a1B2c3", "doc.fxt.quillet-save-a1B2c3"};
    for (const std::string &name : others)
        folder.write(name, "");

    quillet::files::WriteFileSafely(target, "new");
    ::close(heldFd);

    EXPECT_EQ(TempFolder::read(target), "new");
    std::vector<std::string> expected = others;
    expected.push_back(".doc.fxt.quillet-save-Held01");
    expected.push_back("doc.fxt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.entries(), expected);
}

namespace {

int g_killedSaveSignal = -1; // the pipe the saving child reports through
ino_t g_hangOnInode = 0;     // the flush of this file hangs; 0: the first flush

// Stands in for the flush of a save that is killed while it waits on the
// disk: tells the parent, then waits for the end.
int reportThenHang(int fd)
{
    struct stat st {};
    if (g_hangOnInode != 0 && (::fstat(fd, &st) != 0 || st.st_ino != g_hangOnInode))
        return ::fsync(fd);
    const char ready = 'r';
    (void)::write(g_killedSaveSignal, &ready, 1);
    for (;;)
        ::pause();
}

// Saves bytes to target in a child process that is killed while it flushes
// (the file of inode hangOn, or the first file flushed). Returns whether the
// child was killed there.
bool saveKilledWhileFlushing(const std::string &target, const std::string &bytes, ino_t hangOn = 0)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(pipeFds[0]);
        g_killedSaveSignal = pipeFds[1];
        g_hangOnInode = hangOn;
        quillet::files::SetSyncForTesting(reportThenHang);
        quillet::files::WriteFileSafely(target, bytes);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char ready = 0;
    const bool reported = ::read(pipeFds[0], &ready, 1) == 1;
    ::close(pipeFds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return reported && WIFSIGNALED(status);
}

} // namespace

TEST_F(EncodingWriteFileSafely, SaveKilledPartWayLeavesTheOldFileAndTheNextSaveCleansUp)
{
    const std::string target = folder.write("doc.fxt", "old");
    ASSERT_TRUE(saveKilledWhileFlushing(target, std::string(1 << 20, 'n')));

    EXPECT_EQ(TempFolder::read(target), "old");
    ASSERT_EQ(folder.entries().size(), 2u) << "the killed save left its temporary file";

    quillet::files::WriteFileSafely(target, "new");
    EXPECT_EQ(TempFolder::read(target), "new");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"doc.fxt"});
}

// An in-place save (a file with another name) killed while its bytes go to
// disk leaves the copy of the old ones in the cache folder.
TEST_F(EncodingWriteFileSafely, InPlaceSaveKilledPartWayLeavesTheCopyOfTheOldBytes)
{
    const std::string target = folder.write("doc.fxt", "old contents");
    fs::create_hard_link(target, folder.file("other-name.fxt"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    ASSERT_TRUE(saveKilledWhileFlushing(target, std::string(1 << 20, 'n'), st.st_ino));

    std::vector<std::string> copies;
    for (const auto &entry : fs::directory_iterator(cache.path() / "quillet"))
        copies.push_back(TempFolder::read(entry.path().string()));
    EXPECT_EQ(copies, std::vector<std::string>{"old contents"});
}

TEST_F(EncodingWriteFileSafely, NoAccessFolderWithAWritableFileIsWrittenInPlace)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    const std::string target = folder.write("doc.fxt", "old contents");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);

    EXPECT_EQ(writeError(target, "new"), "");
    EXPECT_EQ(TempFolder::read(target), "new");

    // In place, the room a larger file needs is reserved first: a full disk
    // changes nothing.
    disk.writable = 1;
    EXPECT_EQ(writeError(target, "newer"),
              "Stream write error in file \"" + target + "\". No space left on device. The file is unchanged.");
    disk.writable = -1;
    EXPECT_EQ(TempFolder::read(target), "new");
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"doc.fxt"});
}

TEST_F(EncodingWriteFileSafely, FailurePartWayKeepsThePreviousFile)
{
    const std::string previous = "previous contents\r\n";
    const std::string path = folder.write("doc.fxt", previous);
    for (long long budget : {0LL, 1LL, 4096LL, (1LL << 20) + 5}) {
        disk.writable = budget;
        EXPECT_EQ(writeError(path, std::string(2 << 20, 'n')),
                  "Stream write error in file \"" + path + "\". No space left on device. The file is unchanged.")
            << budget;
        EXPECT_EQ(TempFolder::read(path), previous) << budget;
        EXPECT_EQ(folder.entries(), std::vector<std::string>{"doc.fxt"}) << budget;
    }
    // A new file that fails part-way is not left behind either.
    disk.writable = 3;
    EXPECT_EQ(writeError(folder.file("new.fxt"), "0123456789"),
              "Stream write error in file \"" + folder.file("new.fxt") + "\". No space left on device. No file was made.");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"doc.fxt"});

    // The budget covers exactly that many bytes.
    disk.writable = 10;
    EXPECT_EQ(writeError(path, "0123456789"), "");
    EXPECT_EQ(TempFolder::read(path), "0123456789");
}

TEST(EncodingFolderWithSeparator, AddsASlashUnlessOneIsThere)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},                        // the current directory stays empty
        {"/home/u", "/home/u/"},
        {"/home/u/", "/home/u/"},
        {"C:\\texts\\", "C:\\texts\\"},  // a backslash counts as an ending too
        {"rel", "rel/"},
    };
    for (const auto &[folder, expected] : cases)
        EXPECT_EQ(quillet::files::FolderWithSeparator(folder), expected) << folder;
}

TEST(EncodingProgramFolder, EndsWithSeparator)
{
    const std::string folder = quillet::files::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The folder of this test program.
    EXPECT_EQ(fs::canonical(folder), fs::canonical("/proc/self/exe").parent_path());

    quillet::files::SetProgramFolderForTesting("/tmp/somewhere");
    EXPECT_EQ(quillet::files::ProgramFolder(), "/tmp/somewhere/");
    quillet::files::SetProgramFolderForTesting("/tmp/other/");
    EXPECT_EQ(quillet::files::ProgramFolder(), "/tmp/other/");
    quillet::files::SetProgramFolderForTesting("");
    EXPECT_EQ(quillet::files::ProgramFolder(), folder);
}

} // namespace
