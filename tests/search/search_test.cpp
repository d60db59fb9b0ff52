// Finding text in the document: the matcher's options and look-alike
// letters under the shipped font map, the whole-document search with "N of
// M" and wrap-around, going to a name, and Replace / Replace All with the
// name rules.

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "search/documentsearch.h"
#include "text/textmatcher.h"

#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace quillet::document;
using namespace quillet::search;
using namespace quillet::text;

namespace {

using namespace quillet::document;
using quillet::document::DocumentTable;
using quillet::document::Row;

// Windows-1251 bytes of text.
std::string cp(const QString &text)
{
    return quillet::encoding::ToCp1251(text).value();
}

std::string cp(const char16_t *text)
{
    return cp(QString::fromUtf16(text));
}

class Search : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR)); }
};

SearchOptions opts(std::initializer_list<const char *> flags)
{
    SearchOptions o;
    for (std::string f : flags) {
        if (f == "case") o.matchCase = true;
        if (f == "words") o.wholeWords = true;
        if (f == "regex") o.regularExpression = true;
        if (f == "exact") o.exactLetters = true;
    }
    return o;
}

TEST_F(Search, MatchesByOptionsAndLookAlikeLetters)
{
    struct Case {
        const char16_t *pattern;
        SearchOptions options;
        const char16_t *cell;
        std::vector<MatchSpan> expected;
    };
    const Case cases[] = {
        // Plain text, case-blind by default, Cyrillic case rules included.
        {u"car", {}, u"Car in the CAR park", {{0, 3}, {11, 3}}},
        {u"car", opts({"case"}), u"Car in the CAR park, car", {{21, 3}}},
        {u"ключ", {}, u"КЛЮЧ и Ключ", {{0, 4}, {7, 4}}},
        {u"aa", {}, u"aaaa", {{0, 2}, {2, 2}}}, // matches do not overlap
        // Look-alike letters: "Работа" saved and reopened reads "Paбoтa".
        {u"Работа", {}, u"Paбoтa", {{0, 6}}},
        {u"Работа", opts({"case"}), u"Paбoтa", {{0, 6}}},
        {u"Paбoтa", {}, u"Работа", {{0, 6}}},
        {u"Работа", opts({"exact"}), u"Paбoтa", {}},
        {u"Работа", opts({"exact"}), u"работа", {{0, 6}}},
        // у, х and а are written with the Latin glyphs y, x and a.
        {u"уха", opts({"case"}), u"yxa", {{0, 3}}},
        {u"уха", opts({"case"}), u"YXA", {}},
        // Letters the map writes apart stay apart: б is in the map itself.
        {u"б", {}, u"b", {}},
        // Whole words, Cyrillic letters counted as word characters.
        {u"car", opts({"words"}), u"car cart scar car.", {{0, 3}, {14, 3}}},
        {u"дом", opts({"words"}), u"дома дом", {{5, 3}}},
        {u"ar", opts({"words"}), u"car", {}}, // one letter before it, at the start
        {u"ar", opts({"words", "regex"}), u"car ar", {{4, 2}}},
        {u"car", opts({"words"}), u"car", {{0, 3}}},
        // Regular expressions, with look-alikes outside and inside classes.
        {u"m.n", opts({"regex"}), u"man men mon", {{0, 3}, {4, 3}, {8, 3}}},
        {u"fig", opts({"regex"}), u"FIG Fig fig", {{0, 3}, {4, 3}, {8, 3}}}, // case-blind
        {u"fig", opts({"regex", "case"}), u"FIG Fig fig", {{8, 3}}},
        {u"люди", opts({"regex"}), u"ЛЮДИ", {{0, 4}}},
        {u"a", opts({"regex"}), u"aa", {{0, 1}, {1, 1}}}, // a match right after the last
        {u"ab|b", opts({"regex"}), u"abb", {{0, 2}, {2, 1}}},
        {u"Р[а]б[о]та", opts({"regex"}), u"Paбoтa", {{0, 6}}},
        {u"Р[а-я]бота", opts({"regex"}), u"Paбoтa", {}}, // a range keeps its own letters
        // Look-alikes of both case forms: Н is written as H, so н finds H,
        // but not h, which is only a case form of that look-alike.
        {u"н", {}, u"H h Н н", {{0, 1}, {4, 1}, {6, 1}}},
        {u"н", opts({"regex"}), u"H h Н н", {{0, 1}, {4, 1}, {6, 1}}},
        {u"\\bн", opts({"regex"}), u"H h Н н", {{0, 1}, {4, 1}, {6, 1}}},
        {u"\\d+", opts({"regex"}), u"$100 и 20", {{1, 3}, {7, 2}}},
        {u"o{2}", opts({"regex"}), u"foo", {{1, 2}}},
        {u"\\bдом\\b", opts({"regex"}), u"дома дом", {{5, 3}}},
        {u"x*", opts({"regex"}), u"abc", {}}, // empty matches mark nothing
        {u"(?i)MAN", opts({"regex", "case"}), u"man", {{0, 3}}},
        // Tokens are found as they stand.
        {u"~n~", {}, u"Go~n~now", {{2, 3}}},
        {u"", {}, u"anything", {}},
    };
    for (const Case &c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        TextMatcher m(pattern, c.options);
        EXPECT_TRUE(m.isValid()) << pattern.toStdString();
        EXPECT_EQ(m.matches(cp(QString::fromUtf16(c.cell))), c.expected)
            << pattern.toStdString() << " in " << QString::fromUtf16(c.cell).toStdString();
    }
}

