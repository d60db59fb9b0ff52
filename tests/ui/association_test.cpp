// The " files association" item of the Edit menu against an in-memory
// registry: its mark at start-up and what a click registers or removes.

#include "shell/fileassociation.h"
#include "shell/memoryregistry.h"
#include "tests/support/mainwindowfixture.h"

#include <QMenu>

using namespace quillet::ui;

using quillet::shell::MemoryRegistry;

namespace {

// Drives the menu item through real mouse clicks on a window whose file association writes to a
// MemoryRegistry. Each test prepares the registry first, with keys or failures, then calls start
// and reads the item's mark, the registry and the recorded prompts. The order matters because the
// mark is taken from the registry when the window starts.
class UiAssociation : public MainWindowFixture
{
protected:
    void prepareWindow(TMainF &window) override
    {
        window.setAssociation(quillet::shell::FileAssociation(registry, "/opt/quillet/quillet"));
    }

    // Clicks the item in the opened Edit menu, as a user does.
    void clickItem()
    {
        // The menu has to be open on screen before the click, because the click is aimed at the
        // item's place in it.
        QMenu *menu = control<QMenu>("Edit1");
        menu->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(control<QAction>("asf1")).center());
        QApplication::processEvents();
    }

    // Belongs to the fixture and not to the window, so its keys outlast a window that is closed
    // and started again.
    MemoryRegistry registry;
};

} // namespace

TEST_F(UiAssociation, StartUpMarkFollowsTheFxtKeyWhateverItNames)
{
    start();
    EXPECT_FALSE(control<QAction>("asf1")->isChecked());
    // The first window goes before the key is added, so the second one finds the key at its own
    // start.
    window.reset();

    registry.Ensure({".fxt"}).defaultValue = "SomeOtherEditor.fxt";
    start();
    EXPECT_TRUE(control<QAction>("asf1")->isChecked());
}

TEST_F(UiAssociation, ClickRegistersThenRemovesAndKeepsTheProgramKey)
{
    start();
    clickItem();
    EXPECT_TRUE(control<QAction>("asf1")->isChecked());
    EXPECT_EQ(registry.DefaultValue({".fxt"}), "Quillet_File");
    EXPECT_EQ(registry.DefaultValue({"Quillet_File", "Shell", "Open", "command"}),
              "\"/opt/quillet/quillet\" \"%1\"");
    EXPECT_EQ(registry.notifications, 1);
    EXPECT_EQ(prompts.count("platformError"), 0);

    clickItem();
    EXPECT_FALSE(control<QAction>("asf1")->isChecked());
    // Only the ".fxt" key is removed; "Quillet_File" stays with its description. Each successful
    // click, either way, sends one notification.
    EXPECT_EQ(registry.Find({".fxt"}), nullptr);
    EXPECT_EQ(registry.DefaultValue({"Quillet_File"}), "Quillet (Rus)");
    EXPECT_EQ(registry.notifications, 2);
}

TEST_F(UiAssociation, FailedWriteReportsAndLeavesTheItemUnmarked)
{
    // The failing write comes after the one for ".fxt", whose value therefore stays: nothing is
    // rolled back, but no notification is sent.
    registry.failingWrites = {3};
    start();
    clickItem();
    EXPECT_FALSE(control<QAction>("asf1")->isChecked());
    EXPECT_EQ(prompts.texts("platformError"), QStringList{"Failed to set data for ''"});
    EXPECT_EQ(registry.DefaultValue({".fxt"}), "Quillet_File");
    EXPECT_EQ(registry.notifications, 0);
}

TEST_F(UiAssociation, NothingWrittenReportsAndLeavesTheItemUnmarked)
{
    // With neither key to be created no write is even attempted, yet the user sees the same
    // message as for a failed write.
    registry.uncreatableKeys = {".fxt", "Quillet_File"};
    start();
    clickItem();
    EXPECT_FALSE(control<QAction>("asf1")->isChecked());
    EXPECT_EQ(prompts.texts("platformError"), QStringList{"Failed to set data for ''"});
    EXPECT_EQ(registry.writesSoFar, 0);
    EXPECT_EQ(registry.notifications, 0);
}

TEST_F(UiAssociation, FailedRemovalReportsNothingAndClearsTheMark)
{
    registry.Ensure({".fxt"}).defaultValue = "Quillet_File";
    // The key survives the click and no prompt appears; the mark follows the click here, not the
    // registry.
    registry.failDeletes = true;
    start();
    ASSERT_TRUE(control<QAction>("asf1")->isChecked());
    clickItem();
    EXPECT_FALSE(control<QAction>("asf1")->isChecked());
    EXPECT_EQ(prompts.shown.size(), 0u);
    EXPECT_NE(registry.Find({".fxt"}), nullptr);
}
