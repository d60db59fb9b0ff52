// Spelling: the words read as the player reads them, the checker with a
// dictionary made for the tests (data/ru_RU.*) and, where installed, the
// system's Russian one, the user's word list and a document's rows.

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "spelling/documentspelling.h"
#include "spelling/spellchecker.h"
#include "spelling/spelldictionary.h"
#include "spelling/userwords.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace quillet;
using namespace quillet::spelling;

namespace {

// Windows-1251 bytes of a UTF-8 literal.
std::string cp(std::string_view utf8)
{
    std::string out;
    EXPECT_TRUE(encoding::Utf8ToCp1251(utf8, out, nullptr)) << utf8;
    return out;
}

std::string utf8(std::string_view bytes)
{
    return encoding::Cp1251ToUtf8(bytes);
}

const std::string kFixtureFolder = QUILLET_SPELLING_DATA_DIR;

std::shared_ptr<SpellDictionary> fixtureDictionary()
{
    return SpellDictionary::Load({kFixtureFolder + "/ru_RU.aff", kFixtureFolder + "/ru_RU.dic"});
}

// The misspelt words of text as UTF-8, each with its byte offset.
std::vector<std::pair<size_t, std::string>> misspelt(SpellChecker &checker, const std::string &text)
{
    std::vector<WordSpan> spans;
    const int count = checker.findMisspelt(text, &spans);
    EXPECT_EQ(count, static_cast<int>(spans.size()));
    std::vector<std::pair<size_t, std::string>> words;
    for (const WordSpan &s : spans)
        words.emplace_back(s.begin, utf8(text.substr(s.begin, s.length)));
    return words;
}

class SpellingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!SpellingAvailable())
            GTEST_SKIP() << "this build checks no spelling";
        // The shipped map writes А В Е К М Н О Р С Т Х а е о р с у х with the
        // glyphs of their Latin look-alikes.
        ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
        checker.readThroughFontMap();
        checker.setDictionary(fixtureDictionary());
    }

    SpellChecker checker;
};

TEST_F(SpellingTest, ReadsLookAlikesAsTheCyrillicLettersTheyShow)
{
    // As a save and a reopen give them: Latin H, a, o, p, e, c, x, y.
    const std::string text = cp("Haжми кнoпку и пpиeзжaй к cклaду в гopoдe");
    EXPECT_TRUE(misspelt(checker, text).empty());
    ASSERT_EQ(checker.words().size(), 8u);
    EXPECT_EQ(utf8(checker.words().reading(0)), "Нажми");
    EXPECT_EQ(utf8(checker.words().reading(5)), "складу");
    // The same words typed in Cyrillic.
    EXPECT_TRUE(misspelt(checker, cp("Нажми кнопку и приезжай к складу в городе")).empty());
}

TEST_F(SpellingTest, MarksAMisspeltWordWhereItStands)
{
    const std::string text = cp("Найди машыну и приезжай к скaлду");
    const auto words = misspelt(checker, text);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], std::make_pair(size_t(6), std::string("машыну")));
    // The span covers the bytes as they stand, Latin "a" included.
    EXPECT_EQ(words[1].first, text.size() - 6);
    EXPECT_EQ(words[1].second, "скaлду");
    // Checking changed no byte.
    EXPECT_EQ(text, cp("Найди машыну и приезжай к скaлду"));
}

