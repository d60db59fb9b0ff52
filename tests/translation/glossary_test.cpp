// The glossary: its two file formats (TBX-Basic and CSV/TSV tables), files
// that are not glossaries refused with their line, terms found in a source
// text and the agreed translation looked for in a row's translation.

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "translation/glossary.h"
#include "translation/glossaryfile.h"

#include <gtest/gtest.h>

#include <map>

using namespace quillet;
using namespace quillet::translation;

namespace {

std::string cp(std::string_view utf8)
{
    std::string out;
    EXPECT_TRUE(encoding::Utf8ToCp1251(utf8, out, nullptr)) << utf8;
    return out;
}

// The message of the refusal of bytes, or "" when they are read.
std::string refusal(std::string_view bytes)
{
    try {
        ParseGlossary(bytes, "/work/terms.txt");
    } catch (const GlossaryRefused &refused) {
        return refused.what();
    }
    return "";
}

const char kTbx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<tbx type="TBX-Basic" style="dca" xml:lang="en" xmlns="urn:iso:std:iso:30042:ed-2">
  <text><body>
    <conceptEntry id="c1">
      <langSec xml:lang="en"><termSec><term>Grove Street</term></termSec></langSec>
      <langSec xml:lang="ru"><termSec><term>Грув-стрит</term>
        <note>the home street</note></termSec></langSec>
    </conceptEntry>
    <conceptEntry id="c2">
      <langSec xml:lang="ru-RU"><termSec><term>склад</term></termSec></langSec>
      <langSec xml:lang="en-US"><termSec><term>warehouse</term></termSec></langSec>
    </conceptEntry>
    <conceptEntry id="c3">
      <langSec xml:lang="en"><termSec><term>only English</term></termSec></langSec>
    </conceptEntry>
  </body></text>
</tbx>
)";

} // namespace

TEST(Glossary, ReadsTbxAndTables)
{
    const Glossary tbx = ParseGlossary(kTbx, "terms.tbx");
    ASSERT_EQ(tbx.terms.size(), 2u); // the entry without Russian is passed over
    EXPECT_EQ(tbx.terms[0], (GlossaryTerm{"Grove Street", cp("Грув-стрит"), "the home street", 4}));
    EXPECT_EQ(tbx.terms[1].source, "warehouse");
    EXPECT_EQ(tbx.terms[1].translation, cp("склад"));

    // TBX 2 (martif, termEntry, langSet, tig).
    const Glossary old = ParseGlossary("<martif type=\"TBX-Basic\"><text><body><termEntry>"
                                       "<langSet xml:lang=\"en\"><tig><term>car</term></tig></langSet>"
                                       "<langSet xml:lang=\"ru\"><tig><term>машина</term></tig></langSet>"
                                       "</termEntry></body></text></martif>",
                                       "old.tbx");
    ASSERT_EQ(old.terms.size(), 1u);
    EXPECT_EQ(old.terms[0].translation, cp("машина"));

    // CSV with a header, quotes, a note, a byte-order mark and CR LF; TSV.
    const Glossary csv = ParseGlossary("\xEF\xBB\xBFsource,translation,note\r\n"
                                       "Grove Street,Грув-стрит,\"home, sweet home\"\r\n"
                                       "\r\n"
                                       "\"say \"\"hi\"\"\",скажи \"привет\"\r\n",
                                       "terms.csv");
    ASSERT_EQ(csv.terms.size(), 2u);
    EXPECT_EQ(csv.terms[0], (GlossaryTerm{"Grove Street", cp("Грув-стрит"), "home, sweet home", 2}));
    EXPECT_EQ(csv.terms[1], (GlossaryTerm{"say \"hi\"", cp("скажи \"привет\""), "", 4}));
    const Glossary tsv = ParseGlossary("car\tмашина\nwarehouse\tсклад\tbig\n", "terms.tsv");
    ASSERT_EQ(tsv.terms.size(), 2u);
    EXPECT_EQ(tsv.terms[1], (GlossaryTerm{"warehouse", cp("склад"), "big", 2}));
}