TEST_F(Search, LookAlikesFollowTheCurrentMap)
{
    EXPECT_EQ(LookAlikes('P'), cp(u"PР"));
    EXPECT_EQ(LookAlikes(cp(u"р")[0]), cp(u"pр"));
    EXPECT_EQ(LookAlikes(cp(u"б")[0]), cp(u"б"));
    // Without a map line every Latin letter is lost on saving: each matches
    // only itself instead of every other lost character.
    GXT2Rus::LoadFontMapFromBytes("");
    EXPECT_EQ(LookAlikes('q'), "q");
    EXPECT_TRUE(TextMatcher(QStringLiteral("q"), {}).matches("w").empty());
    // Б and б are both written as "6", which the map itself cannot write.
    EXPECT_EQ(TextMatcher(QStringLiteral("Б"), opts({"case"})).count(cp(u"б")), 1);
    EXPECT_EQ(TextMatcher(QStringLiteral("Б"), opts({"case"})).count("6"), 0);
}

// The shipped map with links that chain: Я takes the glyph of "q", so it is
// written as ц is (its fallback "q"); Ц keeps its fallback "Q", the glyph
// of Q; and "~" takes slot 95, so it is written as "(".
std::string chainedMap()
{
    std::ifstream in(QUILLET_DATA_DIR "/FONTS.dtf", std::ios::binary);
    std::string line;
    std::getline(in, line);
    std::string glyphs = line.substr(5, 144);
    glyphs[0x71 - 0x20] = cp(u"Я")[0];
    for (char &c : glyphs)
        if (c == cp(u"Ц")[0] || c == cp(u"ц")[0])
            c = ' ';
    glyphs[94] = '~';
    return "SYMB=" + glyphs + "\r\n";
}