TEST_F(SpellingTest, LeavesOutTokensNumbersAndLatinWords)
{
    struct Case
    {
        const char *text;
        std::vector<std::pair<size_t, std::string>> expected;
    };
    const Case cases[] = {
        // Tokens, key names included, even when they look like words.
        {"~g~Нажми ~k~~PED_FIREWEAPON~ на ~y~машине~s~", {}},
        {"~r~машыну~s~", {{3, "машыну"}}},
        // A "~" left open takes the rest of the text.
        {"Нажми ~машыну", {}},
        // Numbers, and words that hold digits.
        {"Найди 500 машин на 5-й", {{10, "машин"}}},
        // Words with Latin letters that show no Cyrillic one.
        {"Найди CJ на NRG-500 и Grove Street", {}},
        // A word of look-alikes only is Cyrillic in a Cyrillic text.
        {"Ha машине", {}},
        {"Hoc машины", {}},
        {"Xoc машины", {{0, "Xoc"}}},
        // ... but Latin in a Latin text.
        {"Hoc", {}},
        {"OK, TAXI", {}},
        // A hyphen inside a word joins it; one at its edges does not.
        {"кто-то -найди- машина-", {}},
        {"Сан-Фиерро", {}},
        {"Сан-Фиеро", {{0, "Сан-Фиеро"}}},
        // Capitals as Hunspell takes them.
        {"НАЙДИ МАШИНУ", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(misspelt(checker, cp(c.text)), c.expected) << c.text;
}

TEST_F(SpellingTest, AcceptedWordsAreRightInAnyCase)
{
    const std::string text = cp("Найди Грув-стрит и грув-стрит");
    EXPECT_EQ(misspelt(checker, text).size(), 2u);
    checker.accept(cp("ГРУВ-СТРИТ"));
    EXPECT_TRUE(misspelt(checker, text).empty());
    checker.acceptAll({cp("машыну")});
    EXPECT_TRUE(misspelt(checker, cp("Машыну")).empty());
}

TEST_F(SpellingTest, SuggestsWhatTheWordMayHaveBeenMeantAs)
{
    const std::vector<std::string> found = checker.suggestions(cp("машыну"));
    ASSERT_FALSE(found.empty());
    EXPECT_LE(found.size(), 6u);
    EXPECT_EQ(found.front(), cp("машину"));
    EXPECT_EQ(checker.dictionary()->stems(cp("машину")), std::vector<std::string> {cp("машина")});
    EXPECT_TRUE(checker.dictionary()->stems(cp("машыну")).empty());
}

TEST_F(SpellingTest, WithoutADictionaryNothingIsMisspelt)
{
    checker.setDictionary(nullptr);
    EXPECT_FALSE(checker.hasDictionary());
    EXPECT_EQ(checker.findMisspelt(cp("Найди машыну")), 0);
    EXPECT_TRUE(checker.suggestions(cp("машыну")).empty());
}

TEST(SpellDictionaryTest, FindsTheRussianDictionaryInTheFirstFolderThatHasIt)
{
    TempFolder empty;
    UseDictionaryFoldersForTesting(std::vector<std::string> {empty.folder(), kFixtureFolder});
    const std::optional<DictionaryFiles> found = FindRussianDictionary();
    ASSERT_TRUE(found);
    // Compared as paths: Windows joins the folder and the name with "\\".
    EXPECT_EQ(std::filesystem::path(found->aff), std::filesystem::path(kFixtureFolder) / "ru_RU.aff");
    EXPECT_EQ(std::filesystem::path(found->dic), std::filesystem::path(kFixtureFolder) / "ru_RU.dic");

    // Only an .aff, or no such files at all: none.
    empty.write("ru_RU.aff", "SET UTF-8\n");
    UseDictionaryFoldersForTesting(std::vector<std::string> {empty.folder()});
    EXPECT_FALSE(FindRussianDictionary());
    UseDictionaryFoldersForTesting(std::nullopt);
}

TEST(SpellDictionaryTest, AFileThatCannotBeReadIsNamed)
{
    if (!SpellingAvailable())
        GTEST_SKIP() << "this build checks no spelling";
    TempFolder folder;
    try {
        SpellDictionary::Load({kFixtureFolder + "/ru_RU.aff", folder.file("missing.dic")});
        FAIL() << "loaded";
    } catch (const files::PlatformError &error) {
        EXPECT_NE(std::string(error.what()).find(folder.file("missing.dic")), std::string::npos) << error.what();
    }
    // A dictionary in an encoding the program cannot give words in.
    folder.write("koi.aff", "SET KOI8-R\n");
    folder.write("koi.dic", "1\n\xCD\xC1\xDB\xC9\xCE\xC1\n");
    EXPECT_THROW(SpellDictionary::Load({folder.file("koi.aff"), folder.file("koi.dic")}), files::PlatformError);
}

// The system's dictionary (hunspell-ru), where it is installed.
TEST(SystemDictionaryTest, ChecksRussianGameTexts)
{
    UseDictionaryFoldersForTesting(std::nullopt);
    const std::optional<DictionaryFiles> files = FindRussianDictionary();
    if (!files || !SpellingAvailable())
        GTEST_SKIP() << "no Russian dictionary installed";
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    SpellChecker checker;
    checker.readThroughFontMap();
    checker.setDictionary(SpellDictionary::Load(*files));
    EXPECT_TRUE(misspelt(checker, cp("Дoбpo пoжaлoвaть в гopoд! ~g~Haйди ~y~мaшинy~g~ и пpиeзжaй к cклaдy.")).empty());
    EXPECT_TRUE(misspelt(checker, cp("Миссия выполнена. Награда: $500, уважение +5.")).empty());
    const auto words = misspelt(checker, cp("Ты праволил задание, CJ."));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], std::make_pair(size_t(3), std::string("праволил")));
    const std::vector<std::string> found = checker.suggestions(cp("праволил"));
    EXPECT_NE(std::find(found.begin(), found.end(), cp("провалил")), found.end());
    EXPECT_EQ(checker.dictionary()->stems(cp("машины")), std::vector<std::string> {cp("машина")});
}

