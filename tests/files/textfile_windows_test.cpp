// The Windows file layer: whole-file reads and the safe replace on the Win32
// API, under the faults Wine can show, and the program's own folder.

#include "files/filestamp.h"
#include "files/platformerror.h"
#include "files/textfile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

std::wstring wide(const std::string &utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

// Returns the message a call throws, or "" when it throws nothing.
template <typename F>
std::string thrown(F call)
{
    try {
        call();
    } catch (const quillet::files::PlatformError &e) {
        return e.what();
    }
    return {};
}

bool startsWith(const std::string &s, const std::string &prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(WindowsFiles, ReadsWholeFilesAndRefusesWhatIsNoFile)
{
    TempFolder folder;
    const std::string bytes = std::string("\xEF\xBB\xBF" "a\0b\r\n", 8) + std::string(200000, '\xC1');
    const std::string path = folder.write("data.bin", bytes);
    std::string out = "stale";
    std::string reason;
    EXPECT_EQ(quillet::files::ReadFileBytes(path, out, &reason), quillet::files::ReadStatus::Ok);
    EXPECT_EQ(out, bytes);

    EXPECT_EQ(quillet::files::ReadFileBytes(folder.file("missing"), out, &reason), quillet::files::ReadStatus::CannotOpen);
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(reason.back(), '\n'); // the system's text without its line break
    EXPECT_EQ(quillet::files::ReadFileBytes(folder.path().string(), out, &reason), quillet::files::ReadStatus::CannotOpen);
    EXPECT_TRUE(startsWith(thrown([&] { quillet::files::ReadFileOrThrow(folder.file("missing")); }),
                           "Cannot open file \"" + folder.file("missing") + "\". "));
}

TEST(WindowsFiles, ReadThatFailsPartWayIsReadFailed)
{
    // Under Wine the host's /proc/self/mem opens as a regular file whose
    // first read fails; Windows itself has no such file.
    const std::string mem = "Z:\\proc\\self\\mem";
    if (GetFileAttributesW(wide(mem).c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no file whose read fails on this system";
    std::string out;
    std::string reason;
    EXPECT_EQ(quillet::files::ReadFileBytes(mem, out, &reason), quillet::files::ReadStatus::ReadFailed);
    EXPECT_FALSE(reason.empty());
}

TEST(WindowsFiles, PathsInUtf8AndInWindows1251ReachTheSameFile)
{
    TempFolder folder;
    // "тест.fxt": UTF-8 as the program keeps paths, and Windows-1251 as an
    // older settings file may hold them.
    const std::string utf8 = folder.folder() + "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.fxt";
    const std::string cp1251 = folder.folder() + "\xF2\xE5\xF1\xF2.fxt";
    quillet::files::WriteFileSafely(utf8, "K v\r\n");
    EXPECT_TRUE(fs::exists(fs::path(wide(utf8))));
    std::string out;
    EXPECT_EQ(quillet::files::ReadFileBytes(cp1251, out), quillet::files::ReadStatus::Ok);
    EXPECT_EQ(out, "K v\r\n");
}

TEST(WindowsFiles, SafeReplaceWritesExactlyAndLeavesNothingBehind)
{
    TempFolder folder;
    const std::string path = folder.file("t.fxt");
    quillet::files::WriteFileSafely(path, "first\r\n");
    EXPECT_EQ(TempFolder::read(path), "first\r\n");
    const std::string big(3 << 20, '\x7F');
    quillet::files::WriteFileSafely(path, big);
    EXPECT_EQ(TempFolder::read(path), big);
    EXPECT_EQ(folder.entries(), std::vector<std::string>({"t.fxt"}));
}

TEST(WindowsFiles, SafeReplaceKeepsTheOldFileOnEveryFailure)
{
    TempFolder folder;
    const std::string path = folder.write("t.fxt", "old\r\n");

    // A failed write part-way: the old file stays, the new one is gone.
    quillet::files::IoLimits disk;
    disk.writable = 2;
    EXPECT_TRUE(startsWith(thrown([&] { quillet::files::WriteFileSafely(path, "new contents\r\n", &disk); }),
                           "Stream write error in file \"" + path + "\". "));
    EXPECT_EQ(TempFolder::read(path), "old\r\n");
    EXPECT_EQ(folder.entries(), std::vector<std::string>({"t.fxt"}));

    // A read-only file is not replaced.
    ASSERT_TRUE(SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(startsWith(thrown([&] { quillet::files::WriteFileSafely(path, "x"); }),
                           "Cannot create file \"" + path + "\". "));
    SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(TempFolder::read(path), "old\r\n");

    // A folder in the target's place, and a folder that does not exist.
    fs::create_directory(folder.path() / "dir.fxt");
    EXPECT_TRUE(startsWith(thrown([&] { quillet::files::WriteFileSafely(folder.file("dir.fxt"), "x"); }),
                           "Cannot create file \""));
    EXPECT_TRUE(fs::is_directory(folder.path() / "dir.fxt"));
    const std::string nowhere = folder.folder() + "missing\\t.fxt";
    EXPECT_TRUE(startsWith(thrown([&] { quillet::files::WriteFileSafely(nowhere, "x"); }),
                           "Cannot create file \"" + nowhere + "\". "));
    EXPECT_EQ(folder.entries(), std::vector<std::string>({"dir.fxt", "t.fxt"}));
}

// A save removes the temporary files that interrupted saves of the same
// file left, and only those: not another file's, not a name of another
// shape, and not one that a running save still holds open.
TEST(WindowsFiles, SafeReplaceRemovesWhatInterruptedSavesOfTheFileLeft)
{
    TempFolder folder;
    const std::string path = folder.write("t.fxt", "old\r\n");
    folder.write(".t.fxt.quillet-save-123.tmp", "left by a killed save");
    folder.write(".u.fxt.quillet-save-123.tmp", "another file's");
    folder.write(".t.fxt.quillet-save-12a.tmp", "not a save's name");
    folder.write(".t.fxt.123.tmp", "another program's");
    folder.write("t.fxt.quillet-save-123.tmp", "not a save's name");
    folder.write(".t.fxt.quillet-save-456.tmp", "being written");
    HANDLE running = CreateFileW((folder.path() / ".t.fxt.quillet-save-456.tmp").wstring().c_str(), GENERIC_WRITE,
                                 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);

    quillet::files::WriteFileSafely(path, "new\r\n");
    CloseHandle(running);
    EXPECT_EQ(TempFolder::read(path), "new\r\n");
    EXPECT_EQ(folder.entries(),
              std::vector<std::string>({".t.fxt.123.tmp", ".t.fxt.quillet-save-12a.tmp", ".t.fxt.quillet-save-456.tmp",
                                        ".u.fxt.quillet-save-123.tmp", "t.fxt", "t.fxt.quillet-save-123.tmp"}));
}

// A file with another name is written where it is, so both names see the
// new bytes; the room it grows by is reserved first, so a full disk
// changes nothing, and the copy of the old bytes goes once the new ones are
// on disk.
TEST(WindowsFiles, AHardLinkedFileIsWrittenInPlace)
{
    TempFolder folder;
    TempFolder cache;
    ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", cache.path().wstring().c_str()));
    const std::string path = folder.write("t.fxt", "old contents\r\n");
    const std::string other = folder.file("other.fxt");
    ASSERT_TRUE(CreateHardLinkW(wide(other).c_str(), wide(path).c_str(), nullptr));

    quillet::files::IoLimits disk;
    disk.writable = 3; // the file grows by more
    EXPECT_TRUE(startsWith(thrown([&] { quillet::files::WriteFileSafely(path, std::string(100, 'n'), &disk); }),
                           "Stream write error in file \"" + path + "\". "));
    EXPECT_EQ(TempFolder::read(other), "old contents\r\n");

    for (const std::string &bytes : {std::string(3 << 20, 'g'), std::string("short")}) {
        EXPECT_EQ(thrown([&] { quillet::files::WriteFileSafely(path, bytes); }), "");
        EXPECT_EQ(TempFolder::read(other), bytes);
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>({"other.fxt", "t.fxt"}));
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(cache.path() / "quillet", ec)) << "the copy was removed";
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
}

// A device is never replaced by a file; a tool's output goes into it.
TEST(WindowsFiles, ADeviceIsWrittenIntoOnlyAsOutput)
{
    const std::string refused = thrown([&] { quillet::files::WriteFileSafely("NUL", "x"); });
    EXPECT_TRUE(startsWith(refused, "Cannot create file \"")) << refused;
    EXPECT_NE(refused.find("NUL\". Not a regular file"), std::string::npos) << refused;
    EXPECT_EQ(thrown([&] { quillet::files::WriteOutputFile("NUL", "x"); }), "");
}

// A file named in UTF-8 outside ASCII has a stamp, which a rewrite of
// another length changes; a folder and a missing file have none.
TEST(WindowsFiles, StampsOfFilesNamedInUtf8)
{
    TempFolder folder;
    const std::string path = folder.folder() + "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.fxt"; // "тест.fxt"
    quillet::files::WriteFileSafely(path, "K v\r\n");
    const std::optional<quillet::files::FileStamp> written = quillet::files::StampOfFile(path);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->size, 5);
    EXPECT_EQ(quillet::files::StampOfFile(path), written);
    quillet::files::WriteFileSafely(path, "K longer\r\n");
    const std::optional<quillet::files::FileStamp> rewritten = quillet::files::StampOfFile(path);
    ASSERT_TRUE(rewritten.has_value());
    EXPECT_NE(rewritten, written);

    EXPECT_FALSE(quillet::files::StampOfFile(folder.folder() + "missing.fxt"));
    EXPECT_FALSE(quillet::files::StampOfFile(folder.path().string()));
    EXPECT_FALSE(quillet::files::StampOfFile(""));
}

TEST(WindowsFiles, FolderWithSeparatorAddsABackslashUnlessOneIsThere)
{
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\work", "C:\\work\\"}, {"C:\\work\\", "C:\\work\\"}, {"C:/work/", "C:/work/"}, {"", ""},
    };
    for (const auto &[folder, expected] : cases)
        EXPECT_EQ(quillet::files::FolderWithSeparator(folder), expected) << folder;
}

TEST(WindowsFiles, ProgramFolderIsTheFolderOfThisProgramWithABackslash)
{
    const std::string folder = quillet::files::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    wchar_t exe[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    ASSERT_GT(n, 0u);
    const std::wstring w(exe, n);
    EXPECT_EQ(fs::path(wide(folder)) / fs::path(w).filename(), fs::path(w));
}

} // namespace
