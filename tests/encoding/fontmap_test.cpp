// LoadFontMap on real files: the line rules of "FONTS.dtf", its failures and
// their two messages, and the shipped map.

#include "encoding/gxt2rus.h"
#include "files/textfile.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// Checks GXT2Rus::LoadFontMap on real files: how the SYMB= line is found and fitted to 144 slots,
// and what a failure does to the map. A file that cannot be opened is told through the reporter's
// showError, a read that breaks off through showMessage, and both return false. Map and reporter
// are shared by the whole process, so the fixture puts in a recording reporter for each test and
// gives the old one back, and most tests load a known map first to make a reset visible. The last
// tests read the shipped map and follow its slots through DisplayToGame and GameToDisplay.
const char kNotFound[] = "Файл FONTS.dtf не найден. Программа будет закрыта.";
const char kReadFailed[] = "Не удалось прочитать строку из файла";

// Keeps the two kinds of message in separate lists, so a test sees not only what was said but also
// through which call.
class RecordingReporter : public GXT2Rus::Reporter
{
public:
    void showError(const std::string &message) override { errors.push_back(message); }
    void showMessage(const std::string &message) override { messages.push_back(message); }
    std::vector<std::string> errors;
    std::vector<std::string> messages;
};

class EncodingLoadFontMap : public ::testing::Test
{
protected:
    void SetUp() override { m_previous = GXT2Rus::SetReporter(&reporter); }
    // The reporter is a member of the fixture, so GXT2Rus must let go of its address before the
    // fixture is destroyed.
    void TearDown() override { GXT2Rus::SetReporter(m_previous); }

    // Fills the map with something other than spaces, so a reset shows.
    void loadSomeMap()
    {
        GXT2Rus::LoadFontMapFromBytes("SYMB=XYZ");
        // A failed assertion in a helper ends only the helper. The test that called it runs on,
        // already marked as failed.
        ASSERT_EQ(GXT2Rus::FontMap().substr(0, 3), "XYZ");
    }

    TempFolder folder;
    RecordingReporter reporter;

private:
    GXT2Rus::Reporter *m_previous = nullptr;
};

// What FontMap() must return for the given slots: the map is 144 characters long whatever the file
// held, so "abc" is followed by 141 spaces.
std::string padded(const std::string &slots)
{
    return GXT2Rus::PadToLength(slots, 144);
}

TEST_F(EncodingLoadFontMap, LineRules)
{
    std::string longLine;
    // 150 letters, six more than the map has slots. The remainder by 64 keeps the bytes within
    // 0xC0 to 0xFF.
    for (int i = 0; i < 150; ++i)
        longLine.push_back(static_cast<char>(0xC0 + i % 64));
    const std::string hundred(100, '\xE6');
    struct Case { const char *label; std::string file; std::string slots; };
    // Each case gives the file's bytes and the slots expected before padding. The case with NUL
    // bytes states its length, 12, since the literal would otherwise end at the first NUL. There
    // the NUL inside "a\0b" stays and only those at the end go.
    const Case cases[] = {
        {"empty file", "", ""},
        {"no map line", "junk\r\nmore junk\r\n", ""},
        {"first map line only", "first\r\nSYMB=abc\r\nSYMB=xyz\r\n", "abc"},
        {"empty first map line wins", "SYMB=\r\nSYMB=abc\r\n", ""},
        {"LF alone", "SYMB=abc\nSYMB=xyz\n", "abc"},
        {"trailing spaces and tabs", "SYMB=abc \t  \t\r\n", "abc"},
        {"trailing NUL bytes", std::string("SYMB=a\0b\0\0\r\n", 12), std::string("a\0b", 3)},
        {"leading spaces kept", "SYMB=  a\r\n", "  a"},
        {"no line end", "SYMB=abc", "abc"},
        {"exact prefix only", "symb=abc\r\n SYMB=xyz\r\nSYMBX=q\r\n", ""},
        {"byte-order mark", "\xEF\xBB\xBFSYMB=abc\r\n", ""},
        {"lone CR dropped", "SYMB=a\rb\r\n", "ab"},
        {"CR-only file is one line", "x\rSYMB=abc\r", ""},
        {"Ctrl-Z ends the file", "x\r\n\x1ASYMB=abc\r\n", ""},
        {"Ctrl-Z after the map line", "SYMB=abc\r\n\x1A\r\nmore", "abc"},
        {"long line cut", "SYMB=" + longLine + "\r\n", longLine.substr(0, 144)},
        {"short line padded", "SYMB=" + hundred + "\r\n", hundred},
        {"huge line before the map", std::string(5 << 20, 'x') + "\r\nSYMB=abc", "abc"},
    };
    for (const Case &c : cases) {
        loadSomeMap();
        folder.write("FONTS.dtf", c.file);
        // A file without a map line is no failure: the load returns true, the map is all spaces
        // and nothing is reported.
        EXPECT_TRUE(GXT2Rus::LoadFontMap(folder.path().string())) << c.label;
        EXPECT_EQ(GXT2Rus::FontMap(), padded(c.slots)) << c.label;
    }
    EXPECT_TRUE(reporter.errors.empty());
    EXPECT_TRUE(reporter.messages.empty());
}

