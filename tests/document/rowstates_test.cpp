// The rows' states: the store, the state file's format and its life beside
// the FXT file, and the edits that change states (undo, Modified, the
// observers).

#include "document/fxtfile.h"
#include "document/rowedits.h"
#include "document/rowstates.h"
#include "document/statefile.h"
#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "files/textfile.h"
#include "tests/support/systemreasons.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace quillet::document;

namespace {

namespace fs = std::filesystem;

// Checks the review state kept for each row name, from the store in memory through the state file
// to edits with undo. The first tests use RowStates alone, the next turn it into text with
// StateFileBytes and back with ReadStateBytes, and the fixture tests save and load real files,
// where the states sit at the FXT path plus ".qstates". The last tests change states through
// RowEdits, which puts steps in the document's history and tells its observers. States belong to
// names and not to row positions, so a state can outlive its row, and many tests below rest on
// that.
RowState state(uint8_t marks, std::string note = {}, std::optional<std::string> source = {})
{
    RowState s;
    s.marks = marks;
    s.note = std::move(note);
    s.source = std::move(source);
    return s;
}

// Rows are added in the order given, which matters because the state file's blocks follow the
// order of the table's rows.
DocumentTable tableOf(const std::vector<Row> &rows)
{
    DocumentTable t;
    for (const Row &r : rows)
        t.appendRow(r.name, r.text);
    return t;
}

TEST(RowStates, BelongToANameInAnyCaseAndGoWhenEmptied)
{
    // Names are set in one case and looked up in another. The Cyrillic pair differs in bytes above
    // 0x7F, so folding only the ASCII letters would fail here.
    RowStates states;
    states.set("mis_1", state(NeedsReview, "ask"));
    states.set("\xEA\xEB\xFE\xF7", state(Reviewed)); // "ключ"
    EXPECT_EQ(states.size(), 2u);
    EXPECT_EQ(states.marks("MIS_1"), NeedsReview);
    EXPECT_EQ(states.state("Mis_1").note, "ask");
    EXPECT_EQ(states.marks("\xCA\xCB\xDE\xD7"), Reviewed); // "КЛЮЧ"
    EXPECT_EQ(states.nameOf(0), "MIS_1");                  // kept upper-cased, as the FXT file writes names
    EXPECT_TRUE(states.state("OTHER").isEmpty());

    // Setting an empty state takes the entry out, so the size falls from 2 to 1 and a lookup gives
    // an empty state again.
    states.set("MIS_1", RowState {});
    EXPECT_EQ(states.size(), 1u);
    EXPECT_TRUE(states.state("mis_1").isEmpty());
    // No marks and no note, but a source text: that alone keeps a state from being empty, so the
    // entry counts.
    states.set("MIS_1", state(0, {}, std::string("src")));
    EXPECT_EQ(states.size(), 2u);
    EXPECT_EQ(states.state("MIS_1").source, std::optional<std::string_view>("src"));
}

TEST(RowStates, KeepEveryStateWhileTheirBytesAreSetAgainAndAgain)
{
    // Many overwrites make most of the buffer outdated: it is packed anew,
    // and every state reads back as last set.
    RowStates states;
    // 20 rounds over 3000 names make 60,000 sets for 3000 live states, so 19 of every 20 notes
    // written are outdated by the end. The last round is number 19, an odd one, which is why the
    // survivors read Reviewed and "note 19".
    const int names = 3000;
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < names; ++i)
            states.set("N" + std::to_string(i),
                       state(round % 2 ? Reviewed : NeedsReview, "note " + std::to_string(round) + std::string(40, 'x'),
                             "source " + std::to_string(i)));
    // Every second name is emptied, 1500 of 3000, so removed entries lie between kept ones and a
    // mix-up of neighbours would show in the loop below.
    for (int i = 0; i < names; i += 2)
        states.set("N" + std::to_string(i), RowState {});
    EXPECT_EQ(states.size(), static_cast<size_t>(names / 2));
    for (int i = 0; i < names; ++i) {
        const RowStateView s = states.state("n" + std::to_string(i));
        if (i % 2 == 0) {
            EXPECT_TRUE(s.isEmpty()) << i;
            continue;
        }
        EXPECT_EQ(s.marks, Reviewed) << i;
        EXPECT_EQ(s.note, "note 19" + std::string(40, 'x')) << i;
        EXPECT_EQ(s.source, std::optional<std::string_view>("source " + std::to_string(i))) << i;
    }
    // A state set from the store's own bytes survives the store growing.
    states.set("COPY", states.state("N1"));
    EXPECT_EQ(states.state("COPY"), states.state("N1"));
}

