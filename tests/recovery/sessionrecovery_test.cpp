// Journals left by sessions that did not end: the lock that tells a
// running editor's journal from a dead one's, the list of left journals,
// their recovery (the file unchanged, changed, gone; a new document; a cut
// tail, a damaged middle; the question cancelled; a running editor's), and
// their removal.

#include "document/documentcommands.h"
#include "document/statefile.h"
#include "files/platformerror.h"
#include "files/textfile.h"
#include "files/lockedfile.h"
#include "recovery/sessionrecovery.h"
#include "tests/recovery/journaltestkit.h"
#include "tests/support/scriptedside.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace quillet::document;
using namespace quillet::recovery;
namespace files = quillet::files;
using namespace std::chrono_literals;

namespace {

// Exercises the finding, recovering and deleting of recovery journals against real files in a
// temporary folder. A short-lived Session edits a document and is destroyed, which leaves its
// journal on disk unlocked; the fixture's own editor, on the same state folder, then recovers it
// or must leave it alone. Journal writes are finished by a separate writer, so waitUntilWritten
// has to come before a test looks at the folder. Expected rows come either from the lost session
// or from replaying the journal file, so memory and disk are checked against each other.
const std::vector<Row> kFile {{"A", "one"}, {"B", "two"}, {"C", "three"}};

// An editor's document with its journal, without a window.
struct Session
{
    // The journal is made in the body because it takes the document out of commands, which has to
    // be constructed first.
    explicit Session(const std::string &stateFolder)
    {
        // Side and commands refer to each other: commands is built with references to side, so the
        // way back can only be set once both exist.
        side.commands = &commands;
        journal = std::make_unique<RecoveryJournal>(commands.document(), stateFolder, JournalTiming {0ms, 0ms});
    }
    std::vector<Row> rows() const { return commands.document().table().copyRows(); }

    // Declaration order matters: commands takes side by reference and journal takes the document
    // of commands. Destruction runs the other way, so the journal goes while its document is still
    // there.
    ScriptedSide side;
    DocumentCommands commands {side, side, side};
    // Held by pointer so that a test can end the journal alone, with reset(), while the document
    // lives on.
    std::unique_ptr<RecoveryJournal> journal;
};

class SessionRecoveryTest : public ::testing::Test
{
protected:
    // Runs after the members, editor included, are constructed, but before any row is typed or
    // loaded by a test body.
    void SetUp() override { LoadShippedFontMap(); }

    // A session on name (holding file; a new document when empty) that
    // makes edit and then ends without closing, as a killed editor does:
    // its journal is on disk and nobody holds its lock. Returns the rows it
    // had and sets journalPath.
    std::vector<Row> leaveSession(const std::string &name, const std::vector<Row> &file,
                                  const std::function<void(DocumentCommands &)> &edit)
    {
        // Destroying this local at the return is what ends the session. The rows are copied out
        // before that, so the result does not depend on it.
        Session s(stateFolder);
        if (!file.empty()) {
            // The file is written afresh on every call, so a test that changed or removed it gets
            // the original rows back the next time round. The queued name is what Open() then
            // picks.
            s.side.openNames.push_back(folder.write(name, FxtBytes(file)));
            EXPECT_TRUE(s.commands.Open());
        }
        edit(s.commands);
        // Without this wait the session could end before its last change is in the file, and the
        // counts the tests expect would depend on timing.
        s.journal->writer().waitUntilWritten();
        journalPath = s.journal->path();
        EXPECT_FALSE(journalPath.empty());
        return s.rows();
    }
    // Makes exactly two changes, each in a visit of its own. On kFile they turn "one" into "uno"
    // and "three" into "tres" and leave row B alone; the changes name rows by index, which matters
    // when they are replayed onto another file.
    static void typeTexts(DocumentCommands &c)
    {
        c.edits().beginVisit();
        c.edits().setText(0, "uno");
        c.edits().beginVisit();
        c.edits().setText(2, "tres");
    }

