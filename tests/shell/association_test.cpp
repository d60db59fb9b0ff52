// The association logic against the in-memory registry.

#include <gtest/gtest.h>

#include "files/platformerror.h"
#include "files/textfile.h"
#include "shell/fileassociation.h"
#include "shell/memoryregistry.h"

using namespace quillet::files;

using namespace quillet::shell;

namespace {

// The path has no spaces, so the quotes around it in the expected command show that quoting does
// not depend on the path needing it.
const std::string kProgram = "D:\\Tools\\editor.exe";

// Log of one complete, successful registration. Each key is created just before its value is
// written, and the notification follows the last write. Entries come in create/write pairs, so a
// test for an aborted run can cut the list at an even length.
std::vector<std::string> registerLog()
{
    return {
        "create .fxt",
        "write .fxt = Quillet_File",
        "create Quillet_File",
        "write Quillet_File = Quillet (Rus)",
        "create Quillet_File\\Shell\\Open",
        "write Quillet_File\\Shell\\Open = &Open",
        "create Quillet_File\\Shell\\Open\\command",
        "write Quillet_File\\Shell\\Open\\command = \"D:\\Tools\\editor.exe\" \"%1\"",
        "create Quillet_File\\DefaultIcon",
        "write Quillet_File\\DefaultIcon = D:\\Tools\\editor.exe,0",
        "notify",
    };
}

} // namespace

// Checks the table by itself, with no registry involved. The order matters as much as the content:
// the failure tests below pick a value by its position in this sequence.
TEST(ShellAssociation, ValuesFollowTheTable)
{
    auto values = AssociationValues(kProgram);
    // An assertion rather than an expectation, because the lines below index up to 4 and would
    // read past the end of a shorter list.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].key, KeyPath({".fxt"}));
    EXPECT_EQ(values[0].value, "Quillet_File");
    EXPECT_EQ(values[1].key, KeyPath({"Quillet_File"}));
    EXPECT_EQ(values[1].value, "Quillet (Rus)");
    EXPECT_EQ(values[2].key, KeyPath({"Quillet_File", "Shell", "Open"}));
    EXPECT_EQ(values[2].value, "&Open");
    EXPECT_EQ(values[3].key, KeyPath({"Quillet_File", "Shell", "Open", "command"}));
    // The shell puts the opened file's path in place of %1; the quotes around it keep a path with
    // spaces as one argument.
    EXPECT_EQ(values[3].value, "\"D:\\Tools\\editor.exe\" \"%1\"");
    EXPECT_EQ(values[4].key, KeyPath({"Quillet_File", "DefaultIcon"}));
    // The part after the comma is the icon's index within the program, here the first one.
    EXPECT_EQ(values[4].value, "D:\\Tools\\editor.exe,0");
}

TEST(ShellAssociation, RegisterWritesFiveValuesInOrderThenNotifies)
{
    MemoryRegistry registry;
    RegisterAssociation(registry, kProgram);
    EXPECT_EQ(registry.log, registerLog());
    EXPECT_EQ(registry.notifications, 1);

    EXPECT_EQ(registry.DefaultValue({".fxt"}), "Quillet_File");
    EXPECT_EQ(registry.DefaultValue({"Quillet_File"}), "Quillet (Rus)");
    // "Shell" has no create entry in the log and comes into being as the parent of "Open". Finding
    // the key first makes the next check speak about its missing value, not about a missing key.
    ASSERT_NE(registry.Find({"Quillet_File", "Shell"}), nullptr);
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "Shell"}), std::nullopt); // "Shell" gets no value
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "Shell", "Open"}), "&Open");
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "Shell", "Open", "command"}),
              "\"D:\\Tools\\editor.exe\" \"%1\"");
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "DefaultIcon"}), "D:\\Tools\\editor.exe,0");
}