// A regular expression of one character finds what the plain pattern
// finds, by every option: look-alikes of both case forms, and an escaped
// character keeps its look-alikes.
TEST_F(Search, RegexFindsWhatPlainSearchFindsForEveryCharacter)
{
    std::string every;
    for (int b = 1; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    for (const bool chained : {false, true}) {
        if (chained)
            GXT2Rus::LoadFontMapFromBytes(chainedMap());
        for (const SearchOptions &base : {opts({}), opts({"case"}), opts({"exact"}), opts({"case", "exact"})}) {
            SearchOptions regex = base;
            regex.regularExpression = true;
            for (int b = 0x20; b < 256; ++b) {
                const QString c = quillet::encoding::FromCp1251(std::string(1, static_cast<char>(b)));
                if (quillet::encoding::ToCp1251(c) != std::string(1, static_cast<char>(b)))
                    continue; // no character of its own
                const QString escaped = c[0].isLetterOrNumber() || c == QStringLiteral("_") ? c : QStringLiteral("\\") + c;
                EXPECT_EQ(TextMatcher(escaped, regex).matches(every), TextMatcher(c, base).matches(every))
                    << "map " << (chained ? "chained" : "shipped") << ", byte " << b << ", case "
                    << base.matchCase << ", exact " << base.exactLetters;
            }
        }
    }
}

// Where case and look-alike links chain (Я ≈ ц, ц ~ Ц, Ц ≈ Q), a letter
// matches only what shares a game code with one of its own case forms.
TEST_F(Search, CaseAndLookAlikeLinksDoNotChain)
{
    GXT2Rus::LoadFontMapFromBytes(chainedMap());
    const std::string cell = cp(u"Я я ц Ц Q q ~ (");
    auto found = [&](const char16_t *pattern, SearchOptions options) {
        std::string letters;
        for (const MatchSpan &m : TextMatcher(QString::fromUtf16(pattern), options).matches(cell))
            letters += cell.substr(static_cast<size_t>(m.start), static_cast<size_t>(m.length));
        return letters;
    };
    for (const SearchOptions &o : {opts({}), opts({"regex"})}) {
        EXPECT_EQ(found(u"Я", o), cp(u"Яяц")) << o.regularExpression;
        EXPECT_EQ(found(u"Q", o), cp(u"ЦQq")) << o.regularExpression;
        EXPECT_EQ(found(u"ц", o), cp(u"ЯцЦQ")) << o.regularExpression;
    }
    EXPECT_EQ(found(u"Я", opts({"case"})), cp(u"Яц"));
    EXPECT_EQ(found(u"\\(", opts({"regex"})), "~(");
    EXPECT_EQ(found(u"[\\(]", opts({"regex"})), "~(");
    EXPECT_EQ(found(u"[Я]", opts({"regex"})), cp(u"Яяц"));
    EXPECT_EQ(found(u"[^Я ]", opts({"regex"})), cp(u"ЦQq~("));
}

TEST_F(Search, RefusesWhatCannotMatch)
{
    TextMatcher bad(QStringLiteral("a(b"), opts({"regex"}));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.errorString().isEmpty());
    EXPECT_FALSE(bad.isActive());
    EXPECT_TRUE(bad.matches("a(b").empty());
    // A character the code page cannot hold is in no cell.
    TextMatcher foreign(QStringLiteral("日本"), {});
    EXPECT_TRUE(foreign.isValid());
    EXPECT_FALSE(foreign.isActive());
}

DocumentTable sample()
{
    DocumentTable t;
    t.appendRow("CAR1", "The car is red");
    t.appendRow("BIKE", "no match here");
    t.appendRow("CAR2", "car, car and CAR");
    t.appendRow("", "a nameless car");
    return t;
}

