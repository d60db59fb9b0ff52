// What a save may and may not replace: special files, links, read-only and
// hard-linked files, the owner, mode, extended attributes and ACLs of the
// file it replaces, the in-place path with its reserved size and its copy
// of the old bytes, and the temporary files of other saves.

#include "files/platformerror.h"
#include "files/textfile.h"
#include "tests/files/safewritefixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct stat statOf(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Every extended attribute of the file at path (ACLs included), by name.
std::map<std::string, std::string> attributesOf(const std::string &path)
{
    std::map<std::string, std::string> attributes;
    std::string names(65536, '\0');
    const ssize_t n = ::llistxattr(path.c_str(), names.data(), names.size());
    if (n <= 0)
        return attributes;
    names.resize(static_cast<size_t>(n));
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        std::string value(65536, '\0');
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(size < 0 ? 0 : static_cast<size_t>(size));
        attributes[name] = value;
    }
    return attributes;
}

// Runs a shell command; returns whether it exited 0.
bool shell(const std::string &command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs body in a child process as the user "nobody"; returns the child's
// exit code (body's result: 0 for true), or -1 when it could not run.
int runAsNobody(const std::function<bool()> &body)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SafeReplace : public SafeWriteFixture
{
protected:
    // The copies of old bytes that in-place saves keep.
    std::vector<std::string> copies() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(cache.path() / "quillet", ec))
            names.push_back(entry.path().string());
        return names;
    }
};

// A save never turns a pipe, a device or a link to one into a regular
// file: it refuses them, and they stay what they were.
TEST_F(SafeReplace, RefusesWhatIsNoRegularFile)
{
    ASSERT_EQ(::mkfifo(folder.file("pipe.fxt").c_str(), 0666), 0);
    fs::create_symlink("pipe.fxt", folder.file("to-pipe.fxt"));
    std::vector<std::string> special{folder.file("pipe.fxt"), folder.file("to-pipe.fxt")};
    const bool device = ::mknod(folder.file("null.fxt").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (device) {
        fs::create_symlink(folder.file("null.fxt"), folder.file("to-null.fxt"));
        special.push_back(folder.file("null.fxt"));
        special.push_back(folder.file("to-null.fxt"));
    }
    for (const std::string &path : special)
        EXPECT_EQ(writeError(path, "bytes"), "Cannot create file \"" + path + "\". Not a regular file");
    EXPECT_TRUE(S_ISFIFO(statOf(folder.file("pipe.fxt")).st_mode));
    EXPECT_TRUE(fs::is_symlink(folder.file("to-pipe.fxt")));
    if (device) {
        EXPECT_TRUE(S_ISCHR(statOf(folder.file("null.fxt")).st_mode));
        EXPECT_TRUE(fs::is_symlink(folder.file("to-null.fxt")));
    }
    EXPECT_EQ(folder.entries().size(), special.size()) << "nothing left beside them";
    if (!device)
        GTEST_SKIP() << "device nodes need root; the pipe cases ran";
}

// A link whose target does not exist yet is written through: the target is
// created and the link stays a link. A loop of links is refused.
TEST_F(SafeReplace, WritesThroughADanglingLink)
{
    fs::create_directory(folder.file("texts"));
    fs::create_symlink("texts/real.fxt", folder.file("link.fxt"));
    fs::create_symlink("link.fxt", folder.file("link2.fxt"));
    EXPECT_EQ(writeError(folder.file("link2.fxt"), "new"), "");
    EXPECT_TRUE(fs::is_symlink(folder.file("link.fxt")));
    EXPECT_TRUE(fs::is_symlink(folder.file("link2.fxt")));
    EXPECT_EQ(TempFolder::read(folder.file("texts/real.fxt")), "new");

    fs::create_symlink("loop-b.fxt", folder.file("loop-a.fxt"));
    fs::create_symlink("loop-a.fxt", folder.file("loop-b.fxt"));
    EXPECT_EQ(writeError(folder.file("loop-a.fxt"), "x"),
              "Cannot create file \"" + folder.file("loop-a.fxt") + "\". Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(folder.file("loop-a.fxt")));
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"link.fxt", "link2.fxt", "loop-a.fxt", "loop-b.fxt", "texts"}));
}

