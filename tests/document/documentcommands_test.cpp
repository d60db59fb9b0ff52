// The document's commands without a window: the question before unsaved
// work is replaced, the question before a file changed on disk is
// overwritten, the close question and the start-up's file step.

#include "document/documentcommands.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "tests/support/scriptedside.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace quillet::document;

namespace {

const std::string kSaveChanges = "Save changes to file?";
const std::string kChangedOnDisk = "The file has changed on disk since it was opened. Overwrite it?";

using Side = ScriptedSide;

class DocumentCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        side.commands = &commands;
        commands.document().observers().add(side);
        ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    }

    std::string path(const std::string &name) const { return folder.file(name); }
    std::string write(const std::string &name, const std::string &bytes) { return folder.write(name, bytes); }
    OpenDocument &doc() { return commands.document(); }
    // Opens name holding bytes, then types into its first text: Modified 1.
    void openAndEdit(const std::string &name, const std::string &bytes)
    {
        side.openNames.push_back(write(name, bytes));
        ASSERT_TRUE(commands.Open());
        doc().table().setText(0, "edited");
        commands.edits().noteChange();
        ASSERT_EQ(doc().Modified(), 1);
    }

    TempFolder folder;
    Side side;
    DocumentCommands commands {side, side, side};
};

// Each command that replaces the rows, with the answers to the close question.
enum class Command { New, Open, OpenRecent };

bool run(DocumentCommands &commands, Side &side, Command command, const std::string &other)
{
    switch (command) {
    case Command::New:
        return commands.New();
    case Command::Open:
        side.openNames.push_back(other);
        return commands.Open();
    case Command::OpenRecent:
        return commands.OpenRecentFile(other);
    }
    return false;
}

// A NUL ends the text: Open, Open Recent and the start-up say what was not
// read and that a Save drops it; the rows before it are the document.
TEST_F(DocumentCommandsTest, OpeningAFileWithANulSaysWhatIsNotRead)
{
    const std::string nul = write("cut.fxt", std::string("A 1\r\nB 2\0\r\nC 3\r\n", 16));
    const std::string notice = "\"" + nul + "\" holds a NUL byte at line 2: the 7 bytes after it are not read, "
                               "and a Save will drop them";
    side.openNames.push_back(nul);
    EXPECT_TRUE(commands.Open());
    EXPECT_EQ(side.notices, std::vector<std::string>{notice});
    EXPECT_EQ(doc().table().rowCount(), 2);
    EXPECT_EQ(doc().Modified(), 0);

    EXPECT_TRUE(commands.OpenRecentFile(nul));
    commands.OpenAtStartUp(nul);
    EXPECT_EQ(side.notices, std::vector<std::string>(3, notice));
    // Also when the recent list cannot be written after the read.
    side.recentFails = true;
    EXPECT_FALSE(commands.OpenRecentFile(nul));
    EXPECT_EQ(side.notices.size(), 4u);
    side.recentFails = false;

    // A file without one says nothing; one ending in a NUL, only that.
    EXPECT_TRUE(commands.OpenRecentFile(write("plain.fxt", "A 1\r\n")));
    EXPECT_EQ(side.notices.size(), 4u);
    const std::string last = write("last.fxt", std::string("A 1\r\n\0", 6));
    EXPECT_TRUE(commands.OpenRecentFile(last));
    EXPECT_EQ(side.notices.back(), "\"" + last + "\" holds a NUL byte at line 2, its last byte: a Save will drop it");
    const std::string one = write("one.fxt", std::string("A 1\0\n", 5));
    EXPECT_TRUE(commands.OpenRecentFile(one));
    EXPECT_EQ(side.notices.back(),
              "\"" + one + "\" holds a NUL byte at line 1: the byte after it is not read, and a Save will drop it");
}