TEST_F(Search, CountsAndStepsThroughTheDocumentWithWrap)
{
    DocumentTable t = sample();
    DocumentSearch s;
    s.run(t, TextMatcher(QStringLiteral("car"), {}));
    // Names CAR1, CAR2 and the five texts.
    EXPECT_EQ(s.total(), 7);
    EXPECT_EQ(s.matchingRows(), (std::vector<int> {0, 2, 3}));

    std::optional<FoundMatch> m = s.firstFrom(0, 0, 0);
    ASSERT_TRUE(m);
    std::vector<FoundMatch> order {*m};
    for (int i = 0; i < 7; ++i)
        order.push_back(*s.next(order.back()));
    const std::vector<FoundMatch> expected {
        {0, kNameColumn, {0, 3}, 1}, {0, kTextColumn, {4, 3}, 2}, {2, kNameColumn, {0, 3}, 3},
        {2, kTextColumn, {0, 3}, 4}, {2, kTextColumn, {5, 3}, 5}, {2, kTextColumn, {13, 3}, 6},
        {3, kTextColumn, {11, 3}, 7}, {0, kNameColumn, {0, 3}, 1}, // wrapped
    };
    EXPECT_EQ(order, expected);
    // Backwards, wrapping from the first to the last.
    EXPECT_EQ(*s.previous(expected[0]), expected[6]);
    EXPECT_EQ(*s.previous(expected[5]), expected[4]);
    EXPECT_EQ(*s.previous(expected[3]), expected[2]);
    // From a place between matches: the next one after it.
    EXPECT_EQ(*s.firstFrom(1, kTextColumn, 0), expected[2]);
    EXPECT_EQ(*s.firstFrom(2, kTextColumn, 1), expected[4]);
    EXPECT_EQ(*s.firstFrom(3, kTextColumn, 12), expected[0]);

    SearchOptions texts;
    texts.scope = SearchScope::Texts;
    s.run(t, TextMatcher(QStringLiteral("car"), texts));
    EXPECT_EQ(s.total(), 5);
    SearchOptions names;
    names.scope = SearchScope::Names;
    s.run(t, TextMatcher(QStringLiteral("car"), names));
    EXPECT_EQ(s.total(), 2);
    s.run(t, TextMatcher(QStringLiteral("zebra"), {}));
    EXPECT_EQ(s.total(), 0);
    EXPECT_FALSE(s.firstFrom(0, 0, 0));
}

// The source a translation is made from is a third column: found by the
// scopes that name it, in row order after the row's name and text, and
// never replaced.
TEST_F(Search, TheSourceScopesSearchTheSourceColumnThatReplaceLeavesAlone)
{
    DocumentTable t = sample();
    const std::vector<std::string> source {"A car", "", "no source car", "cars"};
    DocumentSearch s;
    s.setSourceTexts([&](int row) -> std::optional<std::string_view> {
        if (row == 1)
            return std::nullopt; // a row the source lacks
        return source[static_cast<size_t>(row)];
    });
    auto in = [](SearchScope scope) {
        SearchOptions o;
        o.scope = scope;
        return TextMatcher(QStringLiteral("car"), o);
    };
    const struct { SearchScope scope; int total; } scopes[] = {
        {SearchScope::Both, 7}, {SearchScope::Names, 2}, {SearchScope::Texts, 5},
        {SearchScope::Source, 3}, {SearchScope::All, 10},
    };
    for (const auto &c : scopes) {
        s.run(t, in(c.scope));
        EXPECT_EQ(s.total(), c.total) << static_cast<int>(c.scope);
    }
    s.run(t, in(SearchScope::All));
    EXPECT_EQ(s.countIn(0, kSourceColumn), 1);
    EXPECT_EQ(s.countIn(1, kSourceColumn), 0);
    // Row 0: the name, the text, then the source.
    std::optional<FoundMatch> m = s.firstFrom(0, kNameColumn, 0);
    ASSERT_TRUE(m);
    m = s.next(*s.next(*m));
    EXPECT_EQ(*m, (FoundMatch {0, kSourceColumn, {2, 3}, 3}));
    EXPECT_EQ(s.next(*m)->row, 2);

    // Without a source column the source scopes find only names and texts.
    s.setSourceTexts(nullptr);
    s.run(t, in(SearchScope::Source));
    EXPECT_EQ(s.total(), 0);

    const std::string before(t.row(0).text);
    ReplaceOutcome one = ReplaceMatch(t, in(SearchScope::All), *m, QStringLiteral("bus"));
    EXPECT_TRUE(one.changes.empty());
    ReplaceOutcome all = ReplaceAll(t, in(SearchScope::Source), QStringLiteral("bus"), true);
    EXPECT_EQ(all.replaced, 0);
    EXPECT_EQ(t.row(0).text, before);
    all = ReplaceAll(t, in(SearchScope::All), QStringLiteral("bus"), false);
    EXPECT_EQ(all.replaced, 5); // the texts alone
}