// A file nobody may write is refused for every user, root included, which
// the system itself would let through.
TEST_F(SafeReplace, NoAccessReadOnlyFileIsRefusedForEveryUser)
{
    const std::string path = folder.write("ro.fxt", "old");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(writeError(path, "new"), "Cannot create file \"" + path + "\". Permission denied");
    EXPECT_EQ(TempFolder::read(path), "old");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"ro.fxt"});
}

// Replaced as root, a file keeps its owner and group, its mode, its
// extended attributes and its ACL.
TEST_F(SafeReplace, KeepsOwnerModeAttributesAndAcl)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string path = folder.write("doc.fxt", "old");
    ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool attributes = ::setxattr(path.c_str(), "user.origin", "game", 4, 0) == 0;
    const bool acl = shell("setfacl -m u:daemon:rw " + path);
    const struct stat before = statOf(path);
    const std::map<std::string, std::string> attributesBefore = attributesOf(path);

    EXPECT_EQ(writeError(path, "new"), "");
    EXPECT_EQ(TempFolder::read(path), "new");
    const struct stat after = statOf(path);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(attributesOf(path), attributesBefore);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"doc.fxt"});
    if (!attributes || !acl)
        GTEST_SKIP() << "this file system takes no extended attributes or no ACLs (or setfacl is missing); "
                        "owner and mode were checked";
    EXPECT_EQ(attributesBefore.count("user.origin"), 1u);
    EXPECT_EQ(attributesBefore.count("system.posix_acl_access"), 1u);
}

// A new file in a folder whose default ACL a replaced file did not take
// gets none either: the replaced file's attributes are kept exactly.
TEST_F(SafeReplace, DropsAttributesTheReplacedFileDidNotHave)
{
    const std::string path = folder.write("doc.fxt", "old");
    if (!shell("setfacl -d -m u:daemon:rw " + folder.path().string()))
        GTEST_SKIP() << "no default ACLs here (or setfacl is missing)";
    const std::map<std::string, std::string> before = attributesOf(path);
    EXPECT_EQ(writeError(path, "new"), "");
    EXPECT_EQ(attributesOf(path), before);
}

// A user who may write a file but may not give a new file its owner writes
// it in place: the owner stays, and so does the file.
TEST_F(SafeReplace, AFileOfAnotherOwnerKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another owner needs root";
    fs::permissions(folder.path(), fs::perms::all);
    const std::string path = folder.write("shared.fxt", "old contents");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const struct stat before = statOf(path);
    const std::string cacheFolder = cache.path().string();
    fs::permissions(cache.path(), fs::perms::all);
    const int status = runAsNobody([&] {
        try {
            quillet::files::WriteFileSafely(path, "new");
            return true;
        } catch (const quillet::files::PlatformError &) {
            return false;
        }
    });
    if (status < 0 || status == 3)
        GTEST_SKIP() << "cannot run as nobody here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TempFolder::read(path), "new");
    const struct stat after = statOf(path);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"shared.fxt"});
    EXPECT_TRUE(copies().empty());
}

// A file with other names is written where it is, so that every name sees
// the new bytes; growing, shrinking and emptying.
TEST_F(SafeReplace, AHardLinkedFileIsWrittenSoEveryNameSeesIt)
{
    const std::string path = folder.write("doc.fxt", "old contents");
    fs::create_hard_link(path, folder.file("other-name.fxt"));
    const ino_t inode = statOf(path).st_ino;
    for (const std::string &bytes : {std::string(3 << 20, 'g'), std::string("short"), std::string()}) {
        EXPECT_EQ(writeError(path, bytes), "") << bytes.size();
        EXPECT_EQ(TempFolder::read(folder.file("other-name.fxt")), bytes) << bytes.size();
        EXPECT_EQ(statOf(path).st_ino, inode);
        EXPECT_EQ(statOf(path).st_nlink, 2u);
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"doc.fxt", "other-name.fxt"}));
    EXPECT_TRUE(copies().empty()) << "the copy of the old bytes goes once the new ones are on disk";
}