TEST(UserWordsTest, AddedWordsLastAndRepeatNone)
{
    TempFolder folder;
    const std::string path = folder.file("settings/quillet/user-words.txt");
    EXPECT_TRUE(ReadUserWords(path).empty());
    AddUserWord(path, cp("Грув-стрит"));
    AddUserWord(path, cp("ГРУВ-СТРИТ")); // the same without regard to case
    AddUserWord(path, cp("Сиджей"));
    EXPECT_EQ(TempFolder::read(path), "Грув-стрит\nСиджей\n");
    EXPECT_EQ(ReadUserWords(path), (std::vector<std::string> {cp("Грув-стрит"), cp("Сиджей")}));

    // Lines another editor wrote: CR LF, a byte-order mark, a blank line and
    // a word the code page cannot hold.
    folder.write("other.txt", "\xEF\xBB\xBF" "Лос-Сантос\r\n\r\n日本\r\nВайнвуд\r\n");
    EXPECT_EQ(ReadUserWords(folder.file("other.txt")), (std::vector<std::string> {cp("Лос-Сантос"), cp("Вайнвуд")}));
}

TEST(UserWordsTest, AListThatCannotBeWrittenIsReportedAndKept)
{
    TempFolder folder;
    const std::string path = folder.write("user-words.txt", "Сиджей\n");
    std::filesystem::create_directory(folder.file("user-words.txt.d"));
    // A folder where the list should be: the write fails, nothing changes.
    const std::string blocked = folder.file("user-words.txt.d");
    EXPECT_THROW(AddUserWord(blocked, cp("Вайнвуд")), files::PlatformError);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_EQ(TempFolder::read(path), "Сиджей\n");
}

class DocumentSpellingTest : public SpellingTest
{
protected:
    document::DocumentTable table;
    DocumentSpelling spelling {checker};

    void fill(int rows)
    {
        for (int i = 0; i < rows; ++i)
            table.appendRow("R" + std::to_string(i), i % 3 == 0 ? cp("Найди машыну") : cp("Найди машину"));
        spelling.reset(table.rowCount());
    }
};

TEST_F(DocumentSpellingTest, ChecksTheRowsInViewFirstAndTheRestInSlices)
{
    fill(3000);
    EXPECT_EQ(spelling.checkedRows(), 0);
    EXPECT_EQ(spelling.misspeltIn(2000), -1);
    spelling.checkRows(table, 1998, 2003);
    EXPECT_EQ(spelling.checkedRows(), 6);
    EXPECT_EQ(spelling.misspeltIn(1998), 1);
    EXPECT_EQ(spelling.misspeltIn(1999), 0);
    EXPECT_EQ(spelling.misspeltWords(), 2);

    // No time at all still checks a few rows, so the work goes on.
    EXPECT_FALSE(spelling.checkSome(table, std::chrono::nanoseconds(0)));
    EXPECT_GT(spelling.checkedRows(), 6);
    while (!spelling.checkSome(table, std::chrono::milliseconds(1))) {
    }
    EXPECT_TRUE(spelling.allChecked());
    EXPECT_EQ(spelling.misspeltWords(), 1000);
}

TEST_F(DocumentSpellingTest, FollowsEditsInsertsAndRemovals)
{
    fill(9); // rows 0, 3, 6 misspelt
    spelling.checkSome(table, std::chrono::seconds(1));
    ASSERT_EQ(spelling.misspeltWords(), 3);

    table.setText(3, cp("машыну машыну"));
    spelling.rowChanged(table, 3);
    EXPECT_EQ(spelling.misspeltIn(3), 2);
    EXPECT_EQ(spelling.misspeltWords(), 4);

    table.insertRow(1, "NEW", cp("скаалд"));
    spelling.rowsInserted(1, 1);
    EXPECT_EQ(spelling.misspeltIn(1), -1);
    EXPECT_EQ(spelling.misspeltIn(4), 2); // row 3 moved down
    spelling.checkSome(table, std::chrono::seconds(1));
    EXPECT_EQ(spelling.misspeltWords(), 5);

    table.removeRow(4);
    spelling.rowsRemoved(4, 1);
    EXPECT_EQ(spelling.misspeltWords(), 3);
    EXPECT_EQ(spelling.rowCount(), table.rowCount());

    // Next and previous misspelt row, wrapping round.
    EXPECT_EQ(spelling.step(-1, true), 0);
    EXPECT_EQ(spelling.step(0, true), 1);
    EXPECT_EQ(spelling.step(1, true), 6);
    EXPECT_EQ(spelling.step(6, true), 0);
    EXPECT_EQ(spelling.step(0, false), 6);

    // A word accepted: the rows that held it are checked again.
    checker.accept(cp("машыну"));
    spelling.recheckMisspelt();
    spelling.checkSome(table, std::chrono::seconds(1));
    EXPECT_EQ(spelling.misspeltWords(), 1);
    EXPECT_EQ(spelling.step(-1, true), 1);
}

} // namespace