// The icon value takes the path bare even when it contains spaces, since its format is path,
// comma, index; only the command line is split at spaces.
TEST(ShellAssociation, ProgramPathWithSpacesIsQuotedInTheCommandOnly)
{
    MemoryRegistry registry;
    RegisterAssociation(registry, "C:\\Program Files\\Quillet\\quillet.exe");
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "Shell", "Open", "command"}),
              "\"C:\\Program Files\\Quillet\\quillet.exe\" \"%1\"");
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "DefaultIcon"}),
              "C:\\Program Files\\Quillet\\quillet.exe,0");
}

TEST(ShellAssociation, FailingThirdWriteStopsWithPlatformError)
{
    MemoryRegistry registry;
    // Writes are counted from 1, so 3 is the "&Open" value of Quillet_File\Shell\Open; the
    // extension and the type name are written before it.
    registry.failingWrites = {3};
    try {
        RegisterAssociation(registry, kProgram);
        // Reached only when nothing was thrown; FAIL leaves the test, so the state checks below
        // run only after the expected error.
        FAIL() << "no PlatformError";
    } catch (const quillet::files::PlatformError &error) {
        EXPECT_STREQ(error.what(), "Failed to set data for ''");
    }
    // The two values before it stay; nothing after it; no notification.
    EXPECT_EQ(registry.DefaultValue({".fxt"}), "Quillet_File");
    EXPECT_EQ(registry.DefaultValue({"Quillet_File"}), "Quillet (Rus)");
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "Shell", "Open"}), std::nullopt);
    EXPECT_EQ(registry.Find({"Quillet_File", "Shell", "Open", "command"}), nullptr);
    EXPECT_EQ(registry.Find({"Quillet_File", "DefaultIcon"}), nullptr);
    EXPECT_EQ(registry.notifications, 0);
    auto expected = registerLog();
    // Six entries are three create/write pairs. The last one is the failed write itself: the
    // in-memory registry logs the attempt although no value is stored.
    expected.resize(6);
    EXPECT_EQ(registry.log, expected);
}

// The extension key comes first in the table, so a failure there ends the run before Quillet_File
// is even created.
TEST(ShellAssociation, FailingFirstWriteLeavesNothingAssociated)
{
    MemoryRegistry registry;
    registry.failingWrites = {1};
    EXPECT_THROW(RegisterAssociation(registry, kProgram), quillet::files::PlatformError);
    EXPECT_EQ(registry.DefaultValue({".fxt"}), std::nullopt);
    EXPECT_EQ(registry.Find({"Quillet_File"}), nullptr);
    EXPECT_EQ(registry.notifications, 0);
}

TEST(ShellAssociation, KeyThatCannotBeCreatedIsSkippedNotReported)
{
    MemoryRegistry registry;
    // Blocking this one key also blocks "Open" and "Open\command" beneath it, which takes two of
    // the five values out of the run.
    registry.uncreatableKeys = {"Quillet_File\\Shell"};
    EXPECT_NO_THROW(RegisterAssociation(registry, kProgram));
    // Steps 3 and 4 are skipped; their values land in no other key.
    EXPECT_EQ(registry.DefaultValue({"Quillet_File"}), "Quillet (Rus)");
    EXPECT_EQ(registry.Find({"Quillet_File", "Shell"}), nullptr);
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "DefaultIcon"}), "D:\\Tools\\editor.exe,0");
    // Five values less the two skipped ones: .fxt, Quillet_File and DefaultIcon. A skipped key
    // does not use up a write number, and the notification is still sent.
    EXPECT_EQ(registry.writesSoFar, 3);
    EXPECT_EQ(registry.notifications, 1);
}

