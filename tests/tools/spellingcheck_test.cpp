// check --spelling in-process: where the findings stand, and a machine
// without a Russian dictionary.

#include "encoding/cp1251.h"
#include "spelling/spellchecker.h"
#include "spelling/spelldictionary.h"
#include "tools/fxtconv/commandline.h"
#include "tools/fxtconv/spellingcheck.h"
#include "tests/support/tempfolder.h"
#include "tests/tools/shippedmap.h"

#include <sstream>

using namespace quillet;

namespace {

class SpellingCheckTest : public ShippedMapTest
{
protected:
    // Runs after a skipped or failed test too, so neither the dictionary folders nor the font map
    // carry over into the next test.
    void TearDown() override
    {
        spelling::UseDictionaryFoldersForTesting(std::nullopt);
        // This override hides the base version, which drops the font map, so it has to be called
        // by hand.
        ShippedMapTest::TearDown();
    }

    // Runs the tool on an empty standard input. Both strings are overwritten, so a second call
    // leaves nothing of the first one's output.
    int run(const std::vector<std::string> &args, std::string &out, std::string &err)
    {
        std::istringstream in;
        std::ostringstream o, e;
        const int status = fxtconv::RunFxtconv(args, in, o, e);
        out = o.str();
        err = e.str();
        return status;
    }
};

TEST_F(SpellingCheckTest, FindingsStandAtTheWordsLineAndColumn)
{
    if (!spelling::SpellingAvailable())
        GTEST_SKIP() << "this build checks no spelling";
    spelling::SpellChecker checker;
    // The dictionary is loaded by path, so the result does not depend on what the machine has
    // installed.
    checker.setDictionary(spelling::SpellDictionary::Load(
        {SPELLING_DATA_DIR "/ru_RU.aff", SPELLING_DATA_DIR "/ru_RU.dic"}));
    checker.readThroughFontMap();
    std::string fxt;
    for (const char *line : {"# c", "K1   машыну", "  K2 ~g~ok гopaд", "K3 город"}) {
        std::string display;
        ASSERT_TRUE(encoding::Utf8ToCp1251(line, display, nullptr));
        // Uses the font map that SetUp loaded; the checker gets game codes, as in a real file.
        fxt += GXT2Rus::DisplayToGame(display) + "\r\n";
    }
    const std::vector<fxtconv::LineMessage> found = fxtconv::CheckSpelling(fxt, checker);
    // The text starts after the spaces that follow the name, and a line may
    // start with spaces.
    EXPECT_EQ(found, (std::vector<fxtconv::LineMessage> {{2, 6, "word \"мaшынy\""}, {3, 12, "word \"гopaд\""}}));
}

TEST_F(SpellingCheckTest, WithoutARussianDictionaryNothingIsChecked)
{
    TempFolder folder;
    const std::string fxt = folder.write("a.fxt", "K1 Hello\r\n");
    // The folder holds only a.fxt, so the search finds no dictionary even where one is installed.
    spelling::UseDictionaryFoldersForTesting(std::vector<std::string> {folder.folder()});
    std::string out, err;
    // Status 2 with nothing on standard output is expected in either build; just the reason on the
    // error stream differs.
    EXPECT_EQ(run({"check", "--font-map", SHIPPED_FONT_MAP, "--spelling", fxt}, out, err), 2);
    EXPECT_EQ(out, "");
    if (spelling::SpellingAvailable())
        EXPECT_NE(err.find("no Russian dictionary is installed"), std::string::npos) << err;
    else
        EXPECT_NE(err.find("this build checks no spelling"), std::string::npos) << err;
    // Without --spelling the file is checked as ever.
    EXPECT_EQ(run({"check", "--font-map", SHIPPED_FONT_MAP, fxt}, out, err), 0) << err;
}

} // namespace
