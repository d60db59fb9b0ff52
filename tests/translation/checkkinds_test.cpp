// The checks beyond the tokens: each kind on a table of faithful and
// faulty translations (tokens at the end, numbers inside tokens, look-alike
// letters in mixed words among them), the switches and the length share,
// the words of each finding, and the document-wide states: counts kept as
// rows change, the consistency of rows that share a source text, and the
// steps to rows that fail a kind.

#include "document/documenttable.h"
#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "encoding/lookalikes.h"
#include "translation/checkkinds.h"
#include "translation/translationstates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace quillet::translation;
using quillet::document::DocumentTable;

namespace {

// The Windows-1251 bytes of a UTF-8 literal.
std::string cp(const char *utf8)
{
    std::string out;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
    // in a function that returns a string.
    EXPECT_TRUE(quillet::encoding::Utf8ToCp1251(utf8, out, nullptr)) << utf8;
    return out;
}

class CheckKindsTest : public ::testing::Test
{
protected:
    // The font map must be loaded before a test body builds its CyrillicLookAlikes. A fatal
    // failure here keeps the body from running without the map.
    void SetUp() override { ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR)); }

    // Returns where kind finds a fault in translation against source.
    std::optional<size_t> find(CheckKind kind, const std::string &source, const std::string &translation,
                               const CheckSettings &settings = {})
    {
        const quillet::encoding::CyrillicLookAlikes lookAlikes;
        RowContext row;
        row.source = source;
        row.translation = translation;
        // The row only points at the settings and the look-alikes. Both outlive the call below,
        // also when settings is the temporary made for the default argument, which lives until the
        // caller's full expression ends.
        row.settings = &settings;
        row.lookAlikes = &lookAlikes;
        // The kind's own function is called directly, not through FindChecks, so one case tests
        // one kind whatever else is wrong with the text. Indexing by the enum's value needs the
        // list to stand in the enum's order.
        return CheckKinds()[static_cast<size_t>(kind)].find(row);
    }
};

// One row of the table below: a source and its translation, judged by a single kind.
struct KindCase
{
    const char *what;
    CheckKind kind;
    const char *source;      // UTF-8
    const char *translation; // UTF-8
    // Counted in the Windows-1251 text, where each letter is one byte: in "Заплати $10" the number
    // starts at 9, though in UTF-8 it would start at 16.
    std::optional<size_t> at; // byte offset of the finding, nothing when faithful
};

