// The journal of the open document's changes: every kind of edit, undo and
// redo replayed from the journal on disk gives the document back; the
// journal starts with the first change and is removed on save, New, Open
// and close; its base is the file read (full path and stamp), a new
// document, or a snapshot; keystrokes in one cell share a record; a write
// that fails is tried again.

#include "document/documentcommands.h"
#include "files/filestamp.h"
#include "files/lockedfile.h"
#include "recovery/recoveryjournal.h"
#include "tests/recovery/journaltestkit.h"
#include "tests/support/scriptedside.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

using namespace quillet::document;
using namespace quillet::recovery;
namespace files = quillet::files;
using namespace std::chrono_literals;

namespace {

// Several tests count on these exact five rows: an appended row lands at index 5, and the edits
// address rows 0 to 4 and names A to E.
const std::vector<Row> kFile {{"A", "one"}, {"B", "two"}, {"C", "three"}, {"D", "four"}, {"E", "five"}};

// Edits go through commands to the document, the journal built on that document writes them to the
// state folder, and the helpers read the file back to compare it with the live table. Each test
// calls makeJournal itself, before its first edit. The members are public because some tests reach
// them through a JournalTest reference, which protected access would refuse even in a derived test
// class.
class JournalTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        LoadShippedFontMap();
        // side is constructed before commands, which takes references to it, so the pointer the
        // other way can only be set here.
        side.commands = &commands;
        commands.document().observers().add(side);
    }
    void TearDown() override { commands.document().observers().remove(side); }

    // Makes the journal; timing {0, 0} writes at once.
    void makeJournal(JournalTiming timing = {0ms, 0ms})
    {
        // An assignment builds the new journal before it destroys the old one, so a test that
        // makes several resets the pointer first; otherwise two would briefly share one document
        // and folder.
        journal = std::make_unique<RecoveryJournal>(commands.document(), stateFolder, timing);
    }
    // Opens name holding rows (Modified 0).
    void open(const std::string &name, const std::vector<Row> &rows = kFile)
    {
        // The path is queued as the answer to the file dialog, and Open takes it from there.
        side.openNames.push_back(folder.write(name, FxtBytes(rows)));
        ASSERT_TRUE(commands.Open());
    }
    RowEdits &edits() { return commands.edits(); }
    std::vector<Row> rows() const { return commands.document().table().copyRows(); }
    // Returns the journal files in the state folder, once all is written.
    std::vector<std::string> journals()
    {
        // Writing goes on apart from the edits, so listing the folder without this wait could miss
        // a journal about to appear. The wait also ends record sharing: a keystroke after it gets
        // a record of its own.
        journal->writer().waitUntilWritten();
        return files::FilesEndingWith(stateFolder, ".journal");
    }
    // Returns what the journal on disk gives back (the states into states).
    std::vector<Row> replayed(RowStates *states = nullptr)
    {
        const std::vector<std::string> files = journals();
        EXPECT_EQ(files.size(), 1u);
        // Checked even when no file was found, so a missing journal fails with its expected path
        // shown, and front() is not called on an empty list.
        EXPECT_EQ(files.empty() ? std::string() : files.front(), journal->path());
        return files.empty() ? std::vector<Row>() : ReplayedRows(files.front(), states);
    }
    ParsedJournal parsed(std::string &bytes)
    {
        // The bytes go into the caller's string, so they live on beside the parsed result; leave
        // that string unchanged while the result is in use.
        journal->writer().waitUntilWritten();
        bytes = TempFolder::read(journal->path());
        return ParseJournal(bytes);
    }

    TempFolder folder;
    // Only the path is formed here, from folder, which therefore has to be declared first.
    std::string stateFolder = folder.file("state");
    ScriptedSide side;
    // One scripted object fills all three roles that the commands need, so its answer queues serve
    // every dialog.
    DocumentCommands commands {side, side, side};
    // Declared last so that it is destroyed first, while the document it was built on still
    // exists.
    std::unique_ptr<RecoveryJournal> journal;
};

// Lengthens every name of A's by one A, from the first row on: rows "AA"
// and "A" become "AAA" and "AA", valid only in that order (and its undo
// only backwards).
CellChanges lengthenNames(DocumentTable &table)
{
    CellChanges changes;
    for (int row = 0; row < table.rowCount(); ++row) {
        // A copy, because the old name is still needed for the change list after setName has
        // replaced it.
        const std::string name(table.row(row).name);
        // Names that are empty or hold any other character are left alone: "AA" and "A" pass, "B"
        // does not.
        if (name.empty() || name.find_first_not_of('A') != std::string::npos)
            continue;
        // For "AA" then "A", the first becomes "AAA" and so frees "AA" for the second. The other
        // way round "A" would collide with "AA". A refused rename is not recorded, since there is
        // nothing to undo.
        if (table.setName(row, name + "A") == NameCheck::Accepted)
            changes.add(row, 0, name);
    }
    return changes;
}