TEST_F(DocumentCommandsTest, ReplacingUnsavedWorkAsksFirst)
{
    const std::string other = write("other.fxt", "OTHER x\r\n");
    for (Command command : {Command::New, Command::Open, Command::OpenRecent}) {
        SCOPED_TRACE(static_cast<int>(command));
        // No: the work is given up, the file untouched.
        openAndEdit("a.fxt", "A 1\r\n");
        side.asked.clear();
        side.yesNo = {false};
        EXPECT_TRUE(run(commands, side, command, other));
        EXPECT_EQ(side.asked, std::vector<std::string>{kSaveChanges});
        EXPECT_EQ(TempFolder::read(path("a.fxt")), "A 1\r\n");
        EXPECT_EQ(doc().Modified(), 0);

        // Yes: saved as Save does, then replaced.
        openAndEdit("a.fxt", "A 1\r\n");
        const std::string edited = FxtFileBytes(doc().table());
        side.asked.clear();
        side.yesNo = {true};
        EXPECT_TRUE(run(commands, side, command, other));
        EXPECT_EQ(side.asked, std::vector<std::string>{kSaveChanges});
        EXPECT_EQ(TempFolder::read(path("a.fxt")), edited);
        EXPECT_NE(edited, FxtFileBytes([] { DocumentTable t; t.appendRow("A", "1"); return t; }()));
        EXPECT_EQ(doc().Modified(), 0);

        // Cancel (Esc, the close box): nothing saved, nothing replaced.
        openAndEdit("a.fxt", "A 1\r\n");
        side.asked.clear();
        side.answers = {CommandPrompts::Answer::Cancel};
        EXPECT_FALSE(run(commands, side, command, other));
        EXPECT_EQ(side.asked, std::vector<std::string>{kSaveChanges});
        EXPECT_EQ(TempFolder::read(path("a.fxt")), "A 1\r\n");
        ASSERT_EQ(doc().table().rowCount(), 1);
        EXPECT_EQ(doc().table().row(0).text, "edited");
        EXPECT_EQ(doc().CurrentFileName(), path("a.fxt"));
        EXPECT_EQ(doc().Modified(), 1);
    }
}

TEST_F(DocumentCommandsTest, AFailedOrCancelledSaveStopsTheCommandWithNothingReplaced)
{
    const std::string other = write("other.fxt", "OTHER x\r\n");
    for (Command command : {Command::New, Command::Open, Command::OpenRecent}) {
        SCOPED_TRACE(static_cast<int>(command));
        // A new document: Yes runs Save as, whose dialog is cancelled.
        ASSERT_TRUE(commands.New());
        doc().table().appendRow("NEW", "work");
        commands.edits().noteChange();
        side.yesNo = {true};
        side.saveNames = {std::nullopt};
        EXPECT_FALSE(run(commands, side, command, other));
        ASSERT_EQ(doc().table().rowCount(), 1);
        EXPECT_EQ(doc().table().row(0).name, "NEW");
        EXPECT_EQ(doc().Modified(), 1);

        // Yes, and the save fails: reported, nothing replaced.
        side.yesNo = {true};
        side.saveNames = {path("dir")}; // becomes "dir.fxt", a folder
        std::filesystem::create_directory(path("dir.fxt"));
        side.errors.clear();
        EXPECT_FALSE(run(commands, side, command, other));
        std::filesystem::remove(path("dir.fxt"));
        EXPECT_EQ(side.errors.size(), 1u);
        EXPECT_EQ(doc().table().row(0).name, "NEW");
        EXPECT_EQ(doc().Modified(), 1);
        doc().setCurrentFileName({});
    }
}

TEST_F(DocumentCommandsTest, NothingToLoseAsksNothing)
{
    // Saved work: no question.
    side.openNames.push_back(write("a.fxt", "A 1\r\n"));
    ASSERT_TRUE(commands.Open());
    EXPECT_TRUE(commands.New());
    EXPECT_EQ(side.cleared, 1);
    EXPECT_TRUE(side.asked.empty());

    // A cancelled open dialog loses nothing and asks nothing.
    doc().table().appendRow("K", "v");
    commands.edits().noteChange();
    EXPECT_FALSE(commands.Open());
    EXPECT_TRUE(side.asked.empty());
    EXPECT_EQ(doc().table().rowCount(), 1);
    EXPECT_EQ(doc().Modified(), 1);
}

TEST_F(DocumentCommandsTest, SaveAsksBeforeOverwritingAFileChangedOnDisk)
{
    openAndEdit("a.fxt", "A 1\r\n");
    // Another program rewrites the file meanwhile.
    write("a.fxt", "A 1\r\nB from elsewhere\r\n");

    side.yesNo = {false};
    EXPECT_FALSE(commands.Save());
    EXPECT_EQ(side.asked, std::vector<std::string>{kChangedOnDisk});
    EXPECT_EQ(TempFolder::read(path("a.fxt")), "A 1\r\nB from elsewhere\r\n");
    EXPECT_EQ(doc().Modified(), 1);

    side.yesNo = {true};
    EXPECT_TRUE(commands.Save());
    EXPECT_EQ(TempFolder::read(path("a.fxt")), FxtFileBytes(doc().table()));
    EXPECT_EQ(doc().Modified(), 0);

    // Written here last: the next save asks nothing.
    side.asked.clear();
    commands.edits().noteChange();
    EXPECT_TRUE(commands.Save());
    EXPECT_TRUE(side.asked.empty());
}