TEST(StateFile, WritesBlocksInTheOrderOfTheRowsThenTheNamesTheDocumentLacks)
{
    RowStates states;
    // The states are set in the order gone, b, a, the reverse of what the file must show, so an
    // order taken from the store would fail.
    states.set("gone", state(Reviewed));
    states.set("b", state(NeedsReview, "line one\nline two", std::string("Find the car.")));
    states.set("a", state(0, "\xD1\x81\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xB4?")); // "склад?" (a note is UTF-8)
    // The nameless row and row C have no state and so get no block. "GONE" has a state but no row
    // and comes after the blocks of the table's rows.
    const DocumentTable table = tableOf({{"a", "x"}, {"", "nameless"}, {"B", "y"}, {"C", "z"}});
    // Inside a block the marks come first, then the source, then the note. A line break in a text
    // is written as a backslash and "n", which keeps each field on one line of the file.
    EXPECT_EQ(StateFileBytes(states, table), "# Quillet (Rus) row states, format 1\n"
                                             "\n[A]\nnote \xD1\x81\xD0\xBA\xD0\xBB\xD0\xB0\xD0\xB4?\n"
                                             "\n[B]\nneeds-review\nsource Find the car.\nnote line one\\nline two\n"
                                             "\n[GONE]\nreviewed\n");
}

TEST(StateFile, EveryTextReadsBackAsItWas)
{
    // The samples are Windows-1251 bytes. The NUL is added by count, because a string built from a
    // bare literal would end before it. The backslash sample looks like an escape itself, so it
    // reads back whole only if its backslashes are escaped on writing.
    const std::vector<std::pair<const char *, std::string>> texts {
        {"plain", "Find the ~y~car~g~."},
        {"backslash", "C:\\games\\x41"},
        {"line breaks and tabs", "a\nb\r\nc\td"},
        {"control bytes", std::string("\x01\x1F\x7F", 3) + std::string(1, '\0')},
        {"spaces at both ends", "  two before, three after   "},
        {"only spaces", "   "},
        {"Cyrillic and the rest of the code page", "\xC0\xE0\xA8\xB8\x88\x98\xB9\xA0"},
        {"empty", ""},
    };
    for (const auto &[what, text] : texts) {
        SCOPED_TRACE(what);
        RowStates states;
        // The note is UTF-8, the source text Windows-1251.
        states.set("ROW", state(NeedsReview, quillet::encoding::Cp1251ToUtf8(text), text));
        // With an empty table "ROW" is a name the document lacks, and its block is written all the
        // same.
        const std::string bytes = StateFileBytes(states, {});
        // The samples include "\r\n", so a carriage return may reach the file only in escaped
        // form.
        EXPECT_EQ(bytes.find('\r'), std::string::npos);
        RowStates back;
        ReadStateBytes(bytes, back);
        // For the empty sample this also tells a source that is present but empty from no source
        // at all: the optional must come back holding "".
        EXPECT_EQ(back.state("ROW").owned(), states.state("ROW").owned());
        // Writing what was read gives the same bytes, so opening and saving an unchanged document
        // does not alter its state file.
        EXPECT_EQ(StateFileBytes(back, {}), bytes);
    }
    // A note holds any character, also one Windows-1251 lacks.
    RowStates states;
    states.set("ROW", state(0, "\xE2\x9C\x93 done \xE2\x86\x92 next"));
    RowStates back;
    ReadStateBytes(StateFileBytes(states, {}), back);
    EXPECT_EQ(back.state("ROW").note, "\xE2\x9C\x93 done \xE2\x86\x92 next");
}

