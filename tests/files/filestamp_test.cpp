// The stamp that tells Save whether a file is still the one this program
// read or wrote: any of inode, size and modification time (to the
// nanosecond) that moves makes another stamp, even when the bytes' length
// stays the same; what is no regular file has none.

#include "files/filestamp.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using quillet::files::FileStamp;
using quillet::files::StampOfFile;

struct timespec modificationTime(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mtim;
}

// Sets the file's modification time, leaving its access time.
void setModificationTime(const std::string &path, struct timespec when)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Writes bytes over the file itself: same inode.
void writeInPlace(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(FileStamp, AnyPartThatMovesMakesAnotherStamp)
{
    struct Case
    {
        const char *what;
        // Changes the file at path, which holds "0123456789" with the
        // modification time noted before.
        std::function<void(const std::string &path, struct timespec before)> change;
    };
    const Case cases[] = {
        {"the same length written in place a second later",
         [](const std::string &path, struct timespec before) {
             writeInPlace(path, "9876543210");
             setModificationTime(path, {before.tv_sec + 1, before.tv_nsec});
         }},
        {"the same length written in place within the same second",
         [](const std::string &path, struct timespec before) {
             writeInPlace(path, "9876543210");
             setModificationTime(path, {before.tv_sec, before.tv_nsec == 0 ? 1 : before.tv_nsec - 1});
         }},
        {"another file of the same length renamed over it, its time set back",
         [](const std::string &path, struct timespec before) {
             const std::string other = path + ".new";
             writeInPlace(other, "9876543210");
             setModificationTime(other, before);
             ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
         }},
        {"a byte added, its time set back",
         [](const std::string &path, struct timespec before) {
             writeInPlace(path, "0123456789!");
             setModificationTime(path, before);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.write("texts.fxt", "0123456789");
        const std::optional<FileStamp> read = StampOfFile(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(StampOfFile(path), read); // untouched: the same stamp
        c.change(path, modificationTime(path));
        const std::optional<FileStamp> now = StampOfFile(path);
        ASSERT_TRUE(now);
        EXPECT_NE(*now, *read);
    }
}

TEST(FileStamp, NoneForWhatIsNoRegularFile)
{
    TempFolder folder;
    EXPECT_FALSE(StampOfFile(""));
    EXPECT_FALSE(StampOfFile(folder.file("missing.fxt")));
    EXPECT_FALSE(StampOfFile(folder.path().string()));
    ASSERT_EQ(::mkfifo(folder.file("pipe.fxt").c_str(), 0600), 0);
    EXPECT_FALSE(StampOfFile(folder.file("pipe.fxt")));
}

} // namespace
