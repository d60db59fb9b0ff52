// A translation checked against its source: each row's state from a table
// of cases (tokens missing, extra, left open, unknown, key tokens, names
// differing only in case), the counts kept row by row as the document
// changes, the steps to the next row, and a source that fails to read.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "text/tokenreader.h"
#include "translation/translationcheck.h"
#include "translation/translationstates.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillet::document;
using namespace quillet::text;
using namespace quillet::translation;

namespace {

using namespace quillet::document;
using quillet::document::DocumentTable;

// Checks a translated document against its source on two levels. The free functions RowFlagsOf,
// DescribeRow, CompareTokens and SameTokens are given single rows as plain strings.
// TranslationStates is then driven as an editor would drive it: a source is set, the DocumentTable
// is changed, and the matching rowChanged, rowInserted or rowRemoved call follows each change,
// since the states learn of an edit only through that call. After such edits the counts and flags
// kept row by row are compared with those of a second TranslationStates computed from nothing.
struct FlagCase
{
    const char *what;
    std::string name;
    std::string text;
    const char *source; // nullptr: no entry of that name in the source
    // Tells the two meanings of a null source apart: with true the name is missing from a loaded
    // source and the row gets OnlyInDocument, with false no source is loaded and only the name's
    // length and the marks can set a flag.
    bool sourceOpen;
    // The whole expected value, compared for equality, so a flag too many fails the case just as a
    // missing one does.
    uint8_t flags;
    uint8_t marks = 0; // the translator's marks of the row
};

// Runs each case through the flag computation and through the descriptions, so that the two cannot
// drift apart unnoticed.
TEST(TranslationCheck, RowFlagsFromTableOfCases)
{
    // Tokens are compared by how often each kind occurs: "~n~a~n~" against "~n~b" is 2 to 1 and a
    // problem, while "~n~x~r~" against "~r~y~n~" is 1 to 1 for both kinds and passes. Flags add
    // up, so an empty text whose source is "~n~" is both Untranslated and TokenProblem. The name
    // limit lies between 7 characters, which pass, and 8, which do not.
    const std::vector<FlagCase> cases = {
        {"translated, same tokens", "A1", "Privet~n~mir", "Hello~n~world", true, 0},
        {"empty text", "A1", "", "Hello", true, Untranslated},
        {"text equal to the source", "A1", "Hello~n~", "Hello~n~", true, Untranslated},
        {"only the case differs", "A1", "hello~n~", "Hello~n~", true, 0},
        {"only spaces differ", "A1", "Hello ~n~", "Hello~n~", true, 0},
        {"only a leading space differs", "A1", " Hello", "Hello", true, 0},
        {"token missing", "A1", "Privet mir", "Hello~n~world", true, TokenProblem},
        {"token extra", "A1", "~r~Privet~n~", "Hello~n~", true, TokenProblem},
        {"count differs per kind", "A1", "~n~a~n~", "~n~b", true, TokenProblem},
        {"order is not compared", "A1", "~n~x~r~", "~r~y~n~", true, 0},
        {"a ~ left open", "A1", "Privet ~n", "Hello ~n~", true, TokenProblem},
        {"both left open alike", "A1", "Privet ~", "Hello ~", true, 0},
        {"unknown token for a known one", "A1", "~q~ Privet", "~r~ Hello", true, TokenProblem},
        {"unknown token besides the known ones", "A1", "Privet~n~ ~q~", "Hello~n~", true, TokenProblem},
        {"key token kept", "A1", "Nazhmi ~k~~PED_JUMPING~", "Press ~k~~PED_JUMPING~", true, 0},
        {"key token with another control", "A1", "Nazhmi ~k~~PED_FIREWEAPON~", "Press ~k~~PED_JUMPING~", true,
         TokenProblem},
        {"key token lost", "A1", "Nazhmi", "Press ~k~~PED_JUMPING~", true, TokenProblem},
        {"empty text loses the tokens too", "A1", "", "~n~", true, Untranslated | TokenProblem},
        {"name not in the source", "A1", "Privet", nullptr, true, OnlyInDocument},
        {"empty and not in the source", "A1", "", nullptr, true, OnlyInDocument | Untranslated},
        {"name of 8 characters", "ABCDEFGH", "Privet", "Hello", true, NameTooLong},
        {"name of 7 characters", "ABCDEFG", "Privet", "Hello", true, 0},
        {"long name without a source", "ABCDEFGH", "Privet", nullptr, false, NameTooLong},
        {"without a source nothing else", "A1", "", nullptr, false, 0},
        {"a row with an empty name is never written", "", "x", "y", true, 0},
        // A reviewed row accepts its text left as the source; nothing else.
        {"reviewed, equal to the source", "A1", "OK", "OK", true, ReviewedMark, Reviewed},
        {"reviewed, empty", "A1", "", "OK", true, Untranslated | ReviewedMark, Reviewed},
        {"reviewed, tokens missing", "A1", "Privet", "Hello~n~", true, TokenProblem | ReviewedMark, Reviewed},
        {"reviewed, not in the source", "A1", "Privet", nullptr, true, OnlyInDocument | ReviewedMark, Reviewed},
        {"reviewed, name too long", "ABCDEFGH", "Privet", "Hello", true, NameTooLong | ReviewedMark, Reviewed},
        {"needs review, translated", "A1", "Privet", "Hello", true, NeedsReviewMark, NeedsReview},
        {"needs review, equal to the source", "A1", "Hello", "Hello", true, Untranslated | NeedsReviewMark,
         NeedsReview},
        {"marks without a source", "A1", "Privet", nullptr, false, NeedsReviewMark, NeedsReview},
        {"a row with an empty name has no marks", "", "x", "y", true, 0, Reviewed},
    };
    for (const FlagCase &c : cases) {
        // A case without an entry gets an empty view only so that the comparison below has
        // something to read; its result is not checked for such a case.
        std::string_view source = c.source ? c.source : "";
        // The entry goes in as a pointer because an entry with an empty text and no entry at all
        // are different states, and only null means the latter.
        EXPECT_EQ(RowFlagsOf(c.name, c.text, c.source ? &source : nullptr, c.sourceOpen, c.marks), c.flags) << c.what;
        const bool tokensAlike = CompareTokens(source, c.text).empty();
        // SameTokens answers yes or no and CompareTokens lists the differences; they have to
        // agree, or a row could be flagged with nothing to show for it.
        if (c.source) {
            EXPECT_EQ(SameTokens(source, c.text), tokensAlike) << c.what;
        }
        // A row has a description exactly when it has a flag. The marks count here too: "OK" left
        // as "OK" and reviewed has only ReviewedMark, and still must be described.
        EXPECT_EQ(DescribeRow(c.name, c.text, c.source ? &source : nullptr, c.sourceOpen, c.marks).empty(), c.flags == 0)
            << c.what;
    }
}

// The lists are compared whole, so the order of the lines is fixed as well as their wording.
TEST(TranslationCheck, DescriptionsNameTokensAndCounts)
{
    // "~k~" and the control after it count as one token, which is why the loss is reported as a
    // single line. "~r~" occurs once on both sides and is not mentioned.
    std::string_view source = "~r~Hello~n~~n~ ~k~~PED_JUMPING~";
    EXPECT_EQ(DescribeRow("A1", "~r~Privet~n~ ~q~", &source, true),
              (std::vector<std::string> {
                  "\"~k~~PED_JUMPING~\" missing: 1 in the source, 0 here",
                  "\"~n~\" missing: 2 in the source, 1 here",
                  "\"~q~\" extra: 0 in the source, 1 here",
              }));
    std::string_view open = "Hello";
    // The name's line comes before the token lines. The "~" in "Hello ~n" never closes, so it is
    // reported as left open and not as a "~n~".
    EXPECT_EQ(DescribeRow("LONGNAME1", "Hello ~n", &open, true),
              (std::vector<std::string> {
                  "name \"LONGNAME1\" is longer than the game reads (9 characters, at most 7)",
                  "\"~\" left open extra: 0 in the source, 1 here",
              }));
    EXPECT_EQ(DescribeRow("A1", "Hello", &open, true),
              std::vector<std::string> {"untranslated: the text is the source text"});
}

// Holds the source rows and the states under test. GoogleTest builds a new fixture for each test,
// so rows that one test adds to the source do not reach the next.
class TranslationStatesTest : public ::testing::Test
{
protected:
    // Names are matched without regard to case, Cyrillic letters in the font's single-byte codes
    // included. A failed load here ends the test before its body runs.
    void SetUp() override { ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR)); }

    // Rows are appended in the order given, so a row's place in the list is the row number that
    // the expectations use.
    static DocumentTable table(const std::vector<std::pair<std::string, std::string>> &rows)
    {
        DocumentTable t;
        for (const auto &[name, text] : rows)
            t.appendRow(name, text);
        return t;
    }

    // Checks the counts against a fresh computation of the same rows.
    void expectCountsFresh(const DocumentTable &document)
    {
        // Needs the states under test to have been given m_sourceRows as their source; with
        // another source the two results would differ for that reason alone.
        TranslationStates fresh;
        fresh.setSource(table(m_sourceRows), "src.fxt", document);
        EXPECT_EQ(states.counts(), fresh.counts());
        for (int r = 0; r < document.rowCount(); ++r)
            EXPECT_EQ(states.flags(r), fresh.flags(r)) << "row " << r;
    }

    // The order matters: sourceRowOf and onlyInSourceRows answer with these positions, GREET being
    // 0 and EXTRA 4.
    std::vector<std::pair<std::string, std::string>> m_sourceRows = {
        {"GREET", "Hello~n~"}, {"BYE", "Bye"}, {"\xCA\xCB\xDE\xD7", "Key"}, {"JUMP", "~k~~PED_JUMPING~"},
        {"EXTRA", "Only here"},
    };
    TranslationStates states;
};