TEST(StateFile, KeepsWhatItDoesNotKnowAndNeverFails)
{
    // Line ends are mixed on purpose, "\r\n" and "\n" in one file. Block A is opened twice, the
    // second time as [a], and both must end up in one state.
    const std::string file = "# a comment, not kept\r\n"
                             "stray before any block\n"
                             "[A]\r\n"
                             "reviewed\n"
                             "colour blue\n"             // a field of another kind
                             "note bad escape \\q here\n" // a text that cannot be read
                             "source \xE2\x9C\x93\n"     // a character Windows-1251 lacks
                             "[]\n"                      // no name: kept with its fields
                             "needs-review\n"
                             "[B]\n"
                             "reviewed\n"
                             "needs-review\n" // both marks: needs review wins
                             "[a]\n"
                             "note added later\n";
    RowStates states;
    ReadStateBytes(file, states);
    // Only A and B count: [a] joins A, and the block without a name makes no state.
    EXPECT_EQ(states.size(), 2u);
    EXPECT_EQ(states.marks("A"), Reviewed);
    EXPECT_EQ(states.state("A").note, "added later");
    // The source line that could not be converted leaves the source unset. The line itself goes to
    // the unknown lines, byte for byte, so nothing is lost at the next save.
    EXPECT_FALSE(states.state("A").source);
    EXPECT_EQ(states.state("A").unknown, "colour blue\nnote bad escape \\q here\nsource \xE2\x9C\x93\n");
    EXPECT_EQ(states.marks("B"), NeedsReview);
    // The needs-review after [] stays with that line as stray text. It must not fall to block A,
    // which was open before it.
    EXPECT_EQ(states.strayLines(), "stray before any block\n[]\nneeds-review\n");
    // The stray lines come straight after the header, before the first block, so reading the
    // result finds them stray again. Unknown lines close their own block, and B keeps only the
    // mark that won.
    EXPECT_EQ(StateFileBytes(states, {}), "# Quillet (Rus) row states, format 1\n"
                                          "stray before any block\n[]\nneeds-review\n"
                                          "\n[A]\nreviewed\nnote added later\n"
                                          "colour blue\nnote bad escape \\q here\nsource \xE2\x9C\x93\n"
                                          "\n[B]\nneeds-review\n");
}

class StateFileOnDisk : public ::testing::Test
{
protected:
    // A failed assertion in SetUp keeps GoogleTest from running the test's body, so no test goes
    // on without the font map.
    void SetUp() override { ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR)); }

    // GoogleTest builds a new fixture object for each test, so each test has a folder of its own.
    // file() gives only a path there, while write() also creates the file.
    TempFolder folder;
};

TEST_F(StateFileOnDisk, IsWrittenSafelyOnlyWithStatesAndRemovedWhenNoneAreLeft)
{
    // No FXT file is written in this test: saving the states needs only its path, and the folder's
    // listing below therefore names the state file alone.
    const std::string fxt = folder.file("texts.fxt");
    const std::string beside = fxt + ".qstates";
    EXPECT_EQ(StateFilePath(fxt), beside);
    const DocumentTable table = tableOf({{"A", "x"}});
    RowStates states;

    SaveStateFile(fxt, states, table);
    EXPECT_FALSE(fs::exists(beside)); // nothing to keep: no file

    states.set("A", state(Reviewed));
    SaveStateFile(fxt, states, table);
    const std::string written = TempFolder::read(beside);
    EXPECT_EQ(written, StateFileBytes(states, table));

    // A full disk: the previous file stays whole and nothing is left behind.
    states.set("A", state(NeedsReview, std::string(1000, 'n')));
    quillet::files::IoLimits full;
    // Ten bytes are used up inside the header line, so the write breaks off part-way and not
    // before it starts.
    full.writable = 10;
    EXPECT_THROW(SaveStateFile(fxt, states, table, &full), quillet::files::PlatformError);
    // The file still holds the Reviewed state of the save before, although the store has already
    // moved on to NeedsReview.
    EXPECT_EQ(TempFolder::read(beside), written);
    EXPECT_EQ(folder.entries(), std::vector<std::string>({"texts.fxt.qstates"}));

    states.set("A", RowState {});
    SaveStateFile(fxt, states, table);
    EXPECT_FALSE(fs::exists(beside));
    SaveStateFile(fxt, states, table); // nothing there to remove: no failure
}