// With the Cyrillic look-alike view on, exact letters are compared as the
// cells show them: "мaшинy" (Latin a and y, as a game file reads back)
// shows as "машину" and is found so, not as its stored letters; what a
// replacement leaves is kept byte for byte.
TEST_F(Search, ExactLettersCompareAsTheLookAlikeViewShowsThem)
{
    const std::string stored = cp(u"Mы нашли мaшинy, car");
    SearchOptions shown = opts({"exact"});
    shown.shownWithLookAlikes = true;
    const struct { const char16_t *pattern; SearchOptions options; std::vector<MatchSpan> expected; } cases[] = {
        {u"машину", opts({"exact"}), {}},
        {u"мaшинy", opts({"exact"}), {{9, 6}}},
        {u"машину", shown, {{9, 6}}},
        {u"мaшинy", shown, {}},
        {u"Мы", shown, {{0, 2}}},
        {u"car", shown, {{17, 3}}}, // a Latin word stays Latin
        {u"машину", {}, {{9, 6}}},  // look-alikes match anyway
    };
    for (const auto &c : cases) {
        SearchOptions regex = c.options;
        regex.regularExpression = true;
        for (const SearchOptions &o : {c.options, regex})
            EXPECT_EQ(TextMatcher(QString::fromUtf16(c.pattern), o).matches(stored), c.expected)
                << QString::fromUtf16(c.pattern).toStdString() << (o.regularExpression ? " (regex)" : "");
    }
    std::string out;
    ASSERT_EQ(TextMatcher(QString::fromUtf16(u"машину"), shown).replaceAllInto(stored, QStringLiteral("X"), out), 1);
    EXPECT_EQ(out, cp(u"Mы нашли X, car"));
}

TEST_F(Search, GoesToANameAsNamesCompare)
{
    DocumentTable t;
    t.appendRow("", "nameless");
    t.appendRow("KEY1", "a");
    t.appendRow(cp(u"КЛЮЧ"), "b");
    EXPECT_EQ(FindNameRow(t, "key1"), 1);
    EXPECT_EQ(FindNameRow(t, cp(u"ключ")), 2);
    EXPECT_EQ(FindNameRow(t, "KEY"), -1);
    EXPECT_EQ(FindNameRow(t, ""), -1);
}

TEST_F(Search, ReplaceAllChangesTextsAndOnlyAskedNames)
{
    DocumentTable t = sample();
    ReplaceOutcome texts = ReplaceAll(t, TextMatcher(QStringLiteral("car"), {}), QStringLiteral("bus"), false);
    EXPECT_EQ(texts.replaced, 5);
    EXPECT_EQ(texts.refusedNames, 0);
    EXPECT_EQ(texts.changes.size(), 3u); // only the changed cells are kept
    EXPECT_EQ(t.row(0).name, "CAR1");
    EXPECT_EQ(t.row(0).text, "The bus is red");
    EXPECT_EQ(t.row(2).text, "bus, bus and bus");
    EXPECT_EQ(texts.changes[1], (CellSwap {2, kTextColumn, "car, car and CAR"}));

    ReplaceOutcome names = ReplaceAll(t, TextMatcher(QStringLiteral("CAR"), {}), QStringLiteral("VAN"), true);
    EXPECT_EQ(names.replaced, 2);
    EXPECT_EQ(t.row(0).name, "VAN1");
    EXPECT_EQ(t.row(2).name, "VAN2");

    // Every replacement in a name counts, as in a text.
    t.appendRow("AXA", "");
    names = ReplaceAll(t, TextMatcher(QStringLiteral("A"), opts({"case"})), QStringLiteral("B"), true);
    EXPECT_EQ(t.row(4).name, "BXB");
    EXPECT_EQ(names.replaced, 4); // VAN1, VAN2 and the two of AXA
}