TEST(ShellAssociation, NoKeyCreatedReportsTheFailedWrite)
{
    // As with a read-only home folder: no key can be made, nothing is
    // written, and the association must not look done.
    struct Case
    {
        const char *what;
        std::vector<std::string> uncreatable;
    };
    // The second case leaves Quillet_File creatable and still expects the error. Unlike a blocked
    // "Shell" key, a blocked extension key makes the whole registration fail.
    const Case cases[] = {
        {"no key at all", {".fxt", "Quillet_File"}},
        {"only the extension key", {".fxt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRegistry registry;
        registry.uncreatableKeys = c.uncreatable;
        try {
            RegisterAssociation(registry, kProgram);
            // ADD_FAILURE does not leave the function, so the checks after the catch and the
            // remaining case still run.
            ADD_FAILURE() << "no error reported";
        } catch (const quillet::files::PlatformError &error) {
            EXPECT_STREQ(error.what(), "Failed to set data for ''");
        }
        EXPECT_FALSE(IsAssociated(registry));
        EXPECT_EQ(registry.notifications, 0);
    }
}

TEST(ShellAssociation, RegisteringTwiceGivesTheSameState)
{
    MemoryRegistry registry;
    RegisterAssociation(registry, kProgram);
    // A copy, not a reference: a reference would compare the root with itself after the second
    // call and could never differ.
    const MemoryRegistry::Node once = registry.root;
    RegisterAssociation(registry, kProgram);
    EXPECT_TRUE(registry.root == once);
    // Two runs of five writes. The second run writes values that are already right again, and it
    // notifies again too.
    EXPECT_EQ(registry.writesSoFar, 10);
    EXPECT_EQ(registry.notifications, 2);
}

TEST(ShellAssociation, RegisteringOverAnotherProgramTakesOverTheDefaultOnly)
{
    MemoryRegistry registry;
    // Sets up an extension owned by another program, with a named value, two subkeys and that
    // program's own command key. Registration may replace just the default value of .fxt.
    auto &fxt = registry.Ensure({".fxt"});
    fxt.defaultValue = "OtherEditor.fxt";
    fxt.namedValues["Content Type"] = "text/plain";
    registry.Ensure({".fxt", "OpenWithProgids"}).namedValues["OtherEditor.fxt"] = "";
    registry.Ensure({".fxt", "ShellNew"}).defaultValue = "x";
    registry.Ensure({"OtherEditor.fxt", "shell", "open", "command"}).defaultValue = "other.exe \"%1\"";

    RegisterAssociation(registry, kProgram);

    EXPECT_EQ(registry.DefaultValue({".fxt"}), "Quillet_File");
    EXPECT_EQ(registry.Find({".fxt"})->namedValues.at("Content Type"), "text/plain");
    EXPECT_NE(registry.Find({".fxt", "OpenWithProgids"}), nullptr);
    EXPECT_EQ(registry.DefaultValue({".fxt", "ShellNew"}), "x");
    EXPECT_EQ(registry.DefaultValue({"OtherEditor.fxt", "shell", "open", "command"}), "other.exe \"%1\"");
}

TEST(ShellAssociation, KeyNamesIgnoreCaseLikeTheRegistry)
{
    MemoryRegistry registry;
    // If case counted, registering would add a separate "Quillet_File" and the root would hold
    // three keys. The lookup of "&Open" would still succeed then, so the count is the check that
    // catches it.
    registry.Ensure({"quillet_file", "shell", "open"}).defaultValue = "old";
    RegisterAssociation(registry, kProgram);
    EXPECT_EQ(registry.root.subkeys.size(), 2u); // ".fxt" and the one "quillet_file"
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "Shell", "Open"}), "&Open");
}

TEST(ShellAssociation, RemovalDeletesFxtWithSubkeysAndKeepsQuilletFile)
{
    MemoryRegistry registry;
    RegisterAssociation(registry, kProgram);
    // A subkey two levels down makes sure the removal takes the whole tree and does not stop at a
    // key that has children.
    registry.Ensure({".fxt", "OpenWithProgids", "Deeper"}).defaultValue = "y";
    // Copied before the removal so that the key can be compared in full afterwards, subkeys
    // included.
    const MemoryRegistry::Node progId = *registry.Find({"Quillet_File"});
    // Drops the entries from registering, so the log compared below holds just what the removal
    // did.
    registry.log.clear();

    RemoveAssociation(registry);

    EXPECT_EQ(registry.Find({".fxt"}), nullptr);
    // Must hold before the next line dereferences the result.
    ASSERT_NE(registry.Find({"Quillet_File"}), nullptr);
    EXPECT_TRUE(*registry.Find({"Quillet_File"}) == progId);
    EXPECT_EQ(registry.log, (std::vector<std::string>{"delete .fxt", "notify"}));
    EXPECT_FALSE(IsAssociated(registry));
}