TEST_F(StateFileOnDisk, ReadingFindsNothingWithoutAFileAndFailsOnOneItCannotRead)
{
    const std::string fxt = folder.file("texts.fxt");
    RowStates states;
    // A state from before the load must be gone afterwards: loading replaces what the store holds,
    // and a missing file counts as no states.
    states.set("OLD", state(Reviewed));
    LoadStateFile(fxt, states);
    EXPECT_TRUE(states.isEmpty());

    // A folder of that name exists but cannot be opened as a file, which sets this case apart from
    // the missing file above.
    fs::create_directory(fxt + ".qstates"); // something there that is no file
    states.set("OLD", state(Reviewed));
    try {
        LoadStateFile(fxt, states);
        FAIL() << "no error";
    } catch (const quillet::files::PlatformError &e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + fxt + ".qstates\". " + FolderInPlaceReason());
    }
    // The store is emptied even though the load threw, so the states of an earlier document cannot
    // pass for those of this one.
    EXPECT_TRUE(states.isEmpty());
    // Nor can such a thing be removed in its place.
    EXPECT_THROW(SaveStateFile(fxt, RowStates {}, {}), quillet::files::PlatformError);
    EXPECT_TRUE(fs::is_directory(fxt + ".qstates"));
}

// The document's save and read with states: the FXT file is the same bytes
// with them and without, and the states go where the document goes.
TEST_F(StateFileOnDisk, TravelWithTheDocumentAndNeverChangeItsFxtBytes)
{
    const std::string first = folder.file("one.fxt");
    OpenDocument plain;
    plain.table().appendRow("MIS_1", "\xCD\xE0\xE9\xE4\xE8 \xEC\xE0\xF8\xE8\xED\xF3");
    plain.table().appendRow("intro", "Hello");
    plain.setCurrentFileName(first);
    plain.save();
    // These bytes, saved without any state, are the measure for every later save in this test.
    const std::string fxtBytes = TempFolder::read(first);
    EXPECT_FALSE(fs::exists(first + ".qstates"));

    OpenDocument marked;
    marked.load(first);
    // "mis_1" belongs to the row MIS_1, while "GONE" has no row. Both must come through the save,
    // the copy and the save under a new name.
    marked.states().set("mis_1", state(NeedsReview, "check", std::string("Find the car")));
    marked.states().set("GONE", state(Reviewed));
    marked.save();
    EXPECT_EQ(TempFolder::read(first), fxtBytes);
    EXPECT_TRUE(fs::exists(first + ".qstates"));

    // Both files copied to another folder: the states come with them.
    fs::create_directory(folder.file("copy"));
    const std::string copy = folder.file("copy/renamed.fxt");
    fs::copy_file(first, copy);
    fs::copy_file(first + ".qstates", copy + ".qstates");
    OpenDocument reopened;
    // The state file does not name its FXT file. It is found by path alone, so renaming both files
    // alike keeps them together.
    reopened.load(copy);
    EXPECT_EQ(reopened.states().marks("MIS_1"), NeedsReview);
    EXPECT_EQ(reopened.states().state("MIS_1").note, "check");
    EXPECT_EQ(reopened.states().marks("GONE"), Reviewed); // a row the document lacks keeps its state

    // Saved under another name, it writes its states beside that name.
    const std::string other = folder.file("two.fxt");
    reopened.setCurrentFileName(other);
    reopened.save();
    EXPECT_EQ(TempFolder::read(other), fxtBytes);
    // Equal bytes show that the state without a row was carried along too, in the same place.
    EXPECT_EQ(TempFolder::read(other + ".qstates"), TempFolder::read(first + ".qstates"));

    // No states left: the next save removes the file.
    reopened.states().clear();
    reopened.save();
    EXPECT_FALSE(fs::exists(other + ".qstates"));
    EXPECT_EQ(TempFolder::read(other), fxtBytes);
}