// Follows one document through a source being set, closed and set again, with rows inserted and
// removed while there is none.
TEST_F(TranslationStatesTest, MatchesNamesAsNamesCompareAndCounts)
{
    // "greet" and the small Cyrillic "ключ" match the source's capitals.
    DocumentTable doc = table({{"greet", "Privet~n~"}, {"Bye", "Bye"}, {"\xEA\xEB\xFE\xF7", "Klyuch"},
                               {"JUMP", "Prygni"}, {"NEWNAME", "Novoe"}, {"LONGNAME", "x"}});
    // The five plain counts come out as follows: 5 source rows, 3 translated (rows 0, 2 and 3), 1
    // untranslated (row 1), 3 with a problem (rows 3, 4 and 5) and 1 source entry the document
    // lacks (EXTRA). Row 3 is in two of them, since a translated row can still have lost a token.
    states.setSource(table(m_sourceRows), "src.fxt", doc);
    EXPECT_EQ(states.sourceRowOf(0), 0);
    EXPECT_EQ(states.sourceRowOf(2), 2);
    EXPECT_EQ(states.flags(0), 0);
    EXPECT_EQ(states.flags(1), Untranslated);
    EXPECT_EQ(states.flags(2), 0);
    EXPECT_EQ(states.flags(3), TokenProblem);
    EXPECT_EQ(states.flags(4), OnlyInDocument);
    EXPECT_EQ(states.flags(5), OnlyInDocument | NameTooLong);
    // "Klyuch" is also more than half as long again as "Key".
    EXPECT_EQ(states.counts(), (TranslationCounts {5, 3, 1, 3, 1, {0, 0, 0, 0, 0, 1, 0}}));
    EXPECT_EQ(states.onlyInSourceRows(), std::vector<int> {4});

    // Closing drops whatever was derived from the source but keeps the check of the name's length,
    // so LONGNAME remains as the one problem.
    states.closeSource(doc);
    EXPECT_FALSE(states.hasSource());
    EXPECT_EQ(states.flags(4), 0);
    EXPECT_EQ(states.flags(5), NameTooLong);
    EXPECT_EQ(states.counts(), (TranslationCounts {0, 0, 0, 1, 0}));
    EXPECT_EQ(states.sourceRowOf(0), -1);
    EXPECT_FALSE(states.sourceTextOf(0));

    // Rows inserted and removed without a source, then a source again.
    doc.insertRow(1, "EXTRA", "Tolko zdes");
    // The document changes first and the states are told afterwards, as they read the new row from
    // it. Without a source the row still needs its place, or the later row numbers would be off by
    // one.
    states.rowInserted(doc, 1);
    EXPECT_EQ(states.sourceRowOf(1), -1);
    EXPECT_EQ(states.flags(1), 0);
    doc.removeRow(0);
    states.rowRemoved(0);
    EXPECT_EQ(states.rowCount(), doc.rowCount());
    // EXTRA was inserted at 1 and moved to 0 when the first row went, so row 0 must now find
    // source row 4.
    states.setSource(table(m_sourceRows), "src.fxt", doc);
    EXPECT_EQ(states.sourceRowOf(0), 4);
    EXPECT_EQ(*states.sourceTextOf(0), "Only here");
    expectCountsFresh(doc);
}