// Every text upper-cased, as a Replace All of every row.
CellChanges upperTexts(DocumentTable &table)
{
    CellChanges changes;
    for (int row = 0; row < table.rowCount(); ++row) {
        const std::string text(table.row(row).text);
        std::string upper = text;
        // Only a to z move, by the ASCII distance of 32 (97 becomes 65). Windows-1251 letters keep
        // their bytes.
        for (char &c : upper)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        // Rows already in upper case are left out of the list, so a second run over the same table
        // returns no changes.
        if (upper != text) {
            table.setText(row, upper);
            changes.add(row, 1, text);
        }
    }
    return changes;
}

TEST_F(JournalTest, EveryKindOfEditAndItsUndoAndRedoReplayToTheDocument)
{
    // Each edit starts on an untouched document and has to leave it modified; the loop below then
    // compares the replay with the live rows and states.
    const struct
    {
        const char *what;
        std::vector<Row> file; // empty: a new document
        std::function<void(RowEdits &, DocumentCommands &)> edit;
    } cases[] = {
        {"typing in a text", kFile,
         [](RowEdits &e, DocumentCommands &) {
             e.beginVisit();
             for (const char *typed : {"tw", "twx", "twxy"})
                 e.setText(1, typed);
         }},
        {"typing in a name, then another cell", kFile,
         [](RowEdits &e, DocumentCommands &) {
             e.beginVisit();
             e.setName(0, "A1");
             e.beginVisit();
             e.setText(4, "\xEF\xFF\xF2\xFC"); // "пять"
         }},
        {"typing that makes the first row of a new document", {},
         [](RowEdits &e, DocumentCommands &) {
             e.beginVisit();
             e.setName(0, "N");
             e.setName(0, "NEW");
             e.beginVisit();
             e.setText(0, "text");
         }},
        {"rows added, inserted and deleted", kFile,
         [](RowEdits &e, DocumentCommands &c) {
             // With both additions made there are seven rows and six after the first delete, so
             // index 5 is then the last row.
             c.AddRow(0);
             e.insertRow(2, "MID", "dle");
             c.DeleteRow(0);
             c.DeleteRow(5);
             e.removeRow(0);
         }},
        {"the only row deleted", {{"ONLY", "row"}}, [](RowEdits &, DocumentCommands &c) { c.DeleteRow(0); }},
        {"entries appended and a token chosen", kFile,
         [](RowEdits &e, DocumentCommands &) {
             e.appendRows(std::vector<Row> {{"F", "six"}, {"G", "seven"}}, "Add Missing Entries");
             e.appendToText(0, "~n~");
         }},
        {"Replace All of texts and of names that depend on their order", {{"AA", "x"}, {"A", "y"}, {"B", "z"}},
         [](RowEdits &e, DocumentCommands &) {
             e.changeCells(upperTexts, "Replace All");
             // Replay has to apply these renames in the recorded order, or "A" would meet an "AA"
             // that is still there.
             e.changeCells(lengthenNames, "Replace All");
         }},
        {"undo of each, then redo of some", {{"AA", "x"}, {"A", "y"}, {"B", "z"}},
         [](RowEdits &e, DocumentCommands &c) {
             e.changeCells(lengthenNames, "Replace All");
             e.beginVisit();
             e.setText(2, "zz");
             c.AddRow(0);
             e.insertRow(0, "TOP", "t");
             c.DeleteRow(1);
             e.appendToText(0, "~r~");
             // Undoing everything takes the renames back in reverse. The two redos then restore
             // the oldest two steps, which leaves the names "AAA" and "AA" and the text "zz".
             while (c.history().canUndo())
                 c.history().undo();
             c.history().redo();
             c.history().redo();
         }},
        {"rows' states marked, noted, cleared, undone and redone", kFile,
         [](RowEdits &e, DocumentCommands &c) {
             const RowState reviewed {Reviewed, "", std::nullopt, ""};
             // Every field is filled and the note has a line break, so a field lost or cut in the
             // journal shows up in the comparison.
             const RowState noted {NeedsReview, "check\nthis", std::string("source"), "x=1"};
             const RowState made {0, "", std::string("made from"), ""};
             StateChanges mark, note, clear, source;
             // The second argument is the state before and the third the state after. An empty one
             // means no state, so this creates one, and the clearing change further down has them
             // the other way round.
             mark.add("A", {}, ViewOf(reviewed));
             e.setStates(std::move(mark), "Mark Reviewed");
             note.add("B", {}, ViewOf(noted));
             note.add("C", {}, ViewOf(reviewed));
             e.setStates(std::move(note), "Note");
             c.history().undo();
             c.history().redo();
             clear.add("A", ViewOf(reviewed), {});
             e.setStates(std::move(clear), "Clear");
             source.add("D", {}, ViewOf(made));
             e.noteStates(std::move(source));
             c.history().undo();
         }},
        {"entries placed at many places and removed at many, the first change, undone and redone", kFile,
         [](RowEdits &e, DocumentCommands &c) {
             // Position 6 lies beyond the five rows, so positions count the rows placed before
             // them: A X1 B X2 C D X3 E.
             e.placeRows({1, 3, 6}, {{"X1", "x"}, {"X2", "y"}, {"X3", "z"}}, "Add Missing Entries");
             e.removeRowsAt({0, 2, 4}, "Delete");
             e.beginVisit();
             e.setText(0, "after");
             c.history().undo();
             c.history().undo();
             // The third undo takes back the placing itself. The two redos bring back the placing
             // and the removal, but not the text "after".
             c.history().undo();
             c.history().redo();
             c.history().redo();
         }},
        {"entries placed into a new document", {},
         [](RowEdits &e, DocumentCommands &) {
             e.placeRows({0, 1}, {{"N1", "one"}, {"N2", "two"}}, "Add Missing Entries");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the file is opened, so that the journal is there for the read that becomes
        // its base.
        makeJournal();
        // A case without rows uses the new document, either the initial one or the one left by New
        // at the end of the case before.
        if (!c.file.empty())
            open("case.fxt", c.file);
        c.edit(edits(), commands);
        // Guards the rest of the loop: an unmodified document would make New ask nothing, and the
        // queued No would stay for a later case.
        ASSERT_EQ(commands.document().Modified(), 1);
        RowStates states;
        EXPECT_EQ(replayed(&states), rows());
        // Compared by name, so the order in which the two sides store their entries does not
        // matter.
        EXPECT_EQ(StatesOf(states), StatesOf(commands.document().states()));
        side.answers.push_back(CommandPrompts::Answer::No);
        ASSERT_TRUE(commands.New()); // the next case starts afresh
        EXPECT_TRUE(journals().empty());
        journal.reset();
    }
}

TEST_F(JournalTest, ALongRandomSessionReplaysAtEveryPoint)
{
    makeJournal({5ms, 20ms}); // written in the middle of it, now and then
    std::vector<Row> file;
    for (int i = 0; i < 40; ++i)
        file.push_back({"K" + std::to_string(i), "text " + std::to_string(i)});
    open("long.fxt", file);
    // A fixed seed, and a generator whose sequence the standard defines, so a failing step fails
    // again on the next run.
    std::mt19937 random(31);
    // Returns 0 to n - 1, or 0 for an empty range without drawing a number.
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 1; step <= 600; ++step) {
        const int count = commands.document().table().rowCount();
        switch (pick(10)) {
        case 0:
        case 1:
        case 2:
            if (count > 0) {
                const int row = pick(count);
                edits().beginVisit();
                std::string text(commands.document().table().row(row).text);
                // The bound is drawn again on each pass, so this types one to four letters, with
                // short runs more likely.
                for (int k = 0; k < 1 + pick(4); ++k)
                    edits().setText(row, text += static_cast<char>('a' + pick(26)));
            }
            break;
        case 3:
            if (count > 0)
                edits().setName(pick(count), "N" + std::to_string(step));
            break;
        case 4:
            edits().insertRow(pick(count + 1), "I" + std::to_string(step), "inserted");
            // count + 1 choices, so that a row can also go after the last one.
            break;
        case 5:
            if (count > 1)
                commands.DeleteRow(pick(count));
            break;
        case 6:
            edits().changeCells(upperTexts, "Replace All");
            break;
        case 7:
        case 8:
            commands.history().undo();
            break;
        case 9:
            commands.history().redo();
            break;
        }
        if (step % 100 == 0) {
            SCOPED_TRACE("after step " + std::to_string(step));
            // Each check replays from the file as opened, so it covers all the steps so far and
            // not just the last hundred.
            ASSERT_EQ(replayed(), rows());
        }
    }
}

TEST_F(JournalTest, StartsAtTheFirstChangeNamingTheFullPathAndTheStampRead)
{
    makeJournal();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    folder.write("relative.fxt", FxtBytes(kFile));
    // Taken before Open, so the journal's stamp is compared with that of the file as it was read.
    const auto stamp = quillet::files::StampOfFile("relative.fxt");
    side.openNames.push_back(std::string("relative.fxt"));
    ASSERT_TRUE(commands.Open());
    commands.AddRow(-1);
    // AddRow(-1) put its row at index 5, after the five of the file. Adding and deleting it count
    // as two changes although the rows end up equal.
    commands.DeleteRow(5); // back to the file's rows: still a change
    EXPECT_TRUE(commands.document().table().copyRows() == kFile);
    std::filesystem::current_path(before);

    std::string bytes;
    const ParsedJournal j = parsed(bytes);
    ASSERT_TRUE(j.readable()) << j.fault;
    EXPECT_EQ(j.base.kind, BaseKind::File);
    EXPECT_EQ(j.base.path, folder.file("relative.fxt"));
    EXPECT_EQ(j.base.stamp, stamp);
    EXPECT_EQ(j.changeCount(), 2u);
    EXPECT_EQ(journal->changes(), 2u);
}

TEST_F(JournalTest, NoJournalWhileTheDocumentHoldsNoUnsavedChange)
{
    makeJournal();
    open("clean.fxt");
    EXPECT_TRUE(journals().empty());
    // Modified without a change of the rows (Add row on an empty row):
    // nothing to keep.
    commands.edits().noteChange();
    EXPECT_TRUE(journals().empty());
    edits().beginVisit();
    edits().setText(0, "x");
    EXPECT_EQ(journals().size(), 1u);
    ASSERT_TRUE(commands.Save());
    EXPECT_TRUE(journals().empty());
    // The next journal starts from the file as saved.
    edits().setText(0, "y");
    ASSERT_EQ(journals().size(), 1u);
    // Counted from the start of this journal: the change before the save is not included.
    EXPECT_EQ(journal->changes(), 1u);
    // The base read here is the saved file with "x" in it, so replaying just the "y" has to be
    // enough.
    EXPECT_EQ(replayed(), rows());
}

TEST_F(JournalTest, RemovedWhenSavedReplacedOrClosedAndKeptWhenTheSaveFails)
{
    const struct
    {
        const char *what;
        std::function<void(JournalTest &)> act;
        bool kept;
    } cases[] = {
        {"Save", [](JournalTest &t) { EXPECT_TRUE(t.commands.Save()); }, false},
        {"Save as", [](JournalTest &t) {
             t.side.saveNames.push_back(t.folder.file("other"));
             EXPECT_TRUE(t.commands.SaveAs());
         }, false},
        {"New, answered No", [](JournalTest &t) {
             t.side.answers.push_back(CommandPrompts::Answer::No);
             EXPECT_TRUE(t.commands.New());
         }, false},
        {"Open, answered Yes", [](JournalTest &t) {
             t.side.openNames.push_back(t.folder.write("next.fxt", FxtBytes(kFile)));
             t.side.answers.push_back(CommandPrompts::Answer::Yes);
             EXPECT_TRUE(t.commands.Open());
         }, false},
        {"New, cancelled", [](JournalTest &t) {
             t.side.answers.push_back(CommandPrompts::Answer::Cancel);
             EXPECT_FALSE(t.commands.New());
         }, true},
        {"close, answered No", [](JournalTest &t) {
             t.side.yesNo.push_back(false);
             EXPECT_TRUE(t.commands.Close());
         }, false},
        {"close, answered Yes", [](JournalTest &t) {
             // Close takes its answer from yesNo, while New and Open use the queue with Cancel.
             t.side.yesNo.push_back(true);
             EXPECT_TRUE(t.commands.Close());
         }, false},
        {"close, Yes, and a save that fails", [](JournalTest &t) {
             quillet::files::IoLimits full {0, -1};
             t.commands.document().setIoLimits(&full);
             t.side.yesNo.push_back(true);
             EXPECT_FALSE(t.commands.Close());
             // The limits are a local variable, so the document must let go of the pointer before
             // the lambda returns.
             t.commands.document().setIoLimits(nullptr);
         }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        makeJournal();
        open("doc.fxt");
        edits().beginVisit();
        edits().setText(0, "edited");
        ASSERT_EQ(journals().size(), 1u);
        c.act(*this);
        EXPECT_EQ(journals().size(), c.kept ? 1u : 0u);
        // The path doubles as the sign that a journal exists: it is empty once the journal is
        // removed.
        EXPECT_EQ(journal->path().empty(), !c.kept);
        // A kept case leaves the document modified, and the next open would then ask a question
        // that has no answer queued.
        commands.document().setModified(0);
        journal.reset();
        // A journal that was kept may still be on disk, and the next case expects to find exactly
        // one.
        for (const std::string &left : files::FilesEndingWith(stateFolder, ".journal"))
            std::filesystem::remove(left);
    }
}

TEST_F(JournalTest, ARowsReadPartWayStartTheJournalWithASnapshot)
{
    makeJournal();
    // The second "A" stops the read: the rows before it are no file's.
    side.openNames.push_back(folder.write("twice.fxt", "A one\r\nB two\r\na again\r\nC three\r\n"));
    // "a" counts as the same name as "A", so the read stops at the third line with two rows
    // loaded.
    EXPECT_FALSE(commands.Open());
    ASSERT_EQ(commands.document().table().rowCount(), 2);
    ASSERT_EQ(commands.document().Modified(), 1);
    EXPECT_TRUE(journals().empty()) << "the rows read are not the user's changes";
    edits().beginVisit();
    edits().setText(1, "changed");
    edits().appendRow("C", "three");
    std::string bytes;
    const ParsedJournal j = parsed(bytes);
    EXPECT_EQ(j.base.kind, BaseKind::Snapshot);
    // Two edits give two records: the snapshot takes the place of the first edit's own record.
    ASSERT_EQ(j.changes.size(), 2u);
    EXPECT_EQ(j.changes[0].kind, static_cast<uint8_t>(RecordKind::Snapshot));
    // With this base the replay starts from an empty table, so every row has to come from the
    // records.
    EXPECT_EQ(replayed(), rows());
}

TEST_F(JournalTest, KeystrokesInOneCellShareARecordUntilWritten)
{
    makeJournal({10s, 10s}); // nothing is written until asked
    open("typing.fxt");
    edits().beginVisit();
    std::string text;
    for (int i = 0; i < 100; ++i)
        edits().setText(0, text += 'x');
    edits().beginVisit();
    edits().setText(1, "y");
    edits().beginVisit();
    edits().setText(0, text + "z");
    std::string bytes;
    // Waiting for the writer makes it write now instead of after the ten seconds.
    const ParsedJournal j = parsed(bytes);
    ASSERT_EQ(j.changes.size(), 3u) << "the hundred keystrokes in A, then B, then A again";
    // A shared record carries the number of its last keystroke. A took 1 to 100, B 101 and the
    // return to A 102, so three records still count as 102 changes.
    EXPECT_EQ(j.changes[0].seq, 100u);
    EXPECT_EQ(j.changeCount(), 102u);
    EXPECT_EQ(replayed(), rows());
    // Once written, the next keystroke is a record of its own.
    edits().setText(0, text + "zz");
    // The visit is the same, but a record already on disk is not extended, so there are four
    // records and not three.
    EXPECT_EQ(parsed(bytes).changes.size(), 4u);
    EXPECT_EQ(replayed(), rows());
}

TEST_F(JournalTest, AJournalThatCannotBeWrittenIsReportedAndWrittenOnceItCan)
{
    // The state folder's place holds a file: no journal can be made there.
    folder.write("state", "not a folder");
    std::mutex mutex;
    std::vector<std::string> reports;
    makeJournal();
    // Set before the first edit so that the first failure is caught. The list is guarded because
    // the report can come from the writer's thread.
    journal->writer().setFailureListener([&](const std::string &message) {
        std::lock_guard lock(mutex);
        reports.push_back(message);
    });
    open("doc.fxt");
    edits().beginVisit();
    edits().setText(0, "kept in memory");
    journal->writer().waitUntilWritten();
    {
        // The lock ends with this block. Held during a later wait for the writer, it would block
        // the listener, and neither side could go on.
        std::lock_guard lock(mutex);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("Cannot create file \"" + journal->path() + "\""), std::string::npos) << reports[0];
    }
    std::filesystem::remove(folder.file("state"));
    edits().setText(1, "and this");
    // replayed waits for the writer, so the retry is finished before the reports are looked at
    // again.
    EXPECT_EQ(replayed(), rows()) << "the first change is written with the next";
    std::lock_guard lock(mutex);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], "") << "the failure is over";
}

} // namespace