TEST_F(StateFileOnDisk, AStateFileThatCannotBeReadFailsTheOpenWithTheRowsKept)
{
    const std::string path = folder.write("texts.fxt", "A one\r\nB two\r\n");
    fs::create_directory(path + ".qstates");
    OpenDocument document;
    // The rows are read before the states, so the exception arrives when both rows are already in
    // the table but the document has not yet taken the path as its name.
    EXPECT_THROW(document.load(path), quillet::files::PlatformError);
    EXPECT_EQ(document.table().rowCount(), 2);
    EXPECT_TRUE(document.CurrentFileName().empty()); // Save asks for a name: nothing is overwritten
}

TEST_F(StateFileOnDisk, AFailedStateFileLeavesTheDocumentModified)
{
    const std::string path = folder.write("texts.fxt", "A one\r\n");
    OpenDocument document;
    document.load(path);
    document.states().set("A", state(Reviewed));
    // The state was set on the store itself and not through RowEdits, so the test notes the change
    // by hand.
    document.noteChange();
    // The folder is put in place only after the load, so that the load succeeds and the save is
    // what fails.
    fs::create_directory(path + ".qstates");
    EXPECT_THROW(document.save(), quillet::files::PlatformError);
    // Were Modified cleared although the states could not be written, the Reviewed mark could be
    // lost without any warning.
    EXPECT_EQ(document.Modified(), 1);
}

// Records what the observers hear of states.
struct StateListener : DocumentObserver
{
    // Each change becomes "name:before>after" with the marks as numbers, 1 for NeedsReview and 2
    // for Reviewed. "A:0>2" says that A had no mark and became Reviewed.
    void rowStatesChanged(const StateChanges &changes) override
    {
        for (size_t i = 0; i < changes.size(); ++i)
            heard.push_back(std::string(changes.name(i)) + ":" + std::to_string(changes.before(i).marks) + ">"
                            + std::to_string(changes.after(i).marks));
    }
    std::vector<std::string> heard;
};

// Builds a change of one name. The state before is read from the document now, so the change must
// be made right before the edit that uses it: undo goes back to the state recorded here.
StateChanges change(const OpenDocument &document, std::string_view name, const RowState &after)
{
    StateChanges c;
    c.add(name, document.states().state(name), ViewOf(after));
    return c;
}