// Characters the map cannot write are saved as spaces: Save asks first,
// with how many there are and the first; No saves nothing.
TEST_F(DocumentCommandsTest, SaveAsksBeforeWritingCharactersTheMapCannotWrite)
{
    side.openNames.push_back(write("a.fxt", "A 1\r\nB 2\r\nC 3\r\n"));
    ASSERT_TRUE(commands.Open());
    // "«" and "»" are neither in the map nor among its fallbacks.
    commands.edits().setText(1, "\xAB" "two\xBB");
    commands.edits().setText(2, "three\xBB");
    commands.edits().insertRow(0, "", "\xAB nameless rows are not saved");
    EXPECT_EQ(commands.edits().unwritable(), (UnwritableCount {3, 2}));
    const std::string question = "3 characters in 2 rows, the first \"\xC2\xAB\" (U+00AB) in B, cannot be written "
                                 "with the font map and will be saved as spaces. Save anyway?";
    side.yesNo = {false};
    EXPECT_FALSE(commands.Save());
    EXPECT_EQ(side.asked, std::vector<std::string>{question});
    EXPECT_EQ(TempFolder::read(path("a.fxt")), "A 1\r\nB 2\r\nC 3\r\n");
    EXPECT_EQ(doc().Modified(), 1);
    // The close question's Yes asks too, and No keeps the window open.
    side.yesNo = {true, false};
    EXPECT_FALSE(commands.Close());
    ASSERT_FALSE(side.asked.empty());
    EXPECT_EQ(side.asked.back(), question);

    side.yesNo = {true};
    EXPECT_TRUE(commands.Save());
    EXPECT_EQ(TempFolder::read(path("a.fxt")), FxtFileBytes(doc().table()));
    EXPECT_NE(TempFolder::read(path("a.fxt")).find("B  two \r\n"), std::string::npos);
    EXPECT_EQ(doc().Modified(), 0);

    // Once they are gone, nothing is asked.
    commands.edits().setText(2, "two");
    commands.edits().setText(3, "three");
    side.asked.clear();
    EXPECT_TRUE(commands.Save());
    EXPECT_TRUE(side.asked.empty());
}

TEST_F(DocumentCommandsTest, SaveAsksNothingWhenTheFileIsAsReadOrGone)
{
    openAndEdit("a.fxt", "A 1\r\n");
    EXPECT_TRUE(commands.Save());
    // Gone: nothing is replaced, so nothing is asked.
    commands.edits().noteChange();
    std::filesystem::remove(path("a.fxt"));
    EXPECT_TRUE(commands.Save());
    // Save as to another file: that file was never read here, so only
    // Save as's own question comes.
    write("b.fxt", "B 2\r\n");
    side.saveNames = {path("b.fxt")};
    side.yesNo = {true};
    EXPECT_TRUE(commands.SaveAs());
    EXPECT_EQ(side.asked, std::vector<std::string>{path("b.fxt") + " already exists. Replace it?"});
    EXPECT_EQ(TempFolder::read(path("b.fxt")), FxtFileBytes(doc().table()));
}

TEST_F(DocumentCommandsTest, CloseQuestion)
{
    EXPECT_TRUE(commands.Close()); // nothing changed: no question
    EXPECT_TRUE(side.asked.empty());

    openAndEdit("a.fxt", "A 1\r\n");
    side.yesNo = {false};
    EXPECT_TRUE(commands.Close());
    EXPECT_EQ(TempFolder::read(path("a.fxt")), "A 1\r\n");

    // Yes and a file that cannot be written: the window stays open.
    std::filesystem::remove(path("a.fxt"));
    std::filesystem::create_directory(path("a.fxt"));
    side.yesNo = {true};
    EXPECT_FALSE(commands.Close());
    EXPECT_EQ(side.errors.size(), 1u);
    EXPECT_EQ(doc().Modified(), 1);
}