// A search that only walks both tables in step would miss these rows, so the order is reversed and
// has gaps.
TEST_F(TranslationStatesTest, FindsEachRowsSourceWhateverTheOrder)
{
    // Source rows: GREET 0, BYE 1, КЛЮЧ 2, JUMP 3, EXTRA 4, a nameless row 5,
    // LAST 6. The document runs backwards, one row out of step, and holds a
    // nameless row and a row the source lacks.
    m_sourceRows.push_back({"", "no name"});
    m_sourceRows.push_back({"LAST", "End"});
    DocumentTable doc = table({{"last", "Konec"}, {"", "x"}, {"extra", "y"}, {"NEW", "z"}, {"jump", "~k~~PED_JUMPING~"},
                               {"\xEA\xEB\xFE\xF7", "k"}, {"bye", "Poka"}, {"GREET", "Privet~n~"}});
    states.setSource(table(m_sourceRows), "src.fxt", doc);
    // The nameless document row 1 gets -1 although the source has a nameless row 5: empty names
    // never match each other.
    const std::vector<int> expected {6, -1, 4, -1, 3, 2, 1, 0};
    for (int r = 0; r < doc.rowCount(); ++r)
        EXPECT_EQ(states.sourceRowOf(r), expected[static_cast<size_t>(r)]) << "row " << r;

    // Edits look the name up again wherever the row stands.
    doc.setName(7, "Greet2");
    states.rowChanged(doc, 7);
    EXPECT_EQ(states.sourceRowOf(7), -1);
    // Only GREET is reported as missing. The source's nameless row 5 has no match either and is
    // still left out.
    EXPECT_EQ(states.onlyInSourceRows(), std::vector<int> {0});
    doc.insertRow(1, "greet", "Privet~n~");
    states.rowInserted(doc, 1);
    EXPECT_EQ(states.sourceRowOf(1), 0);
    EXPECT_EQ(states.sourceRowOf(0), 6);
    EXPECT_TRUE(states.onlyInSourceRows().empty());
    // A full recomputation must give what the single steps gave. The row inserted at 1 pushed the
    // others down, so the renamed row, once 7, is now 8 and still has no match.
    states.recompute(doc);
    const std::vector<int> after {6, 0, -1, 4, -1, 3, 2, 1, -1};
    for (int r = 0; r < doc.rowCount(); ++r)
        EXPECT_EQ(states.sourceRowOf(r), after[static_cast<size_t>(r)]) << "row " << r;
    expectCountsFresh(doc);
}