TEST(StateEdits, AreStepsOfTheHistoryThatSetModifiedAndAreTold)
{
    OpenDocument document;
    document.table().appendRow("A", "1");
    document.table().appendRow("B", "2");
    RowEdits edits(document);
    StateListener listener;
    document.observers().add(listener);

    StateChanges two = change(document, "A", state(Reviewed));
    // B has no state yet, so an empty view is its state before. The second name makes the step a
    // batch, which must be undone and redone as a whole.
    two.add("B", {}, ViewOf(state(NeedsReview, "why")));
    // The last argument is the row the step concerns: touchedRow() gives the same 1 after the undo
    // below.
    edits.setStates(std::move(two), "Mark Reviewed", 1);
    EXPECT_EQ(document.Modified(), 1);
    EXPECT_EQ(document.history().undoText(), "Mark Reviewed");
    EXPECT_EQ(document.states().marks("A"), Reviewed);
    EXPECT_EQ(document.states().state("B").note, "why");

    document.setModified(0);
    document.history().undo();
    EXPECT_EQ(document.Modified(), 1); // an undo is a change too
    EXPECT_TRUE(document.states().isEmpty());
    EXPECT_EQ(document.history().touchedRow(), 1);
    document.history().redo();
    EXPECT_EQ(document.states().marks("A"), Reviewed);
    EXPECT_EQ(document.states().marks("B"), NeedsReview);
    // Three batches of two: the edit, the undo with before and after exchanged, and the redo.
    // Within a batch the names keep their order, also on undo.
    EXPECT_EQ(listener.heard, std::vector<std::string>({"A:0>2", "B:0>1", "A:2>0", "B:1>0", "A:0>2", "B:0>1"}));

    // A change to the state a name holds is no change and no step.
    document.setModified(0);
    // The name is given as "a", yet it is the state of A that is compared, so the edit is dropped
    // and the history stays at one step.
    edits.setStates(change(document, "a", state(Reviewed)), "Mark Reviewed");
    EXPECT_EQ(document.Modified(), 0);
    EXPECT_EQ(document.history().count(), 1);

    // Bookkeeping: a change without a step, Modified all the same.
    edits.noteStates(change(document, "A", state(Reviewed, {}, std::string("src"))));
    EXPECT_EQ(document.Modified(), 1);
    EXPECT_EQ(document.history().count(), 1);
    EXPECT_EQ(document.states().state("A").source, std::optional<std::string_view>("src"));
    // The listener is declared after the document and so is destroyed before it. It must be taken
    // off the list while it still exists.
    document.observers().remove(listener);
}

TEST(StateEdits, NewForgetsThemAndAGroupUndoesRowsAndStatesAsOneStep)
{
    OpenDocument document;
    for (const char *name : {"A", "B", "C", "D"})
        document.table().appendRow(name, "t");
    RowEdits edits(document);
    {
        // Steps made while this object lives join into one. It has a block of its own so that the
        // group is closed before the history is counted.
        auto group = document.history().group("Update From New Source");
        edits.setStates(change(document, "B", state(NeedsReview)), "Mark Needs Review");
        // The callback changes the table itself and returns what the cells held before.
        edits.changeCells(
            [](DocumentTable &t) {
                // Row 0, column 1 and the old text "t". The text is copied into a string before
                // setText overwrites the cell, since undo needs the old value.
                CellChanges c {{0, 1, std::string(t.row(0).text)}};
                t.setText(0, "new");
                return c;
            },
            "Replace");
        // Indexes 1 and 3 are B and D, which leaves A and C. E then goes in at index 0, which
        // gives E, A, C.
        edits.removeRowsAt({1, 3}, "Remove Rows");
        edits.placeRows({0}, {{"E", "added"}}, "Add Rows");
    }
    EXPECT_EQ(document.history().count(), 1);
    EXPECT_EQ(document.history().undoText(), "Update From New Source");
    const std::vector<Row> after {{"E", "added"}, {"A", "new"}, {"C", "t"}};
    EXPECT_EQ(document.table().copyRows(), after);
    document.history().undo();
    EXPECT_EQ(document.table().copyRows(), std::vector<Row>({{"A", "t"}, {"B", "t"}, {"C", "t"}, {"D", "t"}}));
    EXPECT_TRUE(document.states().isEmpty());
    document.history().redo();
    EXPECT_EQ(document.table().copyRows(), after);
    // The group removed row B, yet its state is back after the redo, because removing a row leaves
    // the state of its name alone.
    EXPECT_EQ(document.states().marks("B"), NeedsReview);

    // New takes every state with the rows, also a state of a name the rows lack.
    edits.clear();
    EXPECT_TRUE(document.states().isEmpty());
    document.states().set("ORPHAN", state(Reviewed));
    edits.clear();
    EXPECT_TRUE(document.states().isEmpty());
}

} // namespace