TEST_F(CheckKindsTest, EachKindOnFaithfulAndFaultyTranslations)
{
    using K = CheckKind;
    // A fault with no character of its own still gets an offset: a lost leading space, a lost
    // number and too great a length give 0, while a lost trailing space or end mark gives the last
    // letter, 2 in "Иди". A repeated word is reported at its second occurrence, so "Иди Домой
    // домой" gives 10. The default share is 150 %: four source characters allow 4 * 1.5 = 6, so
    // six letters pass and seven fail.
    const std::vector<KindCase> cases = {
        // Spaces
        {"same spaces", K::Spaces, "Go home", "Иди домой", std::nullopt},
        {"a leading space lost", K::Spaces, " Go", "Иди", 0},
        {"a leading space added", K::Spaces, "Go", " Иди", 0},
        {"a trailing space lost", K::Spaces, "Go ", "Иди", 2},
        {"a trailing space added", K::Spaces, "Go", "Иди ", 3},
        {"a double space", K::Spaces, "Go home", "Иди  домой", 3},
        {"a double space the source has too", K::Spaces, "Go  home", "Иди  домой", std::nullopt},
        {"spaces around a token at the end", K::Spaces, "Go ~n~", "Иди ~n~", std::nullopt},
        // Repeated word
        {"no repetition", K::RepeatedWord, "In the car", "В машине", std::nullopt},
        {"a word twice", K::RepeatedWord, "In the car", "в в машине", 2},
        {"twice in other case", K::RepeatedWord, "Go home", "Иди Домой домой", 10},
        {"a word repeated after a comma is no slip", K::RepeatedWord, "Well, well", "Ну, ну", std::nullopt},
        {"a token between parts them", K::RepeatedWord, "Red~n~red", "да~n~да", std::nullopt},
        {"the source repeats it too", K::RepeatedWord, "Bye bye", "Пока пока", std::nullopt},
        // End punctuation
        {"same end", K::EndPunctuation, "Go home.", "Иди домой.", std::nullopt},
        {"period lost", K::EndPunctuation, "Go home.", "Иди домой", 8},
        {"question for exclamation", K::EndPunctuation, "Go!", "Иди?", 3},
        {"a token at the end is ignored", K::EndPunctuation, "Go home.~n~", "Иди домой.~k~~PED_JUMPING~",
         std::nullopt},
        {"a token at the end hides no fault", K::EndPunctuation, "Go home.~n~", "Иди домой~n~", 8},
        {"three dots and the ellipsis agree", K::EndPunctuation, "Wait...", "Жди\xE2\x80\xA6", std::nullopt},
        {"a colon", K::EndPunctuation, "Items:", "Вещи", 3},
        {"closing quotes are passed over", K::EndPunctuation, "He said \"go.\"", "Он сказал «иди.»",
         std::nullopt},
        {"trailing spaces are passed over", K::EndPunctuation, "Go! ", "Иди!  ", std::nullopt},
        {"neither has punctuation", K::EndPunctuation, "Go", "Иди", std::nullopt},
        // Numbers
        {"same numbers", K::Numbers, "Pay $100 in 5 days", "Заплати $100 за 5 дней", std::nullopt},
        {"a number cut", K::Numbers, "Pay $100", "Заплати $10", 9},
        {"numbers in another order", K::Numbers, "1 of 20", "20 из 1", std::nullopt},
        {"a number lost", K::Numbers, "Get 3 cars", "Угони машины", 0},
        {"a number counted once too often", K::Numbers, "5", "5 5", 2},
        {"numbers inside tokens are no numbers", K::Numbers, "~1~ cars", "~1~ машин", std::nullopt},
        {"a number against the token", K::Numbers, "~1~ cars", "1 машин", 0},
        // Length
        {"within the share", K::Length, "Hello there", "Привет тебе", std::nullopt},
        {"at the share exactly", K::Length, "abcd", "абвгде", std::nullopt},
        {"beyond the share", K::Length, "abcd", "абвгдеж", 0},
        {"tokens do not count", K::Length, "ab~k~~PED_JUMPING~", "абв~k~~PED_FIREWEAPON~", std::nullopt},
        {"an empty source is not measured", K::Length, "", "абв", std::nullopt},
        // Mixed script
        {"all Cyrillic", K::MixedScript, "Work", "Работа", std::nullopt},
        {"look-alikes the map writes alike", K::MixedScript, "Work", "Paбoтa", std::nullopt},
        {"a Latin letter without a look-alike", K::MixedScript, "Work", "Rабота", 0},
        {"a look-alike Latin letter and another", K::MixedScript, "Work", "Paбoтg", 5},
        {"Latin words beside Cyrillic ones", K::MixedScript, "Go to GTA", "Иди в GTA", std::nullopt},
        {"a key token's name is no word", K::MixedScript, "~k~~PED_JUMPING~", "Жми~k~~PED_JUMPING~", std::nullopt},
    };
    for (const KindCase &c : cases) {
        // Both texts are converted before the check, since the kinds work on Windows-1251 bytes
        // and the expected offsets count those.
        const std::string source = cp(c.source), translation = cp(c.translation);
        EXPECT_EQ(find(c.kind, source, translation), c.at)
            << c.what << " (" << CheckKinds()[static_cast<size_t>(c.kind)].key << ")";
    }
}

TEST_F(CheckKindsTest, LengthShareIsTheSettingsAndSwitchesTurnKindsOff)
{
    CheckSettings settings;
    // At 200 % four source characters allow 4 * 2 = 8, so the seven letters that fail at the
    // default share pass here, and nine fail.
    settings.lengthShare = 200;
    EXPECT_EQ(find(CheckKind::Length, "abcd", cp("абвгдеж"), settings), std::nullopt);
    EXPECT_EQ(find(CheckKind::Length, "abcd", cp("абвгдежзи"), settings), 0u);

    const quillet::encoding::CyrillicLookAlikes lookAlikes;
    // Three faults at once: a double space, a lost period, and 10 for 100. The length is no fourth
    // one: 12 characters stay under 150 % of 9, which is 13.5.
    const std::string source = "Pay $100.", translation = cp("Заплати  $10");
    RowContext row;
    row.source = source;
    row.translation = translation;
    row.lookAlikes = &lookAlikes;
    CheckSettings all;
    row.settings = &all;
    const uint16_t expected =
        CheckBit(CheckKind::Spaces) | CheckBit(CheckKind::EndPunctuation) | CheckBit(CheckKind::Numbers);
    EXPECT_EQ(FindChecks(row), expected);
    // Switching a kind off must clear its own bit and leave the others. For a kind that found
    // nothing the expected mask stays as it was.
    for (const CheckKindInfo &k : CheckKinds()) {
        CheckSettings without = all;
        without.setOn(k.kind, false);
        // This pointer is good only until the end of the turn, as the settings copy is local to
        // the loop. That is why the row is pointed back at the outer settings before it is checked
        // again.
        row.settings = &without;
        EXPECT_EQ(FindChecks(row), expected & ~CheckBit(k.kind)) << k.key;
    }
    // A row marked as correct keeps only the kinds a translator may not accept.
    row.settings = &all;
    row.reviewed = true;
    // The end punctuation finding is the one that the mark silences here; the other two survive
    // it.
    EXPECT_EQ(FindChecks(row), CheckBit(CheckKind::Spaces) | CheckBit(CheckKind::Numbers));
}