TEST_F(Search, RecountingTheRowsAReplaceAllChangedEqualsAFreshSearch)
{
    // The find bar counts only the changed rows again after a Replace All;
    // that must give what a search of the whole document gives.
    struct Case
    {
        const char16_t *pattern;
        SearchOptions options;
        const char16_t *replacement;
        bool names;
    } cases[] = {
        {u"car", {}, u"bus", false},            // texts lose their matches, names keep theirs
        {u"car", {}, u"car car", false},        // the replacement holds the pattern
        {u"car", {}, u"x", true},               // names and texts
        {u"^A|^C", opts({"regex", "case"}), u"B", true}, // refused names keep their matches
        {u"r", opts({"words"}), u"ca", false},  // nothing matches: nothing changes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.pattern).toStdString());
        DocumentTable t = sample();
        t.appendRow("A1", "car");
        t.appendRow("B1", "bus");
        t.appendRow("C1", "a car");
        const TextMatcher matcher(QString::fromUtf16(c.pattern), c.options);
        DocumentSearch recounted;
        recounted.run(t, matcher);
        ReplaceOutcome o = ReplaceAll(t, matcher, QString::fromUtf16(c.replacement), c.names);
        std::vector<int> rows;
        for (size_t i = 0; i < o.changes.size(); ++i)
            rows.push_back(o.changes.row(i));
        recounted.updateRows(rows);
        DocumentSearch fresh;
        fresh.run(t, matcher);
        EXPECT_EQ(recounted.total(), fresh.total());
        EXPECT_EQ(recounted.matchingRows(), fresh.matchingRows());
        for (int r = 0; r < t.rowCount(); ++r)
            for (int column : {kNameColumn, kTextColumn})
                EXPECT_EQ(recounted.countIn(r, column), fresh.countIn(r, column)) << r << ", " << column;
        // Stepping through every match gives the same matches and ordinals.
        std::optional<FoundMatch> a = recounted.firstFrom(0, 0, 0), b = fresh.firstFrom(0, 0, 0);
        for (int i = 0; i < fresh.total(); ++i) {
            ASSERT_TRUE(a && b);
            EXPECT_EQ(*a, *b);
            a = recounted.next(*a);
            b = fresh.next(*b);
        }
        EXPECT_EQ(a.has_value(), b.has_value());
    }
}