    // The next members are initialised from this one, stateFolder from folder and editor from
    // stateFolder, so their order must stay. The editor is also destroyed first, while its folder
    // still exists.
    TempFolder folder;
    std::string stateFolder = folder.file("state");
    // Holds the latest left journal only; a test that leaves two must copy the first path before
    // the second call.
    std::string journalPath;
    Session editor {stateFolder}; // the editor that recovers
};

// Both sessions live in this one process, so the lock has to hold between two opens of a file and
// not just between two processes.
TEST_F(SessionRecoveryTest, ALockTellsARunningEditorsJournalFromALeftOne)
{
    Session running(stateFolder);
    running.commands.edits().appendRow("A", "1");
    running.journal->writer().waitUntilWritten();
    // A copy, because the journal object is destroyed further down and its path is still needed
    // then.
    const std::string live = running.journal->path();
    // Another editor (another open of the file) cannot take it, nor list it.
    EXPECT_EQ(files::LockedFile::Claim(live), nullptr);
    EXPECT_TRUE(FindLeftJournals(stateFolder).empty());
    EXPECT_EQ(DeleteLeftJournal(live), "These unsaved changes belong to an editor that is still running.");
    EXPECT_FALSE(RecoverLeftJournal(live, editor.commands, *editor.journal).recovered);
    // Two editors on two files keep a journal each.
    editor.commands.edits().appendRow("B", "2");
    editor.journal->writer().waitUntilWritten();
    EXPECT_EQ(files::FilesEndingWith(stateFolder, ".journal").size(), 2u);
    EXPECT_NE(editor.journal->path(), live);
    // Once the running one's file is closed, its lock is gone.
    running.journal.reset();
    // A successful claim also shows that the file outlives its journal object: ending a session
    // with unsaved changes does not remove the journal.
    EXPECT_NE(files::LockedFile::Claim(live), nullptr);
}

#ifndef _WIN32
// A real process is used so that the lock is released by the system at SIGKILL, with no destructor
// run. The pipe tells the parent when the child's journal is complete.
TEST_F(SessionRecoveryTest, AKilledProcessLeavesItsJournalToTheNextStart)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const std::string path = folder.file("state/killed.journal");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child holds a journal and waits to be killed.
        auto file = files::LockedFile::Create(path);
        // The journal is put together by hand: the head, a begin record and one change. The
        // records are sealed together, starting just past the head, which is not part of what is
        // sealed.
        std::string bytes = JournalHead();
        PutBegin(bytes, JournalBase {}, NowMs());
        PutCell(bytes, 1, NowMs(), 0, 1, "x");
        SealRecords(bytes.data() + kJournalHeadSize, bytes.size() - kJournalHeadSize);
        file->append(bytes);
        file->sync();
        (void)!::write(ready[1], "r", 1);
        // The child must never leave this loop: it would go on to run the rest of the test as a
        // second copy. Staying here also keeps the lock held until the kill.
        for (;;)
            ::pause();
    }
    char c = 0;
    // Blocks until the child has synced its journal, so the failed claim below is due to the lock
    // and not to a file that is not there yet.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(files::LockedFile::Claim(path), nullptr) << "its process still runs";
    EXPECT_TRUE(FindLeftJournals(stateFolder).empty());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Listed only after waitpid, since kill returns before the process is necessarily gone and the
    // lock could still be held.
    const std::vector<LeftJournal> left = FindLeftJournals(stateFolder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].path, path);
    EXPECT_EQ(left[0].changes, 1u);
    ::close(ready[0]);
    ::close(ready[1]);
}
#endif

