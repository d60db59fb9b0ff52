// The translator's marks against a source: the counts and flags they give,
// the commands that set them, updating a translation to a new source (with
// the old one and through the remembered source texts), and the word diff
// that shows what changed.

#include "document/opendocument.h"
#include "document/rowedits.h"
#include "translation/rowreview.h"
#include "translation/sourceupdate.h"
#include "translation/translationcheck.h"
#include "translation/translationstates.h"
#include "translation/worddiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillet::document;
using namespace quillet::translation;

namespace {

// Copies only names and texts; marks and notes are kept apart from the table, in the row states.
DocumentTable tableOf(const std::vector<Row> &rows)
{
    DocumentTable t;
    for (const Row &r : rows)
        t.appendRow(r.name, r.text);
    return t;
}

// A source left out means that no source text is remembered, which is not the same as remembering
// an empty one.
RowState marked(uint8_t marks, std::optional<std::string> source = {}, std::string note = {})
{
    RowState s;
    s.marks = marks;
    s.source = std::move(source);
    s.note = std::move(note);
    return s;
}

// A document against a source, its marks read through its states.
struct Translation
{
    // The table is filled directly, so the history starts without steps. The row states are handed
    // over before the source is set, and the follower is added last, once there is something
    // complete to follow.
    explicit Translation(const std::vector<Row> &rows, const std::vector<Row> &source)
    {
        for (const Row &r : rows)
            document.table().appendRow(r.name, r.text);
        states.setRowStates(&document.states());
        states.setSource(tableOf(source), "src.fxt", document.table());
        document.observers().add(follower);
    }
    // The follower is a member and is destroyed before the document, which is declared earlier, so
    // it must be taken off the observers first.
    ~Translation() { document.observers().remove(follower); }

    // Keeps the flags in step with the states, as the window does.
    struct Follower : DocumentObserver
    {
        // Holds a reference to the object it is part of, so a copied Translation would have a
        // follower that still updates the original.
        explicit Follower(Translation &t) : t(t) {}
        void rowStatesChanged(const StateChanges &changes) override
        {
            // Returns the rows that were refreshed one by one, or nothing when the whole document
            // had to be computed again. The tests read lastRows to tell the two apart.
            t.lastRows = t.states.statesChanged(t.document.table(), changes);
        }
        // New rows and edited texts take the simple way of a full pass; only changes of the marks
        // are followed row by row here.
        void rowsReplaced(bool) override { t.states.recompute(t.document.table()); }
        void cellsChanged(const CellChanges &) override { t.states.recompute(t.document.table()); }
        Translation &t;
    };

    // Takes the flags that TranslationStates computes, such as ReviewedMark, and not the stored
    // marks, such as Reviewed, that a RowState holds.
    std::vector<int> rowsMarked(uint8_t mark) const
    {
        std::vector<int> rows;
        for (int r = 0; r < states.rowCount(); ++r)
            if (states.flags(r) & mark)
                rows.push_back(r);
        return rows;
    }