TEST_F(Search, ReplacedNamesKeepTheTableRules)
{
    DocumentTable t;
    t.appendRow("A1", "x");
    t.appendRow("B1", "x");
    t.appendRow("A2", "x");
    t.appendRow("C1", "x");
    // A1 -> B1 and C1 -> B1 repeat a name; A2 -> B2 is fine.
    SearchOptions names;
    names.scope = SearchScope::Names;
    names.matchCase = true;
    names.regularExpression = true;
    ReplaceOutcome o = ReplaceAll(t, TextMatcher(QStringLiteral("^A|^C"), names), QStringLiteral("B"), true);
    EXPECT_EQ(o.refusedNames, 2);
    EXPECT_EQ(o.firstRefusal, "A key with the name of \"B1\" already exists");
    EXPECT_EQ(o.changes.swaps(), (std::vector<CellSwap> {{2, kNameColumn, "A2"}}));
    EXPECT_EQ(t.row(0).name, "A1");
    EXPECT_EQ(t.row(2).name, "B2");
    EXPECT_EQ(t.row(3).name, "C1");

    o = ReplaceAll(t, TextMatcher(QStringLiteral("C"), names), QStringLiteral("C="), true);
    EXPECT_EQ(o.refusedNames, 1);
    EXPECT_EQ(o.firstRefusal, "Key may not contain equals sign (\"=\")");
    EXPECT_TRUE(o.changes.empty());

    // Names the saved line would not give back: a space, a comment start.
    o = ReplaceAll(t, TextMatcher(QStringLiteral("1$"), names), QStringLiteral(" 1"), true);
    EXPECT_EQ(o.refusedNames, 3);
    EXPECT_EQ(o.firstRefusal, "A name cannot hold a space: the file would split it");
    o = ReplaceAll(t, TextMatcher(QStringLiteral("^B"), names), QStringLiteral("//"), true);
    EXPECT_EQ(o.refusedNames, 2);
    EXPECT_EQ(o.firstRefusal, "A name cannot begin with \"#\", \";\" or \"//\": the file would read the line as a comment");
    EXPECT_TRUE(o.changes.empty());
    EXPECT_EQ(t.row(2).name, "B2");

    // One match replaced, a refused one leaves the name.
    DocumentSearch s;
    s.run(t, TextMatcher(QStringLiteral("A"), names));
    o = ReplaceMatch(t, s.matcher(), *s.firstFrom(0, 0, 0), QStringLiteral("B"));
    EXPECT_EQ(o.refusedNames, 1);
    EXPECT_EQ(t.row(0).name, "A1");
}

TEST_F(Search, ReplacementsUseCapturesAndRefuseForeignCharacters)
{
    DocumentTable t;
    t.appendRow("K", "Hello World");
    SearchOptions regex = opts({"regex", "case"});
    ReplaceOutcome o = ReplaceAll(t, TextMatcher(QStringLiteral("(\\w+) (\\w+)"), regex),
                                  QStringLiteral("\\2 \\1 \\\\"), false);
    EXPECT_EQ(t.row(0).text, "World Hello \\");
    EXPECT_EQ(o.replaced, 1);

    o = ReplaceAll(t, TextMatcher(QStringLiteral("World"), {}), QStringLiteral("世界"), false);
    EXPECT_TRUE(o.unwritable);
    EXPECT_EQ(t.row(0).text, "World Hello \\");

    DocumentSearch s;
    s.run(t, TextMatcher(QStringLiteral("hello"), {}));
    o = ReplaceMatch(t, s.matcher(), *s.firstFrom(0, 0, 0), QStringLiteral("Мир"));
    EXPECT_EQ(t.row(0).text, "World " + cp(u"Мир") + " \\");
    EXPECT_EQ(o.changes.size(), 1u);
}

} // namespace

