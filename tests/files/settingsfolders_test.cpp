// Where "FONTS.dtf" and "QUILLET.ini" are looked for: beside a program run
// from its own folder, in the user's settings folder and the package's data
// folder for an installed one.

#include "files/settingsfolders.h"
#include "files/textfile.h"
#include "generated/installlayout.h"
#include "tests/support/envguard.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace quillet::files;

namespace fs = std::filesystem;

namespace {

// Both folders end in "/", so the tests can compare them as they stand with what the lookups
// return. Nothing is created on disk here: each test decides which of the folders exist, and the
// TempFolder must outlive the use of the paths.
SettingsLayout installedIn(const TempFolder &folder)
{
    SettingsLayout layout;
    layout.installed = true;
    layout.userFolder = folder.file("config/quillet") + "/";
    layout.dataFolder = folder.file("share/quillet") + "/";
    return layout;
}

} // namespace

TEST(DocumentSettingsFolders, ProgramRunFromItsFolderKeepsBothFilesThere)
{
    // A build laid out for installing would give an installed layout here, so the checks below
    // hold only for the other kind.
    if (quillet::kInstalledLayout)
        GTEST_SKIP() << "this build is laid out to be installed";
    TempFolder program;
    quillet::files::SetProgramFolderForTesting(program.folder());
    const SettingsLayout layout = ProgramSettingsLayout();
    // The override outlives the test, so it is undone before the first check; the layout taken
    // above keeps the replaced folder.
    quillet::files::SetProgramFolderForTesting({});

    EXPECT_FALSE(layout.installed);
    EXPECT_EQ(layout.programFolder, program.folder());
    EXPECT_EQ(FontMapFolder(layout), program.folder());
    EXPECT_EQ(RecentListFolder(layout), program.folder());
    // The user's folder plays no part, even when it holds a map.
    TempFolder user;
    user.write("FONTS.dtf", "SYMB=x\r\n");
    // The copy still has installed false, and that alone decides: a user folder that is set and
    // holds a map changes neither answer.
    SettingsLayout withUser = layout;
    withUser.userFolder = user.folder();
    EXPECT_EQ(FontMapFolder(withUser), program.folder());
    EXPECT_EQ(RecentListFolder(withUser), program.folder());
    EXPECT_TRUE(MakeRecentListFolder(layout));
}

TEST(DocumentSettingsFolders, InstalledUserFolderIsInTheUsersConfigFolder)
{
    TempFolder home;
    // Has to be set before the layout is made, which takes the user's folder from this variable.
    // The "cfg" folder is never created, so the path is worked out without it.
    EnvGuard config("XDG_CONFIG_HOME", home.file("cfg"));
    const SettingsLayout layout = InstalledSettingsLayout("/usr/share/quillet");
    EXPECT_TRUE(layout.installed);
    EXPECT_EQ(layout.userFolder, home.file("cfg") + "/quillet/");
    EXPECT_EQ(layout.dataFolder, "/usr/share/quillet/");
    EXPECT_TRUE(layout.programFolder.empty());
    EXPECT_EQ(RecentListFolder(layout), home.file("cfg") + "/quillet/");
}

TEST(DocumentSettingsFolders, InstalledFontMapIsTheUsersOwnWhenThereElseTheShippedOne)
{
    struct Case
    {
        const char *what;
        void (*prepare)(const TempFolder &);
        // True when the map is expected in the user's folder, false for the data folder.
        bool users;
    };
    // What counts is a file under the map's name, not its contents: an empty one still hides the
    // shipped map, while a folder of that name does not.
    const Case cases[] = {
        {"no user folder", [](const TempFolder &) {}, false},
        {"user folder without a map", [](const TempFolder &f) { fs::create_directories(f.file("config/quillet")); },
         false},
        {"the user's own map",
         [](const TempFolder &f) {
             fs::create_directories(f.file("config/quillet"));
             f.write("config/quillet/FONTS.dtf", "SYMB=\r\n");
         },
         true},
        {"an empty map of the user's",
         [](const TempFolder &f) {
             fs::create_directories(f.file("config/quillet"));
             f.write("config/quillet/FONTS.dtf", "");
         },
         true},
        {"a folder in the map's place",
         [](const TempFolder &f) { fs::create_directories(f.file("config/quillet/FONTS.dtf")); }, false},
    };
    for (const Case &c : cases) {
        // A fresh folder for each case, so a map written by one cannot decide the next.
        TempFolder folder;
        c.prepare(folder);
        const SettingsLayout layout = installedIn(folder);
        EXPECT_EQ(FontMapFolder(layout), c.users ? layout.userFolder : layout.dataFolder) << c.what;
        // The recent list has no fallback: it stays in the user's folder even where the map comes
        // from the data folder.
        EXPECT_EQ(RecentListFolder(layout), layout.userFolder) << c.what;
    }
}

TEST(DocumentSettingsFolders, InstalledRecentListFolderIsCreatedOnDemand)
{
    TempFolder folder;
    const SettingsLayout layout = installedIn(folder);
    ASSERT_FALSE(fs::exists(layout.userFolder));
    EXPECT_TRUE(MakeRecentListFolder(layout));
    EXPECT_TRUE(fs::is_directory(layout.userFolder));
    EXPECT_TRUE(MakeRecentListFolder(layout)); // already there

    // A file where the folder belongs cannot be replaced by one.
    TempFolder blocked;
    // With "config" a plain file, "config/quillet" cannot be created below it.
    blocked.write("config", "not a folder");
    EXPECT_FALSE(MakeRecentListFolder(installedIn(blocked)));
}

TEST(DocumentSettingsFolders, TestLayoutReplacesTheProgramsUntilReset)
{
    SettingsLayout layout;
    layout.installed = true;
    // Given without the closing "/", which the layout read back must have: "/tmp/user" becomes
    // "/tmp/user/".
    layout.userFolder = "/tmp/user";
    layout.dataFolder = "/tmp/data";
    UseSettingsLayoutForTesting(layout);
    const SettingsLayout used = ProgramSettingsLayout();
    // Reset before the checks, so a failing one cannot leave the test layout to later tests.
    UseSettingsLayoutForTesting(std::nullopt);
    EXPECT_TRUE(used.installed);
    EXPECT_EQ(used.userFolder, "/tmp/user/");
    EXPECT_EQ(used.dataFolder, "/tmp/data/");
    EXPECT_EQ(ProgramSettingsLayout().installed, quillet::kInstalledLayout);
}