TEST_F(EncodingLoadFontMap, FolderForms)
{
    folder.write("FONTS.dtf", "SYMB=abc\r\n");
    // The folder is given with and without a slash at its end, and both must lead to the same
    // file.
    for (const std::string &f : {folder.path().string(), folder.path().string() + "/"}) {
        loadSomeMap();
        EXPECT_TRUE(GXT2Rus::LoadFontMap(f)) << f;
        EXPECT_EQ(GXT2Rus::FontMap(), padded("abc")) << f;
    }

    // An empty folder is the current directory.
    const auto previous = std::filesystem::current_path();
    // The current directory belongs to the whole process. It is put back before the expectations,
    // which is why the result waits in a variable.
    std::filesystem::current_path(folder.path());
    loadSomeMap();
    bool loaded = GXT2Rus::LoadFontMap("");
    std::filesystem::current_path(previous);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(GXT2Rus::FontMap(), padded("abc"));
}

#ifndef _WIN32 // POSIX reasons, pipes and access rights
TEST_F(EncodingLoadFontMap, CannotOpen)
{
    std::filesystem::create_directory(folder.file("dir"));
    std::filesystem::create_directory(folder.file("dir/FONTS.dtf"));
    // A pipe that no one writes (reading it would wait for good) and an
    // endless device are no map files either.
    std::filesystem::create_directory(folder.file("pipe"));
    ASSERT_EQ(::mkfifo(folder.file("pipe/FONTS.dtf").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.file("zero"));
    std::filesystem::create_symlink("/dev/zero", folder.file("zero/FONTS.dtf"));
    // In order: a folder that does not exist, one without the file, a folder in the file's place,
    // the pipe and the device.
    const std::string places[] = {folder.file("missing"), folder.path().string(), folder.file("dir"),
                                  folder.file("pipe"), folder.file("zero")};
    for (const std::string &place : places) {
        loadSomeMap();
        EXPECT_FALSE(GXT2Rus::LoadFontMap(place)) << place;
        EXPECT_EQ(GXT2Rus::FontMap(), std::string(144, ' ')) << place;
        // The map is reset and the tables follow it.
        EXPECT_EQ(GXT2Rus::DisplayToGame("X\xC1"), " 6") << place;
    }
    // One error for each of the five places, and the same text for each, whatever the reason was.
    EXPECT_EQ(reporter.errors, std::vector<std::string>(std::size(places), kNotFound));
    EXPECT_TRUE(reporter.messages.empty());
}

#endif

#ifndef _WIN32 // POSIX reasons, pipes and access rights
TEST_F(EncodingLoadFontMap, CannotOpenWithoutAccess)
{
    // Access rights do not hold root back, so the file below would open and the test would fail
    // for no fault of the loader.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    std::string path = folder.write("FONTS.dtf", "SYMB=abc\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    EXPECT_FALSE(GXT2Rus::LoadFontMap(folder.path().string()));
    EXPECT_EQ(reporter.errors, std::vector<std::string>{kNotFound});
}

#endif

#ifndef _WIN32 // a read that fails: a link to /proc/self/mem
TEST_F(EncodingLoadFontMap, ReadFailure)
{
    // Reading this process's memory from address 0 fails with an I/O error
    // after the file has been opened.
    std::filesystem::create_symlink("/proc/self/mem", folder.file("FONTS.dtf"));
    loadSomeMap();
    EXPECT_FALSE(GXT2Rus::LoadFontMap(folder.path().string()));
    EXPECT_EQ(GXT2Rus::FontMap(), std::string(144, ' '));
    // The file did open, so "not found" would be wrong: a failing read is told through the other
    // call.
    EXPECT_TRUE(reporter.errors.empty());
    EXPECT_EQ(reporter.messages, std::vector<std::string>{kReadFailed});
}

#endif

TEST_F(EncodingLoadFontMap, ReadFailingPartWayKeepsTheLinesReadWhole)
{
    const std::string map = "SYMB=ABC\r\n";
    folder.write("FONTS.dtf", map + "SYMB=XYZ\r\n");
    // The map line is 10 bytes long. A limit of 13 lets it through whole with three bytes of the
    // next line, and a limit of 7 stops after "SYMB=AB".
    for (long long readable : {static_cast<long long>(map.size()) + 3, static_cast<long long>(map.size()) - 3}) {
        reporter.messages.clear();
        quillet::files::IoLimits disk;
        disk.readable = readable;
        const bool loaded = GXT2Rus::LoadFontMap(folder.path().string(), &disk);
        // The load reports failure at both limits, even when the map has been filled from the
        // whole line.
        EXPECT_FALSE(loaded) << readable;
        EXPECT_EQ(reporter.messages, std::vector<std::string>{kReadFailed}) << readable;
        // The map line read whole fills its slots; one cut off by the failure does not.
        EXPECT_EQ(GXT2Rus::FontMap(), readable > static_cast<long long>(map.size()) ? padded("ABC") : padded(""))
            << readable;
    }
}

TEST_F(EncodingLoadFontMap, WithoutReporter)
{
    RecordingReporter other;
    // SetReporter returns the reporter it replaces, so the calls here also check one another.
    EXPECT_EQ(GXT2Rus::SetReporter(&other), &reporter);
    EXPECT_EQ(GXT2Rus::SetReporter(nullptr), &other);
    // Without a reporter the failure shows only in the return value, and the load must get by
    // without one to call.
    EXPECT_FALSE(GXT2Rus::LoadFontMap(folder.file("missing")));
    // The fixture's reporter goes back in, and the null returned shows that the load left the
    // setting alone.
    EXPECT_EQ(GXT2Rus::SetReporter(&reporter), nullptr);
    EXPECT_TRUE(other.errors.empty());
    EXPECT_TRUE(reporter.errors.empty());
}

// The map shipped beside the program.
class EncodingShippedMap : public EncodingLoadFontMap
{
protected:
    // The base class goes first, so its reporter is already in place to catch anything the shipped
    // map would raise.
    void SetUp() override
    {
        EncodingLoadFontMap::SetUp();
        ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
        ASSERT_TRUE(reporter.errors.empty());
        ASSERT_TRUE(reporter.messages.empty());
    }
};

TEST_F(EncodingShippedMap, AsciiGlyphsShowThemselves)
{
    const std::string &map = GXT2Rus::FontMap();
    // Slots count from 1 and string indexes from 0. Slot n shows the character 0x1F + n, so slot 1
    // is the space and slot 94 is "}".
    for (int slot = 1; slot <= 94; ++slot)
        EXPECT_EQ(map[static_cast<size_t>(slot - 1)], static_cast<char>(0x1F + slot)) << slot;
    // Slot 95 would be "~" by the same rule but holds something else. The text below includes "~"
    // all the same, and it must pass both ways unchanged.
    EXPECT_NE(map[94], '~');

    std::string ascii;
    for (int c = 0x20; c <= 0x7E; ++c)
        ascii.push_back(static_cast<char>(c));
    EXPECT_EQ(GXT2Rus::DisplayToGame(ascii), ascii);
    EXPECT_EQ(GXT2Rus::GameToDisplay(ascii), ascii);
}

TEST_F(EncodingShippedMap, LettersWithoutLatinLookAlikeHaveHighSlots)
{
    // Letters the fallback list writes as a Latin letter of the same look.
    const std::string lookAlikes = "\xC0\xC2\xC5\xCA\xCC\xCD\xCE\xD0\xD1\xD2\xD5" // А В Е К М Н О Р С Т Х
                                   "\xE0\xE5\xEE\xF0\xF1\xF3\xF5";                // а е о р с у х
    const std::string &map = GXT2Rus::FontMap();
    for (int c = 0xC0; c <= 0xFF; ++c) {
        const char letter = static_cast<char>(c);
        // These letters may share the slot of a Latin letter, and then they could not come back as
        // themselves, so the round trip is not asked of them.
        if (lookAlikes.find(letter) != std::string::npos)
            continue;
        size_t slot = map.find(letter);
        ASSERT_NE(slot, std::string::npos) << "letter " << c << " has no slot";
        // Slot 96 corresponds to the game byte 0x1F + 96 = 0x7F, the lower bound checked next.
        // Below it a letter would take the place of an ASCII character.
        EXPECT_GE(slot + 1, 96u) << "letter " << c;
        std::string game = GXT2Rus::DisplayToGame(std::string(1, letter));
        EXPECT_GE(static_cast<unsigned char>(game[0]), 0x7F) << "letter " << c;
        EXPECT_EQ(GXT2Rus::GameToDisplay(game), std::string(1, letter)) << "letter " << c;
    }
}

} // namespace