namespace {

// Returns every match of a search in order, from the first one on.
std::vector<FoundMatch> allMatches(const DocumentSearch &s)
{
    std::vector<FoundMatch> found;
    std::optional<FoundMatch> m = s.firstFrom(0, 0, 0);
    for (int i = 0; m && i < s.total(); ++i) {
        found.push_back(*m);
        m = s.next(*m);
    }
    return found;
}

TEST_F(Search, RowUpdatesAndNarrowingAgreeWithAFullSearch)
{
    DocumentTable t = sample();
    DocumentSearch kept;
    kept.run(t, TextMatcher(QStringLiteral("car"), {}));
    // Cells edited one at a time: matches gained, lost and moved.
    const std::pair<int, const char *> edits[] = {{1, "a car at last"}, {2, "none left"}, {0, "car car car"},
                                                  {3, ""}};
    for (const auto &[row, text] : edits) {
        t.setText(row, text);
        kept.updateRow(row);
        DocumentSearch fresh;
        fresh.run(t, kept.matcher());
        EXPECT_EQ(kept.total(), fresh.total()) << row;
        EXPECT_EQ(kept.matchingRows(), fresh.matchingRows()) << row;
        EXPECT_EQ(allMatches(kept), allMatches(fresh)) << row;
    }
    // Rows inserted and removed: the rows after them keep their matches and
    // move, the new rows are searched, and the whole agrees with a search
    // of the table as it is now.
    struct Move
    {
        bool insert;
        int first;
        std::vector<std::pair<const char *, const char *>> rows; // inserted; removed: size() rows
    } moves[] = {
        {true, 0, {{"CARX", "a car"}}},                  // before everything, matching in both cells
        {true, 2, {{"N1", "none"}, {"N2", "car and car"}}}, // two in the middle, one matching
        {false, 1, {{}}},                                // a row whose cells matched nothing before it
        {false, 0, {{}, {}}},                            // the first two
        {true, t.rowCount() - 3, {{"", "car"}}},         // near the end, without a name
        {false, 3, {{}}},
        {true, 0, {{"ZZ", "zz"}}},                       // a row with no match
    };
    for (const Move &m : moves) {
        const int count = static_cast<int>(m.rows.size());
        const int first = std::min(m.first, t.rowCount() - (m.insert ? 0 : count));
        for (int i = 0; i < count; ++i) {
            if (m.insert)
                t.insertRow(first + i, m.rows[size_t(i)].first, m.rows[size_t(i)].second);
            else
                t.removeRow(first);
        }
        if (m.insert)
            kept.rowsInserted(first, count);
        else
            kept.rowsRemoved(first, count);
        DocumentSearch fresh;
        fresh.run(t, kept.matcher());
        SCOPED_TRACE(std::string(m.insert ? "insert at " : "remove at ") + std::to_string(first));
        EXPECT_EQ(kept.total(), fresh.total());
        EXPECT_EQ(kept.matchingRows(), fresh.matchingRows());
        EXPECT_EQ(allMatches(kept), allMatches(fresh));
        for (int r = 0; r < t.rowCount(); ++r)
            for (int column : {kNameColumn, kTextColumn})
                EXPECT_EQ(kept.countIn(r, column), fresh.countIn(r, column)) << r << ", " << column;
    }

    // A pattern typed on looks only at what the shorter one found.
    DocumentSearch narrowed;
    narrowed.run(t, TextMatcher(QStringLiteral("c"), {}));
    narrowed.runNarrowing(t, TextMatcher(QStringLiteral("ca"), {}));
    narrowed.runNarrowing(t, TextMatcher(QStringLiteral("car"), {}));
    DocumentSearch fresh;
    fresh.run(t, TextMatcher(QStringLiteral("car"), {}));
    EXPECT_EQ(allMatches(narrowed), allMatches(fresh));
    // Whole words cannot narrow: "ca" is no whole word where "car" is.
    EXPECT_FALSE(TextMatcher(QStringLiteral("car"), opts({"words"}))
                     .narrows(TextMatcher(QStringLiteral("ca"), opts({"words"}))));
    EXPECT_FALSE(TextMatcher(QStringLiteral("car"), {}).narrows(TextMatcher(QStringLiteral("ca"), opts({"case"}))));
}

} // namespace

namespace {

TEST_F(Search, SteppingAStaleSearchDoesNotFail)
{
    DocumentTable t = sample();
    DocumentSearch s;
    s.run(t, TextMatcher(QStringLiteral("car"), {}));
    const FoundMatch first = *s.firstFrom(0, 0, 0);
    // The matches change, or their rows go, before the search runs again.
    t.setText(0, "nothing");
    t.setName(0, "NONE");
    while (t.rowCount() > 1)
        t.removeRow(1);
    std::optional<FoundMatch> m = s.next(first);
    for (int i = 0; m && i < 10; ++i)
        m = s.next(*m);
    ASSERT_TRUE(m);
    EXPECT_EQ(s.previous(*m).has_value(), true);
    s.run(t, s.matcher());
    EXPECT_EQ(s.total(), 0);
}

} // namespace