TEST_F(CheckKindsTest, FindingsAreSaidInWords)
{
    const quillet::encoding::CyrillicLookAlikes lookAlikes;
    CheckSettings settings;
    // Built so that every kind but the inconsistent one finds a fault in this one text; that kind
    // is fed by hand below.
    const std::string source = "Pay $100.", translation = cp("в в Rабота  $10 абвгдежзиклмно");
    RowContext row;
    row.source = source;
    row.translation = translation;
    row.settings = &settings;
    row.lookAlikes = &lookAlikes;
    // Inconsistency cannot be seen from a single row, so these two fields carry what the rest of
    // the document would say: one differing translation, in the row named MIS_2.
    row.otherTranslations = 1;
    row.otherNames = {"MIS_2"};
    std::vector<std::string> words;
    // The mask from FindChecks chooses which findings are put into words, so both functions must
    // agree on the same row.
    for (const CheckFinding &f : DescribeChecks(row, FindChecks(row)))
        words.push_back(f.words);
    // The order of the findings is pinned along with their words. The translation has 30
    // characters, spaces included, and 150 % of the source's 9 is 13.5, hence the length finding.
    const std::vector<std::string> expected = {
        "inconsistent: the same source text is translated otherwise in \"MIS_2\"",
        "spaces: a double space the source does not have",
        "repeated word: \"в\" twice in a row",
        "end punctuation: the source ends with \".\", this text with no punctuation",
        "numbers: the source has 100, this text 10",
        "length: 30 characters, more than 150 % of the source's 9",
        "mixed script: \"Rабота\" mixes Cyrillic with the Latin \"R\"",
    };
    EXPECT_EQ(words, expected);
    // Each key must lead back to its own kind, which also rules out two kinds sharing a key.
    for (const CheckKindInfo &k : CheckKinds())
        EXPECT_EQ(CheckKindOfKey(k.key), k.kind);
    // An unknown key gives nothing, not some default kind.
    EXPECT_EQ(CheckKindOfKey("spelling"), std::nullopt);
}

// The document against its source: rows that share a source text.
class CheckStatesTest : public CheckKindsTest
{
protected:
    // Builds a table from name and text pairs in the given order. The texts go in as they are, so
    // Cyrillic ones must have passed through cp() first.
    static DocumentTable table(const std::vector<std::pair<std::string, std::string>> &rows)
    {
        DocumentTable t;
        for (const auto &[name, text] : rows)
            t.appendRow(name, text);
        return t;
    }

    int inconsistent() const { return states.counts().checks[static_cast<size_t>(CheckKind::Inconsistent)]; }

    // Compares the states kept up step by step with new ones computed from scratch under the same
    // settings, so a row that an edit should have reached but did not shows up. It holds only
    // while the states under test are set against m_source, because that is the source the new
    // ones get.
    void expectCountsFresh(const DocumentTable &document)
    {
        TranslationStates fresh;
        fresh.setCheckSettings(states.checkSettings(), document);
        fresh.setSource(table(m_source), "src.fxt", document);
        EXPECT_EQ(states.counts(), fresh.counts());
        // The counts could agree by chance while the bits sit on the wrong rows, so each row is
        // compared too.
        for (int r = 0; r < document.rowCount(); ++r)
            EXPECT_EQ(states.checks(r), fresh.checks(r)) << "row " << r;
    }

    // Three rows share one text and form the group that can disagree; B1 stands alone and gives
    // the Numbers kind something to compare.
    std::vector<std::pair<std::string, std::string>> m_source = {
        {"A1", "Get in the car."}, {"A2", "Get in the car."}, {"A3", "Get in the car."}, {"B1", "Pay $5."},
    };
    TranslationStates states;
};

