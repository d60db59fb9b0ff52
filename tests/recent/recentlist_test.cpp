// The recent-files list without widgets: reading rules, the rewrite rules,
// and the settings file in a temporary program folder.

#include "recent/recentlist.h"
#include "tests/recent/recenttestfolder.h"

#include "files/platformerror.h"
#include "files/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#ifndef _WIN32
#include <unistd.h>
#endif
#include <vector>

using namespace quillet::recent;

using quillet::recent::RecentLoad;
using Paths = std::vector<std::string>;

namespace {

// Returns n distinct paths "/texts/e0.fxt" ... in list order.
Paths tenEntries(int n = 10)
{
    Paths paths;
    for (int i = 0; i < n; ++i)
        paths.push_back("/texts/e" + std::to_string(i) + ".fxt");
    return paths;
}

// Picks by zero-based position and in the order asked for: pick(ten, {9, 0}) gives e9, then e0.
// The indexes are not checked, so they have to lie within the list.
Paths pick(const Paths &from, std::initializer_list<int> indexes)
{
    Paths out;
    for (int i : indexes)
        out.push_back(from[size_t(i)]);
    return out;
}

// Builds the bytes a settings file is expected to hold: each entry ends in CR LF, the last one
// too, and an empty list gives no bytes at all.
std::string lines(const Paths &paths)
{
    std::string bytes;
    for (const std::string &p : paths)
        bytes += "FilePass=" + p + "\r\n";
    return bytes;
}

} // namespace