// In place, the new size is reserved before the first byte is overwritten:
// a disk without room for it leaves the file as it was.
TEST_F(SafeReplace, InPlaceOnAFullDiskChangesNothing)
{
    const std::string old = "old contents\r\n";
    const std::string path = folder.write("doc.fxt", old);
    fs::create_hard_link(path, folder.file("other-name.fxt"));
    const std::string bytes(1 << 20, 'n');
    disk.writable = static_cast<long long>(bytes.size() - old.size()) - 1; // one byte short of the growth
    EXPECT_EQ(writeError(path, bytes), "Stream write error in file \"" + path
                                           + "\". No space left on device. The file is unchanged.");
    EXPECT_EQ(TempFolder::read(path), old);
    EXPECT_EQ(statOf(path).st_size, static_cast<off_t>(old.size()));
    EXPECT_TRUE(copies().empty());

    // The overwritten part takes no new room: only the growth counts.
    disk.writable = static_cast<long long>(bytes.size() - old.size());
    EXPECT_EQ(writeError(path, bytes), "");
    EXPECT_EQ(TempFolder::read(folder.file("other-name.fxt")), bytes);
    disk.writable = 0;
    EXPECT_EQ(writeError(path, "smaller"), "");
    EXPECT_EQ(TempFolder::read(path), "smaller");
}

namespace {

struct FlushSeen
{
    std::string cacheFolder;
    std::vector<std::string> copyContents; // the copies in the cache at each flush
} g_flush;

void noteCopies()
{
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(g_flush.cacheFolder, ec))
        g_flush.copyContents.push_back(TempFolder::read(entry.path().string()));
}

} // namespace

// Until the new bytes are on disk, a copy of the old ones is kept in the
// user's cache folder; a write that fails after the first byte names it.
TEST_F(SafeReplace, InPlaceKeepsACopyOfTheOldBytesUntilTheNewOnesAreFlushed)
{
    const std::string path = folder.write("doc.fxt", "old contents");
    fs::create_hard_link(path, folder.file("other-name.fxt"));
    g_flush = {(cache.path() / "quillet").string(), {}};
    quillet::files::SetSyncForTesting([](int fd) {
        noteCopies();
        return ::fsync(fd);
    });
    EXPECT_EQ(writeError(path, "new"), "");
    // The copy's own flush and the file's: the copy is there at both.
    ASSERT_FALSE(g_flush.copyContents.empty());
    for (const std::string &copy : g_flush.copyContents)
        EXPECT_EQ(copy, "old contents");
    EXPECT_TRUE(copies().empty());

    quillet::files::SetSyncForTesting([](int fd) {
        struct stat st {};
        ::fstat(fd, &st);
        if (st.st_nlink == 2) { // the document, not its copy
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    });
    const std::string message = writeError(path, "newer");
    ASSERT_EQ(copies().size(), 1u);
    const std::string copy = copies().front();
    EXPECT_EQ(TempFolder::read(copy), "new");
    EXPECT_EQ(message, "Stream write error in file \"" + path + "\". Input/output error. The file may be incomplete;"
                       " its previous contents are kept in \"" + copy + "\".");
    EXPECT_EQ(fs::path(copy).filename().string().rfind("doc.fxt.", 0), 0u) << copy;
}

// Another save's temporary file that is made but not yet locked is not
// taken for a leftover: the cleanup waits until it is locked.
TEST_F(SafeReplace, ACleanupWaitsForAnotherSaveToLockItsNewFile)
{
    const std::string target = folder.write("doc.fxt", "old");
    // As another save holds it between making its file and locking it.
    const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    ASSERT_EQ(::flock(folderFd, LOCK_EX), 0);
    const std::string other = folder.write(".doc.fxt.quillet-save-Other1", "another save's");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(folderFd); // the lock stays the parent's alone
        try {
            quillet::files::WriteFileSafely(target, "new");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int otherFd = ::open(other.c_str(), O_RDONLY);
    ASSERT_GE(otherFd, 0);
    ASSERT_EQ(::flock(otherFd, LOCK_EX), 0);
    ::close(folderFd);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(TempFolder::read(other), "another save's") << "the other save's file was removed";
    EXPECT_EQ(TempFolder::read(target), "new");
    ::close(otherFd);
}

} // namespace