// Each edit is reported on its own and checked at once, so a failure points to the step that broke
// the counts.
TEST_F(TranslationStatesTest, EditsInsertsAndRemovalsKeepTheCounts)
{
    DocumentTable doc = table({{"GREET", "Hello~n~"}, {"BYE", "Bye"}});
    states.setSource(table(m_sourceRows), "src.fxt", doc);
    // Both rows still hold the source's text, which makes 2 untranslated and none translated; the
    // other 3 source entries are missing.
    EXPECT_EQ(states.counts(), (TranslationCounts {5, 0, 2, 0, 3}));

    doc.setText(0, "Privet~n~");
    states.rowChanged(doc, 0);
    EXPECT_EQ(states.counts().translated, 1);
    expectCountsFresh(doc);

    doc.setText(0, "Privet");
    states.rowChanged(doc, 0);
    EXPECT_EQ(states.flags(0), TokenProblem);
    expectCountsFresh(doc);

    // A rename moves the match: BYE is missing again, EXTRA no longer.
    doc.setName(1, "extra");
    states.rowChanged(doc, 1);
    EXPECT_EQ(states.sourceRowOf(1), 4);
    expectCountsFresh(doc);

    doc.insertRow(1, "JUMP", "~k~~PED_JUMPING~ prygni");
    states.rowInserted(doc, 1);
    EXPECT_EQ(states.flags(1), 0);
    expectCountsFresh(doc);

    doc.removeRow(0);
    states.rowRemoved(0);
    expectCountsFresh(doc);
    // JUMP and "extra" are left, which cover source rows 3 and 4. Removing GREET must return row 0
    // to the missing ones.
    EXPECT_EQ(states.onlyInSourceRows(), (std::vector<int> {0, 1, 2}));
}