// Five files are put in the folder and three are listed: two readable journals, newest first, and
// the unreadable one after them.
TEST_F(SessionRecoveryTest, ListsTheLeftJournalsNewestFirstAndDropsTheEmptyOnes)
{
    leaveSession("old.fxt", kFile, typeTexts);
    // Kept aside because the next leaveSession overwrites journalPath.
    const std::string older = journalPath;
    leaveSession("", {}, [](DocumentCommands &c) { c.edits().appendRow("NEW", "row"); });
    const std::string newer = journalPath;
    // Cut off before its first change reached the disk; made and never named.
    std::string begun = JournalHead();
    // A valid journal with a begin record but no change, so there is nothing in it to recover.
    PutBegin(begun, JournalBase {}, NowMs());
    SealRecords(begun.data() + kJournalHeadSize, begun.size() - kJournalHeadSize);
    auto write = [&](const std::string &name, const std::string &bytes) {
        const std::string path = quillet::files::FolderWithSeparator(stateFolder) + name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    const std::string empty = write("empty.journal", begun);
    const std::string unnamed = write("made.journal.new", "");
    const std::string junk = write("junk.journal", "no journal at all");

    // Listing is not a pure read: this call also deletes the journal without changes and the one
    // still under its ".new" name, as checked below.
    std::vector<LeftJournal> left = FindLeftJournals(stateFolder);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].path, newer);
    EXPECT_EQ(left[0].documentPath, "");
    EXPECT_EQ(DocumentNameOf(left[0]), "Untitled");
    EXPECT_EQ(left[0].changes, 1u);
    EXPECT_EQ(left[1].path, older);
    EXPECT_EQ(left[1].documentPath, folder.file("old.fxt"));
    EXPECT_EQ(left[1].changes, 2u);
    // Not a strict comparison, as both sessions may make their last change within the same
    // millisecond.
    EXPECT_GE(left[0].lastChangeMs, left[1].lastChangeMs);
    EXPECT_EQ(left[2].path, junk);
    EXPECT_EQ(left[2].fault, "it is not a recovery journal");
    EXPECT_FALSE(left[2].reported);
    EXPECT_FALSE(std::filesystem::exists(empty));
    EXPECT_FALSE(std::filesystem::exists(unnamed));

    // The two entries cover both wordings: this one has 2 changes and a file path, the other has 1
    // change and no path, hence "1 change" and "Untitled".
    EXPECT_EQ(RecoveryQuestion(left[1], "12:34"),
              "Quillet (Rus) did not close properly. Recover the unsaved changes to \"" + folder.file("old.fxt")
                  + "\" (2 changes, last at 12:34)?");
    EXPECT_EQ(DeleteQuestion(left[0], "12:35"), "Delete the unsaved changes to \"Untitled\" (1 change, last at 12:35)? "
                                                "They cannot be recovered afterwards.");
    EXPECT_EQ(UnreadableReport(left[2]), "The recovery journal \"" + junk
                                             + "\" cannot be read: it is not a recovery journal. It is kept, and not "
                                               "asked about again.");
    // Reported once: kept under a name that says so, and listed as such.
    ASSERT_TRUE(MarkReported(left[2]));
    // The list is read again because marking renamed the file, and the old entry still holds the
    // former name.
    left = FindLeftJournals(stateFolder);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[2].path, junk + ".unreadable");
    EXPECT_TRUE(left[2].reported);
    EXPECT_EQ(TempFolder::read(left[2].path), "no journal at all");
}

TEST_F(SessionRecoveryTest, RecoversIntoTheFileUnchangedAndGoesOnWithTheSameJournal)
{
    const std::vector<Row> lost = leaveSession("doc.fxt", kFile, typeTexts);
    // Taken after the session ended and before recovery, so the later comparison shows that
    // recovery itself does not write to the file.
    const std::string fileBytes = TempFolder::read(folder.file("doc.fxt"));

    const RecoveryOutcome outcome = RecoverLeftJournal(journalPath, editor.commands, *editor.journal);
    EXPECT_TRUE(outcome.recovered);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(outcome.notes.empty()) << outcome.notes.front();
    EXPECT_EQ(editor.rows(), lost);
    // The document counts as modified although there is nothing to undo: its rows differ from the
    // file, but the steps that led there belong to the lost session.
    EXPECT_EQ(editor.commands.document().Modified(), 1);
    EXPECT_EQ(editor.commands.document().CurrentFileName(), folder.file("doc.fxt"));
    EXPECT_FALSE(editor.commands.document().changedOnDisk());
    EXPECT_EQ(editor.side.captions.back(), "doc.fxt");
    ASSERT_FALSE(editor.side.stored.empty());
    EXPECT_EQ(editor.side.stored.back().first, folder.file("doc.fxt"));
    EXPECT_FALSE(editor.commands.history().canUndo()) << "a fresh history";
    EXPECT_EQ(TempFolder::read(folder.file("doc.fxt")), fileBytes) << "the file is left to the user's Save";

    // The recovered journal goes on: a further change lands in it.
    EXPECT_EQ(editor.journal->path(), journalPath);
    // The count carries on from the recovered journal: 2 changes from the lost session, then 3
    // after the row appended below.
    EXPECT_EQ(editor.journal->changes(), 2u);
    editor.commands.edits().appendRow("D", "four");
    editor.journal->writer().waitUntilWritten();
    EXPECT_EQ(editor.journal->changes(), 3u);
    EXPECT_EQ(files::FilesEndingWith(stateFolder, ".journal"), std::vector<std::string> {journalPath});
    EXPECT_EQ(ReplayedRows(journalPath), editor.rows());
    // Saved: the journal is gone.
    EXPECT_TRUE(editor.commands.Save());
    // The journal's removal also goes through the writer, so the folder is looked at only once
    // that is done.
    editor.journal->writer().waitUntilWritten();
    EXPECT_TRUE(files::FilesEndingWith(stateFolder, ".journal").empty());
}