    // The order of these members matters: edits is built from document, states is given a pointer
    // to its row states, and follower refers to the whole object. Members are destroyed in
    // reverse, so document goes last.
    OpenDocument document;
    RowEdits edits {document};
    TranslationStates states;
    Follower follower {*this};
    std::optional<std::vector<int>> lastRows;
};

TEST(ReviewMarks, CountAndFlagRowsAndFollowEveryChange)
{
    Translation t({{"A", "Privet"}, {"B", "OK"}, {"C", "Poka"}, {"D", ""}, {"E", "x"}},
                  {{"A", "Hello"}, {"B", "OK"}, {"C", "Bye"}, {"D", "Empty"}, {"E", "~n~"}});
    EXPECT_EQ(t.states.counts().translated, 3); // A, C and E (whose tokens differ)
    // B, whose text equals its source, and the empty D.
    EXPECT_EQ(t.states.counts().untranslated, 2);

    // B counts as untranslated and E has a token problem, so the two show what the reviewed mark
    // overrides and what it does not.
    const int bAndE[] = {1, 4};
    t.edits.setStates(ToggleReviewed(t.document.table(), t.document.states(), t.states, bAndE), "Mark Reviewed");
    ASSERT_TRUE(t.lastRows);
    EXPECT_EQ(*t.lastRows, std::vector<int>({1, 4})); // followed row by row
    EXPECT_EQ(t.states.flags(1), ReviewedMark);       // left as its source, and accepted so
    EXPECT_EQ(t.states.flags(4), TokenProblem | ReviewedMark);
    const int a[] = {0};
    t.edits.setStates(ToggleNeedsReview(t.document.table(), t.document.states(), t.states, a), "Mark Needs Review");

    const TranslationCounts c = t.states.counts();
    // Each row falls into one of translated, untranslated and needs review: 3 + 1 + 1 = 5 rows.
    // The reviewed and problem counts lie on top of these, so E is in both of them and in
    // translated as well.
    EXPECT_EQ(c.translated, 3); // B and E, C; A needs review
    EXPECT_EQ(c.untranslated, 1);
    EXPECT_EQ(c.needsReview, 1);
    EXPECT_EQ(c.reviewed, 2);
    EXPECT_EQ(c.problems, 1); // a token problem stays one
    EXPECT_EQ(t.rowsMarked(NeedsReviewMark), std::vector<int>({0}));
    EXPECT_EQ(t.rowsMarked(ReviewedMark), std::vector<int>({1, 4}));

    // Undone, everything is as it was; a fresh pass agrees with the steps.
    t.document.history().undo();
    // Two commands were given, so two undo steps are needed; the redo further down brings back
    // only the first, the reviewed marks on B and E.
    t.document.history().undo();
    EXPECT_EQ(t.states.counts().translated, 3);
    EXPECT_EQ(t.states.counts().reviewed, 0);
    t.document.history().redo();
    // Copied before the full pass, which overwrites the counts it is to be compared with.
    TranslationCounts stepped = t.states.counts();
    t.states.recompute(t.document.table());
    EXPECT_EQ(stepped, t.states.counts());

    // A hint that misses its row: the whole document is computed again.
    StateChanges stale;
    // The last argument is the row where C is expected. It says 0, which is A's row, while C
    // stands in row 2.
    stale.add("C", {}, ViewOf(marked(Reviewed)), 0);
    t.edits.setStates(std::move(stale), "Mark Reviewed");
    EXPECT_FALSE(t.lastRows);
    // The change still lands on C, because states are found by name and the row is only a hint. B
    // and E have their marks from the redo above.
    EXPECT_EQ(t.rowsMarked(ReviewedMark), std::vector<int>({1, 2, 4}));
}

TEST(ReviewMarks, TogglesMarkAllOrClearAllAndRememberTheSource)
{
    // The middle row has no name. States are kept by name, so it can hold none, and the commands
    // must pass over it.
    Translation t({{"A", "Privet"}, {"", "nameless"}, {"B", "Poka"}}, {{"A", "Hello"}, {"B", "Bye"}});
    const RowStates &s = t.document.states();
    const int all[] = {0, 1, 2};
    const int first[] = {0};
    // Mixed: every named row gets the mark, with the source text it was reviewed against.
    t.edits.setStates(ToggleNeedsReview(t.document.table(), s, t.states, first), "Mark Needs Review");
    // Toggling clears the mark only when all the named rows have it. Here none is reviewed yet and
    // A needs review, so both get the mark, and the two marks do not stay together on A.
    t.edits.setStates(ToggleReviewed(t.document.table(), s, t.states, all), "Mark Reviewed");
    EXPECT_EQ(s.marks("A"), Reviewed); // needs review came off
    EXPECT_EQ(s.marks("B"), Reviewed);
    EXPECT_EQ(s.state("A").source, std::optional<std::string_view>("Hello"));
    // Two states for three rows: the nameless row left nothing behind.
    EXPECT_EQ(s.size(), 2u);
    // All marked: the mark comes off, the remembered source stays.
    t.edits.setStates(ToggleReviewed(t.document.table(), s, t.states, all), "Mark Reviewed");
    EXPECT_EQ(s.marks("A"), 0);
    EXPECT_EQ(s.state("B").source, std::optional<std::string_view>("Bye"));

    // Needs review cleared: looked at against the source open now.
    t.edits.setStates(ToggleNeedsReview(t.document.table(), s, t.states, first), "Mark Needs Review");
    // Written straight into the states to give A an older source text than the open one, as if the
    // source had changed since. Clearing the mark must then replace "Hello, old" with "Hello".
    t.document.states().set("A", marked(NeedsReview, std::string("Hello, old")));
    t.edits.setStates(ToggleNeedsReview(t.document.table(), s, t.states, first), "Mark Needs Review");
    EXPECT_EQ(s.marks("A"), 0);
    EXPECT_EQ(s.state("A").source, std::optional<std::string_view>("Hello"));

    t.edits.setStates(NoteChange(t.document.table(), s, 2, "ask the team"), "Note");
    EXPECT_EQ(s.state("B").note, "ask the team");
    // An empty note takes the old one away; the state itself stays, since B still remembers its
    // source.
    t.edits.setStates(NoteChange(t.document.table(), s, 2, ""), "Note");
    EXPECT_EQ(s.state("B").note, "");
}

TEST(ReviewMarks, TranslatedRowsRememberTheirSourceAndANewSourceMarksWhatChanged)
{
    // One row for each case: A is translated, B equals its source, C is translated but about to
    // need review, and D is empty.
    Translation t({{"A", "Privet"}, {"B", "Bye"}, {"C", "Poka"}, {"D", ""}},
                  {{"A", "Hello"}, {"B", "Bye"}, {"C", "Bye"}, {"D", "x"}});
    t.document.states().set("C", marked(NeedsReview, std::string("Bye, old")));
    // The line above changes the states without an edit, so the flags are computed again before
    // they are used.
    t.states.recompute(t.document.table());
    const int rows[] = {0, 1, 2, 3};
    // Unlike setStates, noteStates leaves no undo step, so remembering a source text never gets in
    // the way of the user's own undo.
    t.edits.noteStates(SourcesOfTranslatedRows(t.document.table(), t.document.states(), t.states, rows));
    const RowStates &s = t.document.states();
    EXPECT_EQ(s.state("A").source, std::optional<std::string_view>("Hello")); // translated
    EXPECT_FALSE(s.state("B").source);                                      // still the source's text
    // Overwriting this with the open source's "Bye" would lose the text the translation was made
    // from, and with it the view of what changed.
    EXPECT_EQ(s.state("C").source, std::optional<std::string_view>("Bye, old")); // waits for its review
    EXPECT_FALSE(s.state("D").source);                                      // empty
    EXPECT_EQ(t.document.history().count(), 0);                             // bookkeeping, no step

    // A new version of the source, opened without the old one.
    t.states.setSource(tableOf({{"A", "Hello!"}, {"B", "Bye"}, {"C", "Bye"}}), "new.fxt", t.document.table());
    // Compares the remembered source texts with the open source. A remembers "Hello" and now meets
    // "Hello!"; B and D remember nothing and cannot be judged.
    const StateChanges changed = ChangedSources(t.document.table(), s, t.states);
    ASSERT_EQ(changed.size(), 1u); // C already needs review
    EXPECT_EQ(changed.name(0), "A");
    EXPECT_EQ(changed.after(0).marks, NeedsReview);
    EXPECT_EQ(changed.after(0).source, std::optional<std::string_view>("Hello")); // shows what changed
}

// What one row must look like after an update. The cases stand in the order of the rows, so they
// pin the places of added rows too.
struct UpdateCase
{
    const char *name;
    std::string text;        // after the update
    uint8_t marks;           // after the update
    std::optional<std::string> source; // remembered after the update
    std::string note;
};

// The old source, the new one and a translation of the old one.
const std::vector<Row> kOld {{"KEEP", "Hello"},       {"EDIT", "Find the car"}, {"TOKN", "Go ~r~now"},
                             {"LEFT", "Press start"}, {"GONE", "Old line"},     {"OLDN", "Rename me"},
                             {"EMPT", "Empty one"}};
// NEWN has the text of the old OLDN under another name, which is how a rename is recognised. EDIT,
// TOKN, LEFT and EMPT keep their names and change their texts, TOKN only in a token.
const std::vector<Row> kNew {{"NEW1", "Brand new"}, {"KEEP", "Hello"},     {"EDIT", "Find the truck"},
                             {"TOKN", "Go ~g~now"}, {"LEFT", "Press any key"}, {"NEWN", "Rename me"},
                             {"NEW2", "Also new"},  {"EMPT", "Empty two"}};
// LEFT still holds the old source's own text, EMPT is empty, and MINE is in neither source, so an
// update has to treat each of them differently from a translated row.
const std::vector<Row> kTranslation {{"KEEP", "Privet"},     {"EDIT", "Naidi mashinu"}, {"TOKN", "Idi ~r~seichas"},
                                     {"LEFT", "Press start"}, {"GONE", "Staraya"},      {"OLDN", "Pereimenui"},
                                     {"EMPT", ""},            {"MINE", "Only mine"}};

void expectRows(const OpenDocument &document, const std::vector<UpdateCase> &expected)
{
    // Fatal, because the loop would otherwise read past the last row. It leaves only this helper;
    // the calling test goes on.
    ASSERT_EQ(document.table().rowCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const UpdateCase &c = expected[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document.table().row(static_cast<int>(i)).name, c.name);
        EXPECT_EQ(document.table().row(static_cast<int>(i)).text, c.text);
        // States are looked up by name and not by row, so this also shows that a name's marks have
        // survived the move of its row.
        const RowStateView s = document.states().state(c.name);
        EXPECT_EQ(s.marks, c.marks);
        // Turned into an optional view to match the type of the state's field; nothing remembered
        // and an empty text stay different.
        EXPECT_EQ(s.source, c.source ? std::optional<std::string_view>(*c.source) : std::nullopt);
        EXPECT_EQ(s.note, c.note);
    }
}

TEST(SourceUpdate, AgainstTheOldSourceOneUndoStepForEveryKindOfChange)
{
    for (bool removeGone : {true, false}) {
        SCOPED_TRACE(removeGone ? "gone rows removed" : "gone rows kept");
        Translation t(kTranslation, kOld);
        // These two states show what becomes of a note when its row is renamed, and of a mark when
        // its row is gone.
        t.document.states().set("OLDN", marked(0, {}, "n1"));
        t.document.states().set("GONE", marked(Reviewed));
        const DocumentTable oldSource = tableOf(kOld), newSource = tableOf(kNew);
        // Only works out the differences. The document stays as it is until apply, so the lists
        // and the summary can be read first.
        const SourceUpdate update(t.document.table(), t.document.states(), &oldSource, newSource);
        // EMPT is left out although its source text changed, because there is no translation in it
        // to look at again.
        EXPECT_EQ(update.changed(), std::vector<std::string>({"EDIT", "TOKN", "LEFT"}));
        // A renamed entry is listed here under its new name as well as among the renamed, and its
        // old name is among the gone ones.
        EXPECT_EQ(update.added(), std::vector<std::string>({"NEW1", "NEWN", "NEW2"}));
        EXPECT_EQ(update.renamed(), (std::vector<std::pair<std::string, std::string>> {{"OLDN", "NEWN"}}));
        EXPECT_EQ(update.gone(), std::vector<std::string>({"GONE", "OLDN"}));
        // Three rows changed but only two need review: LEFT held the source's own text and simply
        // takes the new one. Three entries are added with NEWN among them, hence "1 renamed".
        EXPECT_EQ(update.summary(removeGone),
                  std::string("3 rows changed (2 marked needs review), 3 entries added (1 renamed), 2 entries gone ")
                      + (removeGone ? "(removed)" : "(kept)"));

        update.apply(t.edits, removeGone);
        // Rows added, removed and rewritten and marks set all go into a single step, so one undo
        // takes the whole update back.
        EXPECT_EQ(t.document.history().count(), 1);
        EXPECT_EQ(t.document.history().undoText(), "Update From New Source");
        EXPECT_EQ(t.document.Modified(), 1);
        // The rows follow the new source's order. KEEP had no state before and now remembers its
        // source, while the rows still holding the source's own text remember none. NEWN takes
        // over OLDN's text and note, but needs review.
        std::vector<UpdateCase> after {
            {"NEW1", "Brand new", 0, {}, ""},
            {"KEEP", "Privet", 0, "Hello", ""},
            {"EDIT", "Naidi mashinu", NeedsReview, "Find the car", ""},
            {"TOKN", "Idi ~r~seichas", NeedsReview, "Go ~r~now", ""}, // tokens alone changed
            {"LEFT", "Press any key", 0, {}, ""},                    // still the source's text
            {"NEWN", "Pereimenui", NeedsReview, "Rename me", "n1"},  // OLDN renamed
            {"NEW2", "Also new", 0, {}, ""},
        };
        // Kept rows stay where they were, before EMPT, while the added NEWN and NEW2 come right
        // behind LEFT. OLDN keeps its text and note even though NEWN has got a copy of both.
        if (!removeGone) {
            after.push_back({"GONE", "Staraya", Reviewed, {}, ""});
            after.push_back({"OLDN", "Pereimenui", 0, {}, "n1"});
        }
        // The same in both modes: EMPT gets no mark, and MINE is not counted as gone, since the
        // old source never had it.
        after.push_back({"EMPT", "", 0, {}, ""});
        after.push_back({"MINE", "Only mine", 0, {}, ""});
        expectRows(t.document, after);

        // Against the new source: the changed tokens are a problem now.
        t.states.setSource(tableOf(kNew), "new.fxt", t.document.table());
        // Row 3 is TOKN: its text keeps "~r~" where the new source has "~g~".
        EXPECT_TRUE(t.states.flags(3) & TokenProblem);
        // The update leaves nothing for this check to add: KEEP's remembered text equals the new
        // one, and the rows whose text differs already need review.
        EXPECT_TRUE(ChangedSources(t.document.table(), t.document.states(), t.states).empty());

        t.document.history().undo();
        // The undo has to bring back both the rows and the states. Two states are left, the ones
        // set by hand above; those the update wrote are gone.
        EXPECT_EQ(t.document.table().copyRows(), kTranslation);
        EXPECT_EQ(t.document.states().size(), 2u);
        EXPECT_EQ(t.document.states().state("OLDN").note, "n1");
        EXPECT_EQ(t.document.states().marks("GONE"), Reviewed);
        t.document.history().redo();
        expectRows(t.document, after);
    }
}

TEST(SourceUpdate, WithoutTheOldSourceTheRememberedTextsStandInForIt)
{
    Translation t(kTranslation, kOld);
    RowStates &s = t.document.states();
    // Gives five of the rows the old text as their remembered source. LEFT, EMPT and MINE get
    // none, which is what sets the expected lists apart from those of the test above.
    for (const char *name : {"KEEP", "EDIT", "TOKN", "GONE", "OLDN"})
        for (const Row &r : kOld)
            if (r.name == name)
                s.set(name, marked(0, r.text));
    const DocumentTable newSource = tableOf(kNew);
    // A null old source makes the remembered texts the only evidence, so a row without one can be
    // neither changed nor gone.
    const SourceUpdate update(t.document.table(), s, nullptr, newSource);
    // LEFT remembers no source: there is no telling that it still holds it.
    EXPECT_EQ(update.changed(), std::vector<std::string>({"EDIT", "TOKN"}));
    // The match is made between OLDN's remembered "Rename me" and the text of the added NEWN.
    EXPECT_EQ(update.renamed(), (std::vector<std::pair<std::string, std::string>> {{"OLDN", "NEWN"}}));
    EXPECT_EQ(update.gone(), std::vector<std::string>({"GONE", "OLDN"})); // MINE was never in a source
    // LEFT keeps "Press start" here, where the update with the old source at hand replaced it with
    // "Press any key".
    update.apply(t.edits, true);
    expectRows(t.document, {
                               {"NEW1", "Brand new", 0, {}, ""},
                               {"KEEP", "Privet", 0, "Hello", ""},
                               {"EDIT", "Naidi mashinu", NeedsReview, "Find the car", ""},
                               {"TOKN", "Idi ~r~seichas", NeedsReview, "Go ~r~now", ""},
                               {"LEFT", "Press start", 0, {}, ""},
                               {"NEWN", "Pereimenui", NeedsReview, "Rename me", ""},
                               {"NEW2", "Also new", 0, {}, ""},
                               {"EMPT", "", 0, {}, ""},
                               {"MINE", "Only mine", 0, {}, ""},
                           });

    // The same source again: nothing left to do.
    const SourceUpdate again(t.document.table(), s, nullptr, newSource);
    // EDIT and TOKN still remember their old texts, but they already need review and are not
    // reported a second time. Without this an update repeated on the same source would never come
    // to rest.
    EXPECT_TRUE(again.changesNothing(true));
    // With nothing gone the summary leaves out "(removed)", although removal was asked for.
    EXPECT_EQ(again.summary(true), "0 rows changed, 0 entries added, 0 entries gone");
}

TEST(WordDiff, MarksTheWordsAndTokensThatChanged)
{
    using K = DiffKind;
    struct Case
    {
        const char *before, *after;
        std::vector<DiffRun> runs;
    };
    // Joining the Same and Removed runs gives the text before, and joining the Same and Added runs
    // the text after. Neighbouring changes are gathered, so "car" against "red truck" is one
    // removed and one added run, the removed one first. A token is a unit of its own, which keeps
    // "now" unchanged behind "~r~". A dropped word takes its space along: "a b c" loses "b ". An
    // empty side gives a single run.
    const std::vector<Case> cases {
        {"Find the car.", "Find the red truck.",
         {{K::Same, "Find the "}, {K::Removed, "car"}, {K::Added, "red truck"}, {K::Same, "."}}},
        {"Go ~r~now", "Go ~g~now", {{K::Same, "Go "}, {K::Removed, "~r~"}, {K::Added, "~g~"}, {K::Same, "now"}}},
        {"same", "same", {{K::Same, "same"}}},
        {"", "new", {{K::Added, "new"}}},
        {"old", "", {{K::Removed, "old"}}},
        {"\xCD\xE0\xE9\xE4\xE8 \xEC\xE0\xF8\xE8\xED\xF3", "\xCD\xE0\xE9\xE4\xE8 \xE3\xF0\xF3\xE7\xEE\xE2\xE8\xEA",
         {{K::Same, "\xCD\xE0\xE9\xE4\xE8 "}, {K::Removed, "\xEC\xE0\xF8\xE8\xED\xF3"},
          {K::Added, "\xE3\xF0\xF3\xE7\xEE\xE2\xE8\xEA"}}},
        {"a b c", "a c", {{K::Same, "a "}, {K::Removed, "b "}, {K::Same, "c"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordDiff(c.before, c.after), c.runs) << c.before << " -> " << c.after;
}

} // namespace