// Each entry the document lacks goes after the document's row of the entry
// before it in the source; placed in that order, the grown document holds
// every source entry right after its predecessor.
TEST_F(TranslationStatesTest, MissingRowsArePlacedAfterTheirPredecessorInTheSource)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        const char *what;
        Names source, document, grown;
    };
    const Case cases[] = {
        {"between and at the end", {"A", "B", "C", "D"}, {"A", "C"}, {"A", "B", "C", "D"}},
        {"a run of them", {"A", "B", "C", "D"}, {"A", "D"}, {"A", "B", "C", "D"}},
        {"before the first", {"X", "Y", "A"}, {"A"}, {"X", "Y", "A"}},
        {"into an empty document", {"A", "B"}, {}, {"A", "B"}},
        {"rows the source lacks stay put", {"A", "B", "C"}, {"A", "N", "C"}, {"A", "B", "N", "C"}},
        {"a document in another order", {"A", "X", "B", "Y"}, {"B", "A"}, {"B", "Y", "A", "X"}},
        {"names compared case-blind", {"a", "b", "c"}, {"A", "C"}, {"A", "b", "C"}},
        {"nothing missing", {"A", "B"}, {"B", "A"}, {"B", "A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DocumentTable source, doc;
        for (const std::string &n : c.source)
            source.appendRow(n, "text");
        for (const std::string &n : c.document)
            doc.appendRow(n, "text");
        // Each case has its own states, because the fixture's source rows play no part here.
        TranslationStates s;
        EXPECT_TRUE(s.placeMissingRows().empty()); // no source yet
        s.setSource(std::move(source), "src.fxt", doc);
        const std::vector<TranslationStates::Placement> placed = s.placeMissingRows();
        // Every missing entry needs exactly one placement. Going on with a wrong number would only
        // blur the comparison of names below.
        ASSERT_EQ(placed.size(), s.onlyInSourceRows().size());
        // Each position counts the rows already placed. For A, X, B, Y against the document B, A,
        // X goes in at 2 behind A, then Y at 1 behind B, which gives B, Y, A, X.
        Names grown = c.document;
        // The name is read from the states, as the local table was moved into them. It keeps the
        // source's spelling, hence "b" between "A" and "C".
        for (const TranslationStates::Placement &p : placed)
            grown.insert(grown.begin() + p.at, std::string(s.source().row(p.sourceRow).name));
        EXPECT_EQ(grown, c.grown);
    }
}

// Row 0 is untranslated, row 1 is in order, row 2 lost its key token and row 3 is not in the
// source, so the problem rows are 2 and 3.
TEST_F(TranslationStatesTest, StepsWrapAroundInBothDirections)
{
    DocumentTable doc = table({{"GREET", "Hello~n~"}, {"BYE", "Poka"}, {"JUMP", "x"}, {"NEW", "y"}});
    states.setSource(table(m_sourceRows), "src.fxt", doc);
    // A start of -1 means no current row: forward the search begins at the first row, backward at
    // the last.
    EXPECT_EQ(states.step(-1, Untranslated, true), 0);
    EXPECT_EQ(states.step(0, Untranslated, true), 0); // the only one: back to itself
    EXPECT_EQ(states.step(0, kProblemFlags, true), 2);
    EXPECT_EQ(states.step(2, kProblemFlags, true), 3);
    EXPECT_EQ(states.step(3, kProblemFlags, true), 2);
    // Backward from 2 it passes rows 1 and 0, neither a problem row, and wraps to 3.
    EXPECT_EQ(states.step(2, kProblemFlags, false), 3);
    EXPECT_EQ(states.step(-1, kProblemFlags, false), 3);
    doc.setText(0, "Privet~n~");
    states.rowChanged(doc, 0);
    // With no such row left the answer is -1, not the row the search started from.
    EXPECT_EQ(states.step(1, Untranslated, true), -1);
}

TEST_F(TranslationStatesTest, ReadsTheSourceFileAndLeavesEverythingOnAFailedRead)
{
    TempFolder folder;
    const std::string good = folder.write("en.fxt", "# c\r\nGREET Hello\r\nBYE Bye\r\n");
    // The two names differ only in case, which makes them duplicates and the file unreadable as a
    // source.
    const std::string duplicate = folder.write("dup.fxt", "GREET Hello\r\ngreet Again\r\n");
    DocumentTable doc = table({{"GREET", "Privet"}});
    states.openSource(good, doc);
    ASSERT_TRUE(states.hasSource());
    EXPECT_EQ(states.counts(), (TranslationCounts {2, 1, 0, 0, 1}));

    // One file exists but is refused, the other does not exist. Both must throw before anything of
    // the earlier source is replaced: path, rows and counts are checked after each.
    for (const std::string &bad : {duplicate, folder.file("missing.fxt")}) {
        EXPECT_THROW(states.openSource(bad, doc), quillet::files::CommandError) << bad;
        EXPECT_EQ(states.sourcePath(), good);
        EXPECT_EQ(states.source().rowCount(), 2);
        EXPECT_EQ(states.counts(), (TranslationCounts {2, 1, 0, 0, 1}));
    }
    // Opening a source only reads the document, whether it succeeds or fails.
    EXPECT_EQ(doc.copyRows(), (std::vector<quillet::document::Row> {{"GREET", "Privet"}}));
}

} // namespace