// Row A has its state from the file's saved states and row B only from the journal. Recovery has
// to bring the two together, and Save must then write both.
TEST_F(SessionRecoveryTest, TheFilesStatesAndTheJournaledOnesAreRecoveredAndKeptBySave)
{
    const std::string path = folder.write("doc.fxt", FxtBytes(kFile));
    const RowState reviewed {Reviewed, "", std::nullopt, ""};
    const RowState noted {NeedsReview, "a note", std::string("source"), ""};
    RowStates onDisk;
    onDisk.set("A", reviewed);
    DocumentTable table;
    LoadFxtFile(path, table);
    SaveStateFile(path, onDisk, table);

    // Writes doc.fxt again with the same rows, so the states saved above still go with its
    // content.
    leaveSession("doc.fxt", kFile, [&](DocumentCommands &c) {
        StateChanges note;
        note.add("B", {}, ViewOf(noted));
        c.edits().setStates(std::move(note), "Note");
    });
    const std::map<std::string, RowState> expected {{"A", reviewed}, {"B", noted}};

    ASSERT_TRUE(RecoverLeftJournal(journalPath, editor.commands, *editor.journal).recovered);
    EXPECT_EQ(StatesOf(editor.commands.document().states()), expected);
    EXPECT_TRUE(editor.commands.Save());
    RowStates saved;
    // Read back from disk into a fresh object, so the check does not rest on what the editor holds
    // in memory.
    LoadStateFile(path, saved);
    EXPECT_EQ(StatesOf(saved), expected) << "the file's own states are saved back, not dropped";
}

TEST_F(SessionRecoveryTest, AFileChangedOnDiskOrGoneGivesAnUnnamedDocument)
{
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the file gone" : "the file changed");
        leaveSession("doc.fxt", kFile, typeTexts);
        const std::string path = folder.file("doc.fxt");
        if (gone)
            std::filesystem::remove(path);
        else
            folder.write("doc.fxt", FxtBytes({{"A", "one"}, {"B", "zwei"}, {"C", "three"}, {"X", "added"}}));
        const std::string onDisk = TempFolder::read(path);

        // Marked unmodified so that recovery raises no question about saving the editor's current
        // document; no answer is queued for one.
        editor.commands.document().setModified(0);
        const RecoveryOutcome outcome = RecoverLeftJournal(journalPath, editor.commands, *editor.journal);
        EXPECT_TRUE(outcome.recovered);
        EXPECT_EQ(editor.commands.document().CurrentFileName(), "");
        EXPECT_EQ(editor.commands.document().Modified(), 1);
        EXPECT_EQ(TempFolder::read(path), onDisk);
        ASSERT_FALSE(outcome.notes.empty());
        EXPECT_EQ(outcome.notes[0], "The file \"" + path + "\""
                                        + (gone ? " is no longer there." : " has changed on disk since the unsaved "
                                                                           "changes to it were made.")
                                        + " They are recovered into an unnamed document; the file is left as it is.");
        if (gone) {
            // Nothing to replay the texts onto.
            EXPECT_TRUE(editor.rows().empty());
            // The first change sets the text of index 0, reported as row 1. With no file there are
            // 0 rows, so replay stops there and none of the 2 changes is kept.
            ASSERT_EQ(outcome.notes.size(), 2u);
            EXPECT_EQ(outcome.notes[1], "Only 0 of the 2 unsaved changes could be recovered: the next one does not "
                                        "fit, as row 1 is not in the document (it has 0).");
        } else {
            // The texts typed, onto the file as it is now.
            EXPECT_EQ(editor.rows(), (std::vector<Row> {{"A", "uno"}, {"B", "zwei"}, {"C", "tres"}, {"X", "added"}}));
            // Only the note about the changed file: rows 0 and 2 still exist in it, so both
            // changes fit and nothing is reported lost.
            EXPECT_EQ(outcome.notes.size(), 1u);
        }
        // The old journal waits until the unnamed document's own one, with
        // every row, is on disk.
        EXPECT_TRUE(std::filesystem::exists(journalPath));
        editor.commands.edits().appendRow("Z", "last");
        editor.journal->writer().waitUntilWritten();
        EXPECT_FALSE(std::filesystem::exists(journalPath));
        ASSERT_EQ(files::FilesEndingWith(stateFolder, ".journal").size(), 1u);
        const std::string next = files::FilesEndingWith(stateFolder, ".journal").front();
        // The new journal alone gives back every row, including those that came from the changed
        // file, which is why the old one can go.
        EXPECT_EQ(ReplayedRows(next), editor.rows());
        EXPECT_EQ(FindLeftJournals(stateFolder).size(), 0u) << "it is this editor's";
        // The recovered document is modified, so New() asks about saving. No discards it and its
        // journal, which leaves the folder empty for the next round.
        editor.side.answers.push_back(CommandPrompts::Answer::No);
        editor.commands.New();
        editor.journal->writer().waitUntilWritten();
        EXPECT_TRUE(files::FilesEndingWith(stateFolder, ".journal").empty());
    }
}