TEST(RecentReading, OneLineGivesItsStrippedEntryOrNothing)
{
    using namespace std::string_literals;
    // The lines are std::string because one of them holds a zero byte, which the s suffix keeps
    // inside the literal. That literal is also split after \x1F: without the break, the F of
    // FilePass would be read as one more hex digit.
    struct Case {
        std::string line;
        std::optional<std::string> entry;
    } cases[] = {
        {"FilePass=D:\\texts\\a.fxt", "D:\\texts\\a.fxt"},
        {"  FilePass=  D:\\texts\\a.fxt  ", "D:\\texts\\a.fxt"},
        {"\t\x01\x1F" "FilePass=\x20\x10/a b.fxt\x00\x20"s, "/a b.fxt"},
        {"FilePass==x", "=x"},
        // Bytes above 0x20 are part of the path, also at its ends.
        {"FilePass=\xA0/\xC0.fxt\xFF", "\xA0/\xC0.fxt\xFF"},
        {"filepass=D:\\texts\\a.fxt", std::nullopt},
        {"FILEPASS=D:\\texts\\a.fxt", std::nullopt},
        {"Recent=D:\\texts\\a.fxt", std::nullopt},
        {"x FilePass=/a.fxt", std::nullopt},
        {"FilePass=", std::nullopt},
        {"FilePass=   \t ", std::nullopt},
        {"FilePass", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    // Bytes up to 0x20 are stripped from both ends of the line and of the value, but the blank
    // inside "/a b.fxt" stays. A value with nothing left after that is no entry, rather than an
    // empty one.
    for (const Case &c : cases)
        EXPECT_EQ(quillet::recent::RecentEntryFromLine(c.line), c.entry) << '"' << c.line << '"';
}

TEST(RecentReading, FileLineRules)
{
    struct Case {
        const char *what;
        std::string bytes;
        Paths entries;
    } cases[] = {
        {"CR LF lines", "FilePass=/a\r\nFilePass=/b\r\n", {"/a", "/b"}},
        {"LF lines", "FilePass=/a\nFilePass=/b\n", {"/a", "/b"}},
        {"a lone CR is dropped and ends nothing", "FilePass=/a\r/b\r\nFilePass=/c\r", {"/a/b", "/c"}},
        {"last line without line end", "FilePass=/a\r\nFilePass=/b", {"/a", "/b"}},
        {"Ctrl-Z ends the file", "FilePass=/a\r\n\x1A" "FilePass=/b\r\n", {"/a"}},
        {"Ctrl-Z inside a line", "FilePass=/a\x1A/b\r\nFilePass=/c\r\n", {"/a"}},
        {"ignored lines between entries",
         "[Recent]\r\n\r\nfilepass=/x\r\nFilePass=  \r\nFilePass=/a\r\n", {"/a"}},
        {"repeats kept", "FilePass=/a\r\nFilePass=/b\r\nFilePass=/a\r\n", {"/a", "/b", "/a"}},
        {"empty file", "", {}},
    };
    // Reading keeps order and repeats as they stand; duplicates are removed only when the list is
    // rewritten. Ctrl-Z ends the reading but not the entry before it: "/a\x1A/b" still gives "/a",
    // while the "/c" on the next line is lost.
    for (const Case &c : cases)
        EXPECT_EQ(quillet::recent::ReadRecentEntries(c.bytes), c.entries) << c.what;
}

// The limit on the list's length belongs to rewriting, not to reading, so twelve lines give twelve
// entries.
TEST(RecentReading, MoreThanTenLinesAreReadWhole)
{
    const Paths twelve = tenEntries(12);
    EXPECT_EQ(quillet::recent::ReadRecentEntries(lines(twelve)), twelve);
}

TEST(RecentComparing, OnlyAsciiLettersFoldCase)
{
    // Upper and lower case differ by 0x20 in ASCII, but so do "[" (0x5B) and "{" (0x7B), and the
    // bytes 0xC0 and 0xE0. A comparison that merely ignored that bit would take those pairs for
    // equal, so the fold has to check for A to Z.
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {"D:\\Texts\\A.FXT", "d:\\texts\\a.fxt", true},
        {"/home/u/a.fxt", "/home/u/a.fxt", true},
        {"/a.fxt", "/a.fxt ", false},
        {"/a.fxt", "/b.fxt", false},
        // Cyrillic case counts, in Windows-1251 and in UTF-8.
        {"/\xC0.fxt", "/\xE0.fxt", false},
        {"/\xD0\x90.fxt", "/\xD0\xB0.fxt", false},
        // Neighbours of the letters are not letters: "[" is not "{", "@" not "`".
        {"/a[", "/A{", false},
        {"/@", "/`", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(quillet::recent::SameRecentPath(c.a, c.b), c.same) << c.a << " | " << c.b;
        // Asked the other way round as well, so that a fold applied to only one of the two
        // arguments shows up.
        EXPECT_EQ(quillet::recent::SameRecentPath(c.b, c.a), c.same) << c.b << " | " << c.a;
    }
}

// The cases fit one rule: take the first nine old entries, leave out those that name the path, and
// put the path in front if asked to. The nine are counted before anything is left out. Re-opening
// e2 in a list of ten therefore gives e2, e0, e1, e3 to e8, which is nine entries, although e9
// would still have fitted.
TEST(RecentWriting, RewriteRules)
{
    const Paths ten = tenEntries();
    struct Case {
        const char *what;
        Paths before;
        std::string path;
        // When false, the path is only taken out of the list, not written to it.
        bool putFirst;
        Paths after;
    } cases[] = {
        {"first file", {}, "/a.fxt", true, {"/a.fxt"}},
        {"new file goes on top", {"/a", "/b"}, "/c", true, {"/c", "/a", "/b"}},
        {"listed file moves to the top", {"/a", "/b", "/c"}, "/b", true, {"/b", "/a", "/c"}},
        {"top file stays alone at the top", {"/a", "/b"}, "/a", true, {"/a", "/b"}},
        {"eleventh file drops the tenth", ten, "/new", true,
         {"/new", ten[0], ten[1], ten[2], ten[3], ten[4], ten[5], ten[6], ten[7], ten[8]}},
        {"re-opening the tenth", ten, ten[9], true, pick(ten, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"re-opening the third drops the tenth", ten, ten[2], true,
         pick(ten, {2, 0, 1, 3, 4, 5, 6, 7, 8})},
        {"dropping the fourth of ten drops the tenth too", ten, ten[3], false,
         pick(ten, {0, 1, 2, 4, 5, 6, 7, 8})},
        {"dropping from a short list", {"/a", "/b", "/c"}, "/b", false, {"/a", "/c"}},
        {"dropping the last entry", {"/a"}, "/a", false, {}},
        {"a-z case folded", {"/T/A.fxt", "/b"}, "/t/a.FXT", true, {"/t/a.FXT", "/b"}},
        {"Cyrillic case kept apart", {"/\xC0.fxt"}, "/\xE0.fxt", true, {"/\xE0.fxt", "/\xC0.fxt"}},
        {"repeats all go", {"/a", "/x", "/A"}, "/a", true, {"/a", "/x"}},
        {"hand-edited long list keeps nine", tenEntries(12), "/gone", false,
         pick(tenEntries(12), {0, 1, 2, 3, 4, 5, 6, 7, 8})},
    };
    // The path is written with the spelling just given: opening "/t/a.FXT" replaces a listed
    // "/T/A.fxt".
    for (const Case &c : cases)
        EXPECT_EQ(quillet::recent::RecentFileBytes(c.path, c.putFirst, c.before), lines(c.after)) << c.what;
}

using RecentSettingsFile = RecentFolderTest;

TEST_F(RecentSettingsFile, MissingFileOrFolderCannotBeLoaded)
{
    // Starts with an entry so that a load which clears or replaces the list before failing would
    // be noticed.
    Paths list{"/kept"};
    EXPECT_FALSE(quillet::recent::RecentSettingsExist(folder));
    EXPECT_EQ(quillet::recent::LoadRecentList(folder, list), RecentLoad::Missing);

    // A folder bearing the file's name does not count as a settings file and is reported like a
    // missing one.
    std::filesystem::create_directory(folder + "QUILLET.ini");
    EXPECT_FALSE(quillet::recent::RecentSettingsExist(folder));
    EXPECT_EQ(quillet::recent::LoadRecentList(folder, list), RecentLoad::Missing);
    EXPECT_EQ(list, Paths{"/kept"});
}

TEST_F(RecentSettingsFile, LoadAppendsToTheListItIsGiven)
{
    writeSettings("FilePass=/a\r\nnoise\r\nFilePass=/b\r\n");
    // Loading adds behind what is there, so a caller that wants only the file's entries has to
    // pass an empty list.
    Paths list{"/kept"};
    EXPECT_TRUE(quillet::recent::RecentSettingsExist(folder));
    EXPECT_EQ(quillet::recent::LoadRecentList(folder, list), RecentLoad::Ok);
    EXPECT_EQ(list, (Paths{"/kept", "/a", "/b"}));
}

TEST_F(RecentSettingsFile, EmptyFileLoadsAnEmptyList)
{
    // A file without entries is a successful load, which callers can tell from a missing file by
    // the status.
    writeSettings("");
    Paths list;
    EXPECT_EQ(quillet::recent::LoadRecentList(folder, list), RecentLoad::Ok);
    EXPECT_TRUE(list.empty());
}

#ifndef _WIN32 // a read that fails: a link to /proc/self/mem
TEST_F(RecentSettingsFile, ReadFailureIsReported)
{
    // Reading this file opens fine and then fails with an I/O error.
    std::filesystem::create_symlink("/proc/self/mem", folder + "QUILLET.ini");
    // The link leads to the process's own memory, whose start is not mapped, so already the first
    // read fails and no entry is complete.
    Paths list;
    EXPECT_EQ(quillet::recent::LoadRecentList(folder, list), RecentLoad::ReadFailed);
    EXPECT_TRUE(list.empty());
}

#endif

TEST_F(RecentSettingsFile, ReadFailingPartWayKeepsTheEntriesReadWhole)
{
    const std::string first = "FilePass=/texts/a.fxt\r\n";
    writeSettings(first + "FilePass=/texts/b.fxt\r\n");
    quillet::files::IoLimits disk;
    // The first line is 9 + 12 + 2 = 23 bytes long, so 31 bytes can be read: that line whole and
    // "FilePass" of the second. The cut-off line must not become an entry.
    disk.readable = static_cast<long long>(first.size()) + 8;
    Paths list{"/kept"};
    const RecentLoad status = quillet::recent::LoadRecentList(folder, list, &disk);
    EXPECT_EQ(status, RecentLoad::ReadFailed);
    // A failed read leaves the list extended, not restored: callers that get ReadFailed still find
    // the entries read before the failure.
    EXPECT_EQ(list, (Paths{"/kept", "/texts/a.fxt"}));
}

TEST_F(RecentSettingsFile, StoreWritesTheFileAndReadsItBack)
{
    // The list goes in as the caller's knowledge and comes back as what was written, so it matches
    // the file after each successful store.
    Paths list;
    EXPECT_EQ(quillet::recent::StoreRecentList(folder, "/texts/a.fxt", true, list), RecentLoad::Ok);
    EXPECT_EQ(settings(), "FilePass=/texts/a.fxt\r\n");
    EXPECT_EQ(list, Paths{"/texts/a.fxt"});

    // Paths are kept as bytes, whatever their encoding.
    const std::string odd = "/texts/\xC0\xFF \xD0\x90.fxt";
    EXPECT_EQ(quillet::recent::StoreRecentList(folder, odd, true, list), RecentLoad::Ok);
    EXPECT_EQ(settings(), lines({odd, "/texts/a.fxt"}));
    EXPECT_EQ(list, (Paths{odd, "/texts/a.fxt"}));
}

#ifndef _WIN32 // changes the current folder, which Windows keeps per drive
// A relative path (from the command line) is listed in full, so that the
// entry names the same file whatever folder the editor starts in next.
TEST_F(RecentSettingsFile, RelativePathIsStoredInFull)
{
    TempFolder work;
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the results are checked.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    // Asked back from the system instead of taken from work.path(), because the two can be spelled
    // differently, for instance when the temporary folder is reached through a symbolic link.
    const std::string here = std::filesystem::current_path().string();
    Paths list;
    const RecentLoad status = quillet::recent::StoreRecentList(folder, "./sub//rel.fxt", true, list);
    std::filesystem::current_path(before);
    EXPECT_EQ(status, RecentLoad::Ok);
    // The stored path is also tidied: the "./" and the doubled slash of "./sub//rel.fxt" are gone.
    EXPECT_EQ(settings(), lines({here + "/sub/rel.fxt"}));
    EXPECT_EQ(list, Paths{here + "/sub/rel.fxt"});
}
#endif

// A list rewritten after another editor wrote the file keeps what that
// editor added: the file's entries come first, then this list's others.
TEST_F(RecentSettingsFile, StoreKeepsWhatAnotherEditorWroteMeanwhile)
{
    Paths mine;
    ASSERT_EQ(quillet::recent::StoreRecentList(folder, "/t/a.fxt", true, mine), RecentLoad::Ok);
    // A copy, so from here on the two lists stand for two editors that started with the same entry
    // and share only the file.
    Paths theirs = mine;
    ASSERT_EQ(quillet::recent::StoreRecentList(folder, "/t/theirs.fxt", true, theirs), RecentLoad::Ok);

    // mine still holds just a.fxt, so theirs.fxt can reach the result only because the store reads
    // the file again before writing.
    ASSERT_EQ(quillet::recent::StoreRecentList(folder, "/t/b.fxt", true, mine), RecentLoad::Ok);
    EXPECT_EQ(settings(), lines({"/t/b.fxt", "/t/theirs.fxt", "/t/a.fxt"}));
    EXPECT_EQ(mine, (Paths{"/t/b.fxt", "/t/theirs.fxt", "/t/a.fxt"}));

    // Both write in turn: neither loses the other's files, each only once.
    ASSERT_EQ(quillet::recent::StoreRecentList(folder, "/t/c.fxt", true, theirs), RecentLoad::Ok);
    ASSERT_EQ(quillet::recent::StoreRecentList(folder, "/T/B.fxt", true, mine), RecentLoad::Ok);
    // The file held c, b, theirs, a before this store. "/T/B.fxt" matches the listed "/t/b.fxt"
    // apart from case, so it takes its place at the top instead of being added as a fifth entry.
    EXPECT_EQ(mine, (Paths{"/T/B.fxt", "/t/c.fxt", "/t/theirs.fxt", "/t/a.fxt"}));

    // Without a file, the list in memory is what is rewritten.
    std::filesystem::remove(folder + "QUILLET.ini");
    ASSERT_EQ(quillet::recent::StoreRecentList(folder, "/t/d.fxt", true, mine), RecentLoad::Ok);
    EXPECT_EQ(mine, (Paths{"/t/d.fxt", "/T/B.fxt", "/t/c.fxt", "/t/theirs.fxt", "/t/a.fxt"}));
}

TEST_F(RecentSettingsFile, PathTheFileCannotHoldIsRefusedAndTheListKept)
{
    // Each would read back as another path: split at the line end, cut at
    // Ctrl-Z, or stripped at its end; an empty one reads back as none. (A
    // blank at the start makes a relative path, which is stored in full.)
    const Paths refused = {"/t/notes\n.fxt", "/t/notes\r\n.fxt", "/t/a\r.fxt",
                           "/t/a\x1A.fxt", "/t/trail.fxt ", "/t/trail.fxt\t", ""};
    const std::string before = lines({"/a", "/b"});
    for (const std::string &path : refused) {
        SCOPED_TRACE(path);
        // Written anew for each path, so that a path wrongly accepted in one round cannot disturb
        // the next.
        writeSettings(before);
        Paths list{"/a", "/b"};
        // A try block instead of EXPECT_THROW, because the message is checked too. It quotes the
        // path byte for byte, including a line end.
        try {
            quillet::recent::StoreRecentList(folder, path, true, list);
            ADD_FAILURE() << "the path was stored";
        } catch (const quillet::files::PlatformError &e) {
            EXPECT_EQ(std::string(e.what()),
                      "The path \"" + path + "\" cannot be kept in the recent-files list");
        }
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(list, (Paths{"/a", "/b"}));
    }
    // Dropping an entry never needs to write the dropped path.
    writeSettings(before);
    // The path is neither listed nor storable. With putFirst false it is only compared, so the
    // call succeeds and both entries stay.
    Paths list{"/a", "/b"};
    EXPECT_EQ(quillet::recent::StoreRecentList(folder, "/t/notes\n.fxt", false, list), RecentLoad::Ok);
    EXPECT_EQ(list, (Paths{"/a", "/b"}));
}

TEST_F(RecentSettingsFile, HandEditedFileIsShownWholeAndRewrittenShort)
{
    const Paths twelve = tenEntries(12);
    Paths edited = twelve;
    // Repeats e4 at the end, which makes thirteen entries and lets the test show that loading
    // neither shortens the list nor removes the repeat.
    edited.push_back(twelve[4]);
    writeSettings(lines(edited));

    Paths list;
    ASSERT_EQ(quillet::recent::LoadRecentList(folder, list), RecentLoad::Ok);
    EXPECT_EQ(list, edited);

    EXPECT_EQ(quillet::recent::StoreRecentList(folder, twelve[4], true, list), RecentLoad::Ok);
    // Of the first nine entries, e0 to e8, e4 is taken out and put in front, which leaves nine.
    // The entries e9 to e11 and the second e4 lie beyond those nine and are gone.
    const Paths expected = pick(twelve, {4, 0, 1, 2, 3, 5, 6, 7, 8});
    EXPECT_EQ(list, expected);
    EXPECT_EQ(settings(), lines(expected));
}

TEST_F(RecentSettingsFile, DroppingTheLastEntryLeavesAnEmptyFile)
{
    writeSettings(lines({"/gone.fxt"}));
    Paths list{"/gone.fxt"};
    EXPECT_EQ(quillet::recent::StoreRecentList(folder, "/gone.fxt", false, list), RecentLoad::Ok);
    // The file is emptied, not deleted. The difference matters because a missing file is reported
    // as Missing, while an empty one loads as a valid list without entries.
    EXPECT_EQ(settings(), "");
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(quillet::recent::RecentSettingsExist(folder));
}

TEST_F(RecentSettingsFile, FailedWriteKeepsFileAndList)
{
    const std::string before = lines({"/a", "/b"});
    writeSettings(before);
    Paths list{"/a", "/b"};

    quillet::files::IoLimits fullDisk;
    // No byte can be written. Such a failure arrives as an exception, unlike a failed load, which
    // is told by the returned status.
    fullDisk.writable = 0;
    EXPECT_THROW(quillet::recent::StoreRecentList(folder, "/c", true, list, &fullDisk), quillet::files::PlatformError);

    EXPECT_EQ(settings(), before);
    EXPECT_EQ(list, (Paths{"/a", "/b"}));
    // Counts what is in the folder: the settings file should be its one entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()), 1)
        << "no temporary file is left behind";
}

#ifndef _WIN32 // access rights of a POSIX folder
TEST_F(RecentSettingsFile, WriteProtectedFolderTakesNoNewFileButRewritesTheOldOneInPlace)
{
    // Permission bits do not stop root, so the refusal expected below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // Without write permission on the folder no file can be created in it, but an existing file
    // may still be opened for writing, as that depends on the file's own permissions.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    Paths list;
    try {
        quillet::recent::StoreRecentList(folder, "/c", true, list);
        ADD_FAILURE() << "the write was not refused";
    } catch (const quillet::files::PlatformError &e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + folder + "QUILLET.ini\". Permission denied");
    }
    // settings() gives this text when there is no file, so the refused store has not left an empty
    // one behind.
    EXPECT_EQ(settings(), "<missing>");
    EXPECT_TRUE(list.empty());

    // A settings file that is there and writable is written in place.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // The file does not exist yet, so the folder has to be writable while it is made and is
    // protected again only afterwards.
    writeSettings(lines({"/a"}));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    list = {"/a"};
    // Replacing the file through a temporary one would need write permission on the folder, so the
    // store can succeed only by writing into the existing file.
    EXPECT_EQ(quillet::recent::StoreRecentList(folder, "/c", true, list), RecentLoad::Ok);
    EXPECT_EQ(settings(), lines({"/c", "/a"}));
    EXPECT_EQ(list, (Paths{"/c", "/a"}));
}
#endif