TEST(ShellAssociation, FailedRemovalReportsNothing)
{
    MemoryRegistry registry;
    RegisterAssociation(registry, kProgram);
    // The delete fails, yet no exception comes out; the caller can see that the extension is still
    // there only by asking IsAssociated again.
    registry.failDeletes = true;
    EXPECT_NO_THROW(RemoveAssociation(registry));
    EXPECT_TRUE(IsAssociated(registry));

    MemoryRegistry empty; // nothing to delete
    EXPECT_NO_THROW(RemoveAssociation(empty));
}

TEST(ShellAssociation, StartupMarkFollowsFxtWhateverItNames)
{
    MemoryRegistry registry;
    EXPECT_FALSE(IsAssociated(registry));
    // The check is a single attempt to open .fxt; it creates and writes nothing.
    EXPECT_EQ(registry.log, std::vector<std::string>{"open .fxt"});

    registry.Ensure({"Quillet_File"}).defaultValue = "Quillet (Rus)";
    EXPECT_FALSE(IsAssociated(registry)); // "Quillet_File" alone is no association

    // Another program's name in .fxt counts as associated as well: what decides is whether the key
    // opens, not what its value says.
    registry.Ensure({".fxt"}).defaultValue = "SomeOtherProgram";
    EXPECT_TRUE(IsAssociated(registry));

    registry.Ensure({".fxt"}).defaultValue.reset(); // a key without value still opens
    EXPECT_TRUE(IsAssociated(registry));
}

TEST(ShellAssociation, AfterRemovalAndNewStartNoMarkButQuilletFileStays)
{
    MemoryRegistry registry;
    RegisterAssociation(registry, kProgram);
    EXPECT_TRUE(IsAssociated(registry));
    RemoveAssociation(registry);
    EXPECT_FALSE(IsAssociated(registry));
    // The open command outlives the removal, so the type key can remain fully filled in while the
    // mark is off.
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "Shell", "Open", "command"}),
              "\"D:\\Tools\\editor.exe\" \"%1\"");
}

TEST(ShellAssociation, WindowAssociationUsesTheGivenBackendAndPath)
{
    MemoryRegistry registry;
    // The object is const and can still register and remove, because the state that changes lives
    // in the registry. The checks read the test's own registry, which shows that the object works
    // on that one and not on a copy.
    const FileAssociation association(registry, "/opt/quillet/quillet");

    EXPECT_FALSE(association.IsAssociated());
    association.Register();
    EXPECT_TRUE(association.IsAssociated());
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "DefaultIcon"}), "/opt/quillet/quillet,0");
    association.Remove();
    EXPECT_FALSE(association.IsAssociated());

    // The one Register so far made 5 writes, so number 7 fails: the second value of the next call.
    // The error must pass through the object to its caller.
    registry.failingWrites = {registry.writesSoFar + 2};
    EXPECT_THROW(association.Register(), quillet::files::PlatformError);
}

TEST(ShellAssociation, RunningProgramPathIsAbsolute)
{
    const std::string path = RunningProgramPath();
    // Calling front() on an empty string is undefined, so the test stops here if the path is
    // empty.
    ASSERT_FALSE(path.empty());
#ifndef _WIN32
    // A leading slash marks an absolute path only outside Windows, where paths start with a drive
    // or a share instead.
    EXPECT_EQ(path.front(), '/');
#endif
}