// Each case damages the bytes of a three-row journal and expects the longest intact run of changes
// from the start: 3, 2 or 1 rows.
TEST_F(SessionRecoveryTest, ANewDocumentACutTailAndADamagedMiddle)
{
    const std::vector<Row> added {{"ONE", "1"}, {"TWO", "2"}, {"THREE", "3"}};
    auto addThree = [&](DocumentCommands &c) {
        for (const Row &r : added)
            c.edits().appendRow(r.name, r.text);
    };
    const struct
    {
        const char *what;
        // The parsed journal is made from the bytes before the damage and points into them, so a
        // case can work out where a record lies.
        std::function<void(std::string &bytes, const ParsedJournal &)> damage;
        size_t rowsBack;
        std::vector<std::string> notes;
    } cases[] = {
        {"whole", [](std::string &, const ParsedJournal &) {}, 3, {}},
        {"cut in its last record",
         [](std::string &bytes, const ParsedJournal &) { bytes.resize(bytes.size() - 3); }, 2, {}},
        {"damaged in its second record",
         [](std::string &bytes, const ParsedJournal &j) {
             // Index 1 is the second change. Its body is a view into bytes, so the difference of
             // the two pointers is its offset in the file.
             const size_t second = static_cast<size_t>(j.changes[1].body.data() - bytes.data());
             bytes[second + 2] ^= 0x20;
         },
         1,
         {"The recovery journal of \"Untitled\" is damaged after change 1: the changes up to it are recovered, "
          "those after it are lost."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        leaveSession("", {}, addThree);
        std::string bytes = TempFolder::read(journalPath);
        c.damage(bytes, ParseJournal(bytes));
        // The path is made relative because folder.write takes a name inside the folder, while
        // journalPath is a full one.
        folder.write(std::filesystem::relative(journalPath, folder.path()).string(), bytes);

        editor.commands.document().setModified(0);
        const RecoveryOutcome outcome = RecoverLeftJournal(journalPath, editor.commands, *editor.journal);
        EXPECT_TRUE(outcome.recovered);
        // A cut tail gives no note, unlike damage in the middle, where the intact third change
        // after the damaged one is given up and the user is told.
        EXPECT_EQ(outcome.notes, c.notes);
        EXPECT_EQ(editor.rows(), std::vector<Row>(added.begin(), added.begin() + c.rowsBack));
        EXPECT_EQ(editor.commands.document().CurrentFileName(), "");
        EXPECT_EQ(editor.commands.document().Modified(), 1);
        // Whatever came back goes on being journaled.
        editor.commands.edits().appendRow("MORE", "4");
        editor.journal->writer().waitUntilWritten();
        ASSERT_EQ(files::FilesEndingWith(stateFolder, ".journal").size(), 1u);
        EXPECT_EQ(ReplayedRows(files::FilesEndingWith(stateFolder, ".journal").front()), editor.rows());
        // Clears the modified mark so that New() goes ahead without a question. The wait after it
        // matters as well, since the next case expects exactly one journal in the folder.
        editor.commands.document().setModified(0);
        editor.commands.New();
        editor.journal->writer().waitUntilWritten();
    }
}

TEST_F(SessionRecoveryTest, CancelledOrUnreadableItIsKeptAndTheDocumentIsAsItWas)
{
    leaveSession("doc.fxt", kFile, typeTexts);
    // Gives the editor unsaved work of its own, so recovery has to ask before replacing it, and
    // Cancel is the answer queued for that.
    editor.commands.edits().appendRow("MINE", "unsaved");
    const std::vector<Row> mine = editor.rows();
    editor.side.answers.push_back(CommandPrompts::Answer::Cancel);
    RecoveryOutcome outcome = RecoverLeftJournal(journalPath, editor.commands, *editor.journal);
    EXPECT_FALSE(outcome.recovered);
    EXPECT_EQ(editor.side.asked.back(), "Save changes to file?");
    EXPECT_EQ(editor.rows(), mine);
    // Just one, although the editor's own document has unsaved changes too: a journal held by a
    // running editor is not listed.
    ASSERT_EQ(FindLeftJournals(stateFolder).size(), 1u) << "kept, and free for a later recovery";

    // A folder in the file's place is no file: as if it were gone.
    std::filesystem::remove(folder.file("doc.fxt"));
    std::filesystem::create_directory(folder.file("doc.fxt"));
    editor.commands.document().setModified(0);
    outcome = RecoverLeftJournal(journalPath, editor.commands, *editor.journal);
    EXPECT_TRUE(outcome.recovered) << "a folder is no file: the document is unnamed, onto no rows";

    const std::string junk = quillet::files::FolderWithSeparator(stateFolder) + "junk.journal";
    std::ofstream(junk, std::ios::binary) << "not a journal";
    outcome = RecoverLeftJournal(junk, editor.commands, *editor.journal);
    EXPECT_FALSE(outcome.recovered);
    ASSERT_EQ(outcome.notes.size(), 1u);
    // Matches only the reason, leaving out the path at the start of the message.
    EXPECT_NE(outcome.notes[0].find("cannot be read: it is not a recovery journal"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(junk));
}

TEST_F(SessionRecoveryTest, DeletesALeftJournal)
{
    leaveSession("doc.fxt", kFile, typeTexts);
    EXPECT_EQ(DeleteLeftJournal(journalPath), "");
    EXPECT_FALSE(std::filesystem::exists(journalPath));
    EXPECT_TRUE(FindLeftJournals(stateFolder).empty());
    // An empty string means success, and a journal that no longer exists counts as deleted, so
    // repeating the call is no error.
    EXPECT_EQ(DeleteLeftJournal(journalPath), "") << "gone already";
}

TEST(JournalFolder, IsTheUsersStateFolder)
{
#ifdef _WIN32
    const std::string folder = JournalFolder();
    // 17 is the length of the expected ending: three separators and two words of seven letters.
    // Only the end is compared, as the start depends on the user.
    EXPECT_EQ(folder.substr(folder.size() - 17), "\\quillet\\journal\\");
#else
    const char *state = std::getenv("XDG_STATE_HOME");
    // Copied before the first setenv, which may invalidate the text state points to. Afterwards
    // the pointer is used only to tell whether the variable was set at all, so that it is put back
    // or removed accordingly.
    const std::string saved = state ? state : "";
    ::setenv("XDG_STATE_HOME", "/somewhere/state", 1);
    EXPECT_EQ(JournalFolder(), "/somewhere/state/quillet/journal/");
    ::setenv("XDG_STATE_HOME", "relative/state", 1); // not absolute: ignored, as the XDG rules say
    const char *home = std::getenv("HOME");
    EXPECT_EQ(JournalFolder(), std::string(home ? home : "/nonexistent") + "/.local/state/quillet/journal/");
    if (state)
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
#endif
}

} // namespace