#ifndef _WIN32 // named pipes
// Save never turns what is no regular file into one, also when the file
// that was read has been replaced by a pipe since.
TEST_F(DocumentCommandsTest, SaveRefusesWhatIsNoLongerARegularFile)
{
    openAndEdit("a.fxt", "A 1\r\n");
    std::filesystem::remove(path("a.fxt"));
    ASSERT_EQ(::mkfifo(path("a.fxt").c_str(), 0600), 0);
    EXPECT_FALSE(commands.Save());
    EXPECT_EQ(side.errors, std::vector<std::string>{"Cannot create file \"" + path("a.fxt") + "\". Not a regular file"});
    EXPECT_EQ(std::filesystem::status(path("a.fxt")).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(doc().Modified(), 1);
}
#endif

// Open and Open Recent store the recent list last: when it cannot be
// written, the file is open and named all the same.
TEST_F(DocumentCommandsTest, OpenWhoseRecentListCannotBeWrittenStillOpensTheFile)
{
    const std::string file = write("b.fxt", "B 2\r\n");
    for (Command command : {Command::Open, Command::OpenRecent}) {
        SCOPED_TRACE(static_cast<int>(command));
        ASSERT_TRUE(commands.New());
        side.captions.clear();
        side.errors.clear();
        side.recentFails = true;
        EXPECT_FALSE(run(commands, side, command, file));
        side.recentFails = false;
        EXPECT_EQ(side.errors, std::vector<std::string>{"File access denied"});
        ASSERT_EQ(doc().table().rowCount(), 1);
        EXPECT_EQ(doc().table().row(0).name, "B");
        EXPECT_EQ(doc().CurrentFileName(), file);
        EXPECT_EQ(side.captions, std::vector<std::string>{"b.fxt"});
        EXPECT_EQ(doc().Modified(), 0);
    }
}

// A read that stops at a refused name keeps the rows read before it, but
// neither the path, the caption nor the recent list takes the file.
TEST_F(DocumentCommandsTest, FailedOpenKeepsTheRowsReadAndForgetsThePath)
{
    const std::string bad = write("dup.fxt", "K1 a\r\nk1 b\r\n");
    for (Command command : {Command::Open, Command::OpenRecent}) {
        SCOPED_TRACE(static_cast<int>(command));
        side.openNames.push_back(write("a.fxt", "A 1\r\n"));
        ASSERT_TRUE(commands.Open());
        side.captions.clear();
        side.stored.clear();
        side.errors.clear();
        EXPECT_FALSE(run(commands, side, command, bad));
        EXPECT_EQ(side.errors.size(), 1u);
        ASSERT_EQ(doc().table().rowCount(), 1);
        EXPECT_EQ(doc().table().row(0).name, "K1");
        EXPECT_EQ(doc().CurrentFileName(), "");
        EXPECT_EQ(doc().Modified(), 1);
        EXPECT_TRUE(side.captions.empty());
        EXPECT_TRUE(side.stored.empty());
        doc().setModified(0);
    }
}

// Save as saves to the new name, then stores the recent list: a failed
// save keeps the old name (a later Save writes where it did) and changes
// neither the caption, Modified nor the list; a list that cannot be written
// leaves the file saved under its new name.
TEST_F(DocumentCommandsTest, SaveAsSavesThenStoresTheRecentList)
{
    openAndEdit("a.fxt", "A 1\r\n");
    side.captions.clear();
    side.stored.clear();
    std::filesystem::create_directory(path("dir.fxt"));
    side.saveNames = {path("dir.txt")};
    EXPECT_FALSE(commands.SaveAs());
    ASSERT_EQ(side.errors.size(), 1u);
    EXPECT_EQ(side.errors[0].rfind("Cannot create file \"" + path("dir.fxt") + "\". ", 0), 0u) << side.errors[0];
    EXPECT_EQ(doc().CurrentFileName(), path("a.fxt"));
    EXPECT_TRUE(side.captions.empty());
    EXPECT_TRUE(side.stored.empty());
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_TRUE(commands.Save());
    EXPECT_EQ(TempFolder::read(path("a.fxt")), FxtFileBytes(doc().table()));

    side.errors.clear();
    side.captions.clear();
    commands.edits().noteChange();
    side.recentFails = true;
    side.saveNames = {path("b")};
    EXPECT_FALSE(commands.SaveAs());
    EXPECT_EQ(side.errors, std::vector<std::string>{"File access denied"});
    EXPECT_EQ(TempFolder::read(path("b.fxt")), FxtFileBytes(doc().table()));
    EXPECT_EQ(doc().CurrentFileName(), path("b.fxt"));
    EXPECT_EQ(side.captions, std::vector<std::string>{"b.fxt"});
    EXPECT_EQ(doc().Modified(), 0);

    side.recentFails = false;
    side.saveNames = {path("c.")};
    EXPECT_TRUE(commands.SaveAs());
    EXPECT_EQ(side.stored, (std::vector<std::pair<std::string, bool>>{{path("c.fxt"), true}}));
    EXPECT_TRUE(side.asked.empty()) << "no file was there to replace";
}

// Before Save as replaces a file, also one the ".fxt" rule reaches from
// another name, it asks; No shows the dialog again at the name chosen, and
// cancelling it saves nothing.
TEST_F(DocumentCommandsTest, SaveAsAsksBeforeReplacingAFile)
{
    openAndEdit("a.fxt", "A 1\r\n");
    const std::string victim = write("victim.fxt", "VICTIM kept\r\n");
    const std::string question = victim + " already exists. Replace it?";

    side.saveNames = {path("victim.txt"), std::nullopt};
    side.yesNo = {false};
    EXPECT_FALSE(commands.SaveAs());
    EXPECT_EQ(side.asked, std::vector<std::string>{question});
    EXPECT_EQ(side.shownAgain, (std::vector<std::string>{"", path("victim.txt")}));
    EXPECT_EQ(TempFolder::read(victim), "VICTIM kept\r\n");
    EXPECT_EQ(doc().CurrentFileName(), path("a.fxt"));
    EXPECT_EQ(doc().Modified(), 1);

    // No, then another name: saved there with no second question.
    side.asked.clear();
    side.saveNames = {path("victim.txt"), path("other.txt")};
    side.yesNo = {false};
    EXPECT_TRUE(commands.SaveAs());
    EXPECT_EQ(side.asked, std::vector<std::string>{question});
    EXPECT_EQ(TempFolder::read(victim), "VICTIM kept\r\n");
    EXPECT_EQ(TempFolder::read(path("other.fxt")), FxtFileBytes(doc().table()));
    EXPECT_EQ(doc().CurrentFileName(), path("other.fxt"));

    // Yes replaces it.
    side.asked.clear();
    side.saveNames = {path("victim.fxt")};
    side.yesNo = {true};
    EXPECT_TRUE(commands.SaveAs());
    EXPECT_EQ(side.asked, std::vector<std::string>{question});
    EXPECT_EQ(TempFolder::read(victim), FxtFileBytes(doc().table()));
    EXPECT_EQ(doc().CurrentFileName(), victim);
}

TEST_F(DocumentCommandsTest, StartUpFileStep)
{
    const std::string file = write("start.fxt", "K1 a\r\nK2 b\r\n");
    commands.OpenAtStartUp(file);
    EXPECT_EQ(doc().table().rowCount(), 2);
    EXPECT_EQ(doc().CurrentFileName(), file);
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(side.stored, (std::vector<std::pair<std::string, bool>>{{file, true}}));
    EXPECT_EQ(side.captions, std::vector<std::string>{"start.fxt"});
    EXPECT_TRUE(side.errors.empty());
}

TEST_F(DocumentCommandsTest, FailedStartUpFileStepSkipsTheRest)
{
    // A read that stops at a refused name: rows read so far, no name.
    commands.OpenAtStartUp(write("dup.fxt", "K1 a\r\nk1 b\r\n"));
    EXPECT_EQ(doc().table().rowCount(), 1);
    EXPECT_EQ(doc().CurrentFileName(), "");
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_TRUE(side.stored.empty());
    EXPECT_TRUE(side.captions.empty());
    EXPECT_EQ(side.errors.size(), 1u);

    // A recent list that cannot be written is reported and changes nothing
    // else: the file is open, named and unmodified, so Save writes it.
    Side other;
    DocumentCommands fresh(other, other, other);
    other.commands = &fresh;
    other.recentFails = true;
    const std::string ok = write("ok.fxt", "K1 a\r\n");
    fresh.OpenAtStartUp(ok);
    EXPECT_EQ(fresh.document().table().rowCount(), 1);
    EXPECT_EQ(fresh.document().CurrentFileName(), ok);
    EXPECT_EQ(fresh.document().Modified(), 0);
    EXPECT_EQ(other.captions, std::vector<std::string>{"ok.fxt"});
    EXPECT_EQ(other.errors, std::vector<std::string>{"File access denied"});
    fresh.edits().noteChange();
    EXPECT_TRUE(fresh.Save());
    EXPECT_TRUE(other.asked.empty()) << "no name was asked for";
}

} // namespace