TEST(Glossary, RefusesWhatIsNoGlossaryWithTheLine)
{
    struct Case
    {
        const char *bytes;
        const char *message;
    };
    const Case cases[] = {
        {"<tbx><text><body>\n<conceptEntry>\n<langSec xml:lang=\"en\"><term>x</term>\n</body></tbx>",
         "Cannot read glossary \"/work/terms.txt\": line 4: broken XML: Opening and ending tag mismatch."},
        {"<html><body/></html>", "Cannot read glossary \"/work/terms.txt\": line 1: not a TBX file: its root is <html>, not <tbx>."},
        {"<tbx><text><body/></text></tbx>",
         "Cannot read glossary \"/work/terms.txt\": line 1: the file holds no term with its translation."},
        {"car,машина\nwarehouse\n",
         "Cannot read glossary \"/work/terms.txt\": line 2: no translation: a glossary line holds a source term and "
         "its translation, separated by a comma or a tab."},
        {"car,машина\nbad,\"open\n", "Cannot read glossary \"/work/terms.txt\": line 2: a quote that is not closed."},
        {"a,b,c,d\n", "Cannot read glossary \"/work/terms.txt\": line 1: 4 columns: a glossary line holds a source "
                      "term, its translation and an optional note."},
        {"car,\n", "Cannot read glossary \"/work/terms.txt\": line 1: the translation is empty."},
        {"just words\n", "Cannot read glossary \"/work/terms.txt\": line 1: a glossary line holds a source term and "
                         "its translation, separated by a comma or a tab."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.bytes), c.message) << c.bytes;
    // A character Windows-1251 cannot hold is named with its line.
    EXPECT_NE(refusal("car,машина\nstar,\xE2\x98\x85\n").find("line 2: "), std::string::npos);
}

TEST(Glossary, FindsTermsAndTheAgreedTranslation)
{
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    Glossary g;
    g.terms = {{"Grove Street", cp("Грув-стрит"), "", 1},
               {"Grove", cp("роща"), "", 2},
               {"car", cp("машина"), "", 3},
               {"CJ", "CJ", "", 4}};
    // Stems as a dictionary gives them, for the forms of "машина".
    const std::map<std::string, std::string> stems = {
        {cp("машина"), cp("машина")}, {cp("машину"), cp("машина")}, {cp("машины"), cp("машина")}};
    GlossaryMatcher matcher(g, [&](std::string_view word) -> std::vector<std::string> {
        auto it = stems.find(std::string(word));
        return it == stems.end() ? std::vector<std::string>{} : std::vector<std::string>{it->second};
    });

    // Whole words, case-blind, the longer term first, tokens left out.
    EXPECT_EQ(matcher.findTerms("Go to GROVE street in a ~g~car~s~, carpet"),
              (std::vector<TermMatch>{{0, 6, 12}, {2, 27, 3}}));
    EXPECT_EQ(matcher.findTerms("the grove"), (std::vector<TermMatch>{{1, 4, 5}}));
    EXPECT_TRUE(matcher.findTerms("Groves and cars").empty());

    // Faithful: the agreed words, in any case, as look-alikes, or a form.
    EXPECT_EQ(matcher.firstMiss("Drive the car to Grove Street",
                                cp("Отгони машину на ГРУВ-СТРИТ")), std::nullopt);
    EXPECT_EQ(matcher.firstMiss("car", cp("мaшины")), std::nullopt); // Latin "a"
    // As a save and a reopen give them: Latin p, y, c in small letters, and
    // T in capitals.
    EXPECT_EQ(matcher.firstMiss("Grove Street", cp("Гpyв-cтpит")), std::nullopt);
    EXPECT_EQ(matcher.firstMiss("Grove Street", cp("ГPУB-CTPИT")), std::nullopt);
    EXPECT_EQ(matcher.firstMiss("CJ's car", cp("машина CJ")), std::nullopt);
    // Faulty: another word, or no translation of the term.
    EXPECT_EQ(matcher.firstMiss("Drive the car", cp("Отгони тачку")), std::optional<int>(2));
    EXPECT_EQ(matcher.firstMiss("Grove Street", cp("Улица Грув")), std::optional<int>(0));
    EXPECT_EQ(GlossaryMissMessage(g.terms[0]), "glossary: \"Grove Street\" is translated as \"Грув-стрит\"");

    // Without stems only the word itself counts.
    GlossaryMatcher exact(g);
    EXPECT_EQ(exact.firstMiss("car", cp("машину")), std::optional<int>(2));
    EXPECT_EQ(exact.firstMiss("car", cp("машина")), std::nullopt);
}