TEST_F(CheckStatesTest, RowsSharingASourceTextAreInconsistentWhenTheyDiffer)
{
    DocumentTable doc = table({{"A1", cp("Садись в машину.")}, {"A2", cp("Садись в машину.")}, {"A3", ""},
                               {"B1", cp("Плати $5.")}});
    states.setSource(table(m_source), "src.fxt", doc);
    // The empty A3 is untranslated and does not count as a differing translation, so A1 and A2
    // agree.
    EXPECT_EQ(inconsistent(), 0);

    // A3 translated otherwise: all three translated rows disagree, each named.
    doc.setText(2, cp("Полезай в авто."));
    // The table is changed first and the states are told after, since they read the new text from
    // the document passed in.
    states.rowChanged(doc, 2);
    EXPECT_TRUE(states.lastChangeReachedOtherRows());
    EXPECT_EQ(inconsistent(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(states.checks(r) & CheckBit(CheckKind::Inconsistent)) << r;
    // No other row has B1's source text, so it has nothing to disagree with.
    EXPECT_FALSE(states.checks(3) & CheckBit(CheckKind::Inconsistent));
    const std::vector<CheckFinding> said = states.describeChecks(doc, 2);
    // One finding only: the new text has no fault of its own, just the disagreement with A1 and
    // A2.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].words, "inconsistent: the same source text is translated otherwise in \"A1\", \"A2\"");
    expectCountsFresh(doc);

    // Typing on in A3 keeps the disagreement: only A3 itself changes.
    doc.setText(2, cp("Полезай в авто!"));
    // The text still differs from the other two, so their bits stay as they are and no other row
    // needs to be refreshed.
    states.rowChanged(doc, 2);
    EXPECT_FALSE(states.lastChangeReachedOtherRows());
    expectCountsFresh(doc);

    // A3 made like the others: consistent again; a row removed and put back.
    doc.setText(2, cp("Садись в машину."));
    states.rowChanged(doc, 2);
    // A1 and A2 lose their bits although their texts were not touched, so the change did reach
    // other rows.
    EXPECT_TRUE(states.lastChangeReachedOtherRows());
    EXPECT_EQ(inconsistent(), 0);
    doc.setText(0, cp("Сядь в машину."));
    states.rowChanged(doc, 0);
    // A2 and A3 still agree with each other, but each differs from A1, so the whole group of three
    // is counted.
    EXPECT_EQ(inconsistent(), 3);
    doc.removeRow(0);
    states.rowRemoved(0);
    // With A1 gone the remaining A2 and A3 are alike. Removing a row must settle its whole group,
    // not just drop the row's own count.
    EXPECT_EQ(inconsistent(), 0);
    doc.insertRow(0, "A1", cp("Сядь в машину."));
    // The row must be in the document before this call, which is given only its index and takes
    // the name and text from there.
    states.rowInserted(doc, 0);
    EXPECT_EQ(inconsistent(), 3);
    expectCountsFresh(doc);

    // Switched off, the kind is neither counted nor found.
    CheckSettings off;
    off.setOn(CheckKind::Inconsistent, false);
    // Passing the document recounts at once. A1 still differs at this point, so the drop from 3 to
    // 0 comes from the switch alone.
    states.setCheckSettings(off, doc);
    EXPECT_EQ(inconsistent(), 0);
    EXPECT_FALSE(states.checks(0) & CheckBit(CheckKind::Inconsistent));
}

TEST_F(CheckStatesTest, CountsFollowEditsAndStepsFindTheRows)
{
    // A2 has a double space and B1 says 50 where its source says 5, which gives one fault each for
    // Spaces and Numbers.
    DocumentTable doc = table({{"A1", cp("Садись в машину.")}, {"A2", cp("Садись  в машину.")}, {"A3", ""},
                               {"B1", cp("Плати $50.")}});
    states.setSource(table(m_source), "src.fxt", doc);
    // Reads the counts anew at each call, so it can be used again after an edit.
    const auto count = [&](CheckKind k) { return states.counts().checks[static_cast<size_t>(k)]; };
    EXPECT_EQ(count(CheckKind::Spaces), 1);
    EXPECT_EQ(count(CheckKind::Numbers), 1);
    // Untranslated rows are not checked: A3 is empty.
    EXPECT_EQ(states.checks(2), 0);
    // Starting at -1 means starting outside the table, so that no row is left out of the search.
    EXPECT_EQ(states.stepChecks(-1, CheckBit(CheckKind::Numbers), true), 3);
    // A row needs only one of the mask's bits. Row 3 fails Numbers itself, but the search leaves
    // its starting row and finds row 1, which fails Spaces.
    EXPECT_EQ(states.stepChecks(3, CheckBit(CheckKind::Numbers) | CheckBit(CheckKind::Spaces), true), 1);
    // No row fails this kind, which gives -1 and not the starting row.
    EXPECT_EQ(states.stepChecks(1, CheckBit(CheckKind::MixedScript), true), -1);

    doc.setText(3, cp("Плати $5."));
    states.rowChanged(doc, 3);
    EXPECT_EQ(count(CheckKind::Numbers), 0);
    expectCountsFresh(doc);

    // Without a source nothing is checked.
    states.closeSource(doc);
    // The extra parentheses keep the macro from splitting its arguments at the comma in the
    // template's list.
    EXPECT_EQ(states.counts().checks, (std::array<int, kCheckKindCount> {}));
    // A2 still holds its double space, but a fault is one only against a source text.
    EXPECT_EQ(states.checks(1), 0);
}

} // namespace
