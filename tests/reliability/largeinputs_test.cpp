// Large and odd FXT files read through the core: each must read without a
// crash into exactly the rows the file rules give, and save back.
// Files are made here at run time; times are measured in bench/, not here.

#include "tests/reliability/gametext.h"
#include "tests/support/tempfolder.h"

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "files/textfile.h"
#include "fuzz/referencerules.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using reliability::GameText;

class ReliabilityLargeInput : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR)); }

    // Writes the lines, each ended by CR LF, and reads the file back.
    void writeAndLoad(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        std::string bytes;
        for (const auto &[name, text] : entries)
            bytes += name + " " + text + "\r\n";
        quillet::files::WriteFileSafely(path, bytes);
        quillet::document::LoadFxtFile(path, table);
    }

    void expectRows(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        ASSERT_EQ(table.rowCount(), static_cast<int>(entries.size()));
        for (int i = 0; i < table.rowCount(); ++i) {
            const auto &[name, text] = entries[static_cast<size_t>(i)];
            if (table.row(i).name != name || table.row(i).text != GXT2Rus::GameToDisplay(text)) {
                ADD_FAILURE() << "row " << i << " differs from the file";
                return;
            }
        }
    }

    TempFolder folder;
    std::string path = folder.file("big.fxt");
    quillet::document::DocumentTable table;
};

TEST_F(ReliabilityLargeInput, MillionEntriesReadExactlyAndSaveBack)
{
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(1000000);
    for (size_t i = 0; i < 1000000; ++i)
        entries.emplace_back("E" + std::to_string(i), GameText(8 + i % 24, i));
    writeAndLoad(entries);
    expectRows(entries);

    const std::string saved = folder.file("saved.fxt");
    quillet::document::SaveFxtFile(saved, table);
    quillet::document::DocumentTable reread;
    quillet::document::LoadFxtFile(saved, reread);
    EXPECT_EQ(reread.rowCount(), 1000000);
    EXPECT_EQ(reread.row(999999).name, "E999999");
}

TEST_F(ReliabilityLargeInput, FiftyMegabyteFileReadsExactly)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < 100000; ++i)
        entries.emplace_back("LONG_KEY_" + std::to_string(i), GameText(500, i));
    writeAndLoad(entries);
    EXPECT_GE(std::filesystem::file_size(path), 50u * 1000 * 1000);
    expectRows(entries);
}

TEST_F(ReliabilityLargeInput, TenMegabyteLineIsOneRow)
{
    const std::string text = GameText(10 * 1024 * 1024, 7);
    writeAndLoad({{"HUGE", text}});
    expectRows({{"HUGE", text}});

    // The same line without a space is one nameless row, and is not saved.
    quillet::files::WriteFileSafely(path, text);
    quillet::document::LoadFxtFile(path, table);
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.row(0).name, "");
    EXPECT_EQ(table.row(0).text, GXT2Rus::GameToDisplay(text));
    EXPECT_EQ(quillet::document::FxtFileBytes(table).find(text.substr(0, 100)), std::string::npos);
}

// Reads bytes and compares the table with a plain second reading of the
// rules: the entries before the first refused name, and that refusal.
void expectReadAsRulesSay(const std::string &bytes)
{
    reference::Accepted want = reference::AcceptedEntries(reference::FxtEntries(bytes));
    quillet::document::DocumentTable table;
    std::string error;
    try {
        quillet::document::ReadFxtBytes(bytes, table);
    } catch (const quillet::document::NameRefused &e) {
        error = e.what();
    }
    std::string wantError;
    if (want.stop == reference::Stop::EqualsSign)
        wantError = quillet::document::EqualsSignMessage();
    else if (want.stop == reference::Stop::Duplicate)
        wantError = quillet::document::DuplicateNameMessage(want.stopName);
    EXPECT_EQ(error, wantError);
    ASSERT_EQ(table.rowCount(), static_cast<int>(want.entries.size()));
    for (int i = 0; i < table.rowCount(); ++i) {
        ASSERT_EQ(table.row(i).name, want.entries[static_cast<size_t>(i)].name) << "row " << i;
        ASSERT_EQ(table.row(i).text, GXT2Rus::GameToDisplay(want.entries[static_cast<size_t>(i)].gameText))
            << "row " << i;
    }
}

TEST_F(ReliabilityLargeInput, BinaryGarbageReadsAsTheRulesSay)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::string bytes(256 * 1024, '\0');
        for (char &c : bytes)
            c = static_cast<char>(random());
        expectReadAsRulesSay(bytes);

        // Without NUL and "=", and with many line ends and spaces, the read
        // goes on far into the file and meets duplicate names.
        for (char &c : bytes) {
            unsigned char u = static_cast<unsigned char>(c);
            if (u == 0 || c == '=')
                c = ' ';
            else if (u % 7 == 0)
                c = "\r\n \n"[u % 4];
        }
        expectReadAsRulesSay(bytes);
    }
}

TEST_F(ReliabilityLargeInput, EveryByteValueInNamesAndTexts)
{
    // One line per byte b: b inside a name, at its start where that is not
    // a comment, and inside a text. CR, LF and NUL end lines or the file,
    // a space ends the name and "=" is refused, so they stay out of names.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int b = 1; b < 256; ++b) {
        char c = static_cast<char>(b);
        std::string text = std::string("t") + c + "t";
        if (c == '\r' || c == '\n')
            continue;
        if (c != ' ' && c != '=')
            entries.emplace_back(std::string("N") + c + std::to_string(b), text);
        if (b > 0x20 && c != '=' && c != '#' && c != ';')
            entries.emplace_back(c + std::string("S") + std::to_string(b), text);
    }
    writeAndLoad(entries);
    expectRows(entries);

    // Saving writes each name upper-cased and each text converted, byte for
    // byte, whatever the bytes.
    const std::string saved = quillet::document::FxtFileBytes(table);
    size_t at = saved.find("\r\n\r\n") + 4;
    for (const quillet::document::Row &r : table.copyRows()) {
        std::string line = reference::Upper(r.name) + " " + GXT2Rus::DisplayToGame(r.text) + "\r\n";
        ASSERT_EQ(saved.substr(at, line.size()), line) << "row " << r.name;
        at += line.size();
    }
    EXPECT_EQ(at, saved.size());

    expectReadAsRulesSay(saved);
}

TEST_F(ReliabilityLargeInput, EveryByteValueAsSingleLines)
{
    // A file of every byte pair, lines ended every way; compared with the
    // rules as a whole.
    std::string bytes;
    for (int a = 0; a < 256; ++a)
        for (int b = 1; b < 256; b += 3) {
            if (a == '=' || b == '=')
                continue; // one "=" would stop the read at once
            bytes += static_cast<char>(a == 0 ? 'Z' : a);
            bytes += static_cast<char>(b);
            bytes += std::to_string(a * 256 + b);
            bytes += " x";
            bytes += static_cast<char>(b);
            bytes += (a + b) % 3 == 0 ? "\r\n" : (a + b) % 3 == 1 ? "\n" : "\r";
        }
    expectReadAsRulesSay(bytes);
}

} // namespace
