// The "Open Recent" submenu driven offscreen: a plain window and File menu
// stand in for the main window, wired the way the main window wires its
// click handler.

#include "tests/recent/recenttestfolder.h"
#include "tests/support/fakeprompts.h"
#include "tests/support/nativeseparators.h"
#include "tests/support/systemreasons.h"
#include "ui/recentmenu.h"

#include "files/platformerror.h"
#include "files/textfile.h"
#include "ui/userprompts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace quillet::ui;

using Paths = std::vector<std::string>;

namespace {

// Builds a RecentMenu on a real submenu. The menu works on recentFiles, disk and prompts of this
// fixture, so a test steers it and reads its results through these members. A click runs through
// itemClicked to the handler connected in SetUp, which records the path in opened.
class RecentMenuTest : public RecentFolderTest
{
protected:
    void SetUp() override
    {
        RecentFolderTest::SetUp();
        window = std::make_unique<QWidget>();
        fileMenu = new QMenu(QStringLiteral("File"), window.get());
        openRecent = fileMenu->addMenu(QStringLiteral("Open Recent"));
        recent = new RecentMenu(openRecent, recentFiles, window.get(), prompts);
        // Handed over as a pointer, so a limit that a test sets later still applies to the menu's
        // next read or write.
        recent->setIoLimits(&disk);
        // What the main window's OpenRecentItem does with a chosen item.
        QObject::connect(recent, &RecentMenu::itemClicked, recent, [this](QAction *item) {
            // Caught inside the handler, because Qt does not support exceptions passing through
            // its signal and event code.
            try {
                // For a listed file that is gone, this call reports it, drops the entry and
                // returns nothing. Dropping rewrites the settings file, so it can throw just like
                // store().
                if (auto path = recent->existingFileOf(item)) {
                    // Recorded before the store, so a file counts as opened even if the list
                    // cannot be written afterwards.
                    opened.push_back(*path);
                    recent->store(*path, true);
                }
            } catch (const quillet::files::PlatformError &e) {
                prompts.platformError(window.get(), QString::fromUtf8(e.what()));
            }
        });
        window->show();
    }

    void TearDown() override
    {
        // The File menu is a child of the window and the submenu a child of the File menu, so both
        // are destroyed here and their raw pointers must not be used any more.
        window.reset();
        RecentFolderTest::TearDown();
    }

    // Returns the submenu's items as (object name, caption) pairs.
    std::vector<std::pair<QString, QString>> items() const
    {
        std::vector<std::pair<QString, QString>> out;
        for (QAction *a : openRecent->actions())
            out.emplace_back(a->objectName(), a->text());
        return out;
    }

    // A submenu is greyed out in its parent menu through its menu action, so that is the state to
    // ask for.
    bool submenuEnabled() const { return openRecent->menuAction()->isEnabled(); }

    // Opens the submenu and clicks its item at index with the mouse.
    void clickItem(int index)
    {
        // value() gives null for an index out of range instead of failing. The ASSERT then leaves
        // only this helper, not the test that called it.
        QAction *item = openRecent->actions().value(index);
        ASSERT_NE(item, nullptr);
        // popup() returns at once, unlike exec(), which would wait for a choice and never reach
        // the click below.
        openRecent->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(openRecent));
        // The click needs the item's place within the menu, so it comes only after the menu is
        // shown and laid out.
        QTest::mouseClick(openRecent, Qt::LeftButton, {},
                          openRecent->actionGeometry(item).center());
        QCoreApplication::processEvents(); // the click is handled after the menu's event
        // Deferred deletions are delivered explicitly, since processEvents() outside a running
        // event loop leaves them queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Makes an FXT file in the folder; returns its path.
    std::string fxt(const std::string &name) { return writeFile(name, "KEY text\r\n"); }

    FakePrompts prompts;
    quillet::files::IoLimits disk; // what the menu's reads and writes spend
    // The list the menu itself changes, not a copy. As load() adds to it, a test that loads a
    // second time clears it first.
    Paths recentFiles;
    std::unique_ptr<QWidget> window;
    QMenu *fileMenu = nullptr;
    QMenu *openRecent = nullptr;
    RecentMenu *recent = nullptr;
    Paths opened;
};

using Item = std::pair<QString, QString>;

} // namespace

TEST_F(RecentMenuTest, WithoutSettingsFileDisabledUntilFirstStore)
{
    // At start-up a missing settings file is normal and brings no message, whereas load() reports
    // it and closes the window.
    recent->startUp();
    EXPECT_FALSE(submenuEnabled());
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(settings(), "<missing>");

    const std::string a = fxt("a.fxt");
    recent->store(a, true);
    EXPECT_TRUE(submenuEnabled());
    EXPECT_EQ(items(), (std::vector<Item>{{"opr0", QString::fromStdString("0: " + a)}}));
    EXPECT_EQ(recentFiles, Paths{a});
    EXPECT_EQ(settings(), settingsFor({a}));
    EXPECT_TRUE(prompts.texts("message").isEmpty());
}

TEST_F(RecentMenuTest, StartUpShowsTheFileInOrderFromZero)
{
    // Lists a.fxt twice: the menu shows the file's entries as they are, and the repeat gets its
    // own number and object name.
    writeSettings(settingsFor({"/t/a.fxt", "/t/b.fxt", "/t/a.fxt"}));
    recent->startUp();
    EXPECT_TRUE(submenuEnabled());
    EXPECT_EQ(items(), (std::vector<Item>{{"opr0", "0: /t/a.fxt"},
                                          {"opr1", "1: /t/b.fxt"},
                                          {"opr2", "2: /t/a.fxt"}}));
    EXPECT_TRUE(prompts.texts("message").isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(RecentMenuTest, EmptyListLeavesSubmenuEnabledWithNoItems)
{
    writeSettings("");
    recent->startUp();
    EXPECT_TRUE(submenuEnabled());
    EXPECT_TRUE(items().empty());

    writeSettings(settingsFor({"/t/gone.fxt"}));
    // Loading adds to the list, so it is emptied to leave gone.fxt as the one entry.
    recentFiles.clear();
    recent->load();
    ASSERT_EQ(items().size(), 1u);
    recent->store("/t/gone.fxt", false);
    EXPECT_TRUE(submenuEnabled());
    EXPECT_TRUE(items().empty());
    // Rebuilding the menu only schedules the old items for deletion, so that has to be carried out
    // before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the submenu's own action is left: the old items are destroyed.
    EXPECT_EQ(openRecent->findChildren<QAction *>(Qt::FindDirectChildrenOnly),
              QList<QAction *>{openRecent->menuAction()});
}

TEST_F(RecentMenuTest, CaptionShowsAmpersandsAsTheyAre)
{
    recent->store("/t/Tom & Jerry.fxt", true);
    QAction *item = openRecent->actions().value(0);
    ASSERT_NE(item, nullptr);
    // With no icon text set, QAction derives it from text() and takes the mnemonic markers out, so
    // this is the caption as the user sees it. A single "&" in text() would be missing here.
    EXPECT_EQ(item->iconText(), "0: /t/Tom & Jerry.fxt");
    EXPECT_EQ(recentFiles, Paths{"/t/Tom & Jerry.fxt"});
}

TEST_F(RecentMenuTest, HugeEntryIsKeptWholeButShownShortened)
{
    // A hand-edited line far longer than any path: the list keeps it as it
    // is, the menu shows its start and end, and opening the menu and
    // choosing the item (a file that cannot exist) crash nothing.
    const std::string huge = "/t/" + std::string(8 << 20, 'a') + "/end.fxt";
    // The entry has 8 << 20, or 8,388,608, letters in the middle, while the caption is to stay
    // within 4200 characters.
    writeSettings(settingsFor({huge, "/t/b.fxt"}));
    recent->startUp();
    ASSERT_EQ(recentFiles, (Paths{huge, "/t/b.fxt"}));

    const QString caption = openRecent->actions().value(0)->text();
    EXPECT_LE(caption.size(), 4200);
    EXPECT_TRUE(caption.startsWith("0: /t/aaaa")) << caption.left(20).toStdString();
    EXPECT_TRUE(caption.endsWith("aaa/end.fxt"));
    // U+2026 is the ellipsis that stands for the part left out.
    EXPECT_TRUE(caption.contains(QChar(0x2026)));
    EXPECT_EQ(openRecent->actions().value(1)->text(), "1: /t/b.fxt");

    // The menu is laid out and shown; the item is far wider than the
    // screen, so it is chosen by its action rather than by a click.
    openRecent->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(openRecent));
    openRecent->actions().value(0)->trigger();
    QCoreApplication::processEvents();
    openRecent->hide();
    ASSERT_EQ(prompts.texts("message").size(), 1);
    const QString message = prompts.texts("message").value(0);
    EXPECT_TRUE(message.startsWith("Couldn't find /t/aaaa"));
    EXPECT_TRUE(message.endsWith("/end.fxt."));
    EXPECT_LE(message.size(), 4200);
    // The shortened caption is for display only: the entry dropped is the whole path, and b.fxt
    // stays.
    EXPECT_EQ(recentFiles, Paths{"/t/b.fxt"});
}

TEST_F(RecentMenuTest, ClickingAnItemOpensItAndMovesItToTheTop)
{
    const std::string a = fxt("a.fxt"), b = fxt("b.fxt"), c = fxt("c.fxt");
    writeSettings(settingsFor({a, b, c}));
    recent->startUp();
    // Counts the signals, so that one mouse click handled twice would be noticed.
    QSignalSpy clicks(recent, &RecentMenu::itemClicked);

    clickItem(2);

    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(opened, Paths{c});
    EXPECT_EQ(recentFiles, (Paths{c, a, b}));
    EXPECT_EQ(settings(), settingsFor({c, a, b}));
    // The numbers follow the new order: c.fxt, clicked as item 2, is now item 0, and the other two
    // have moved down by one.
    EXPECT_EQ(items(), (std::vector<Item>{{"opr0", QString::fromStdString("0: " + c)},
                                          {"opr1", QString::fromStdString("1: " + a)},
                                          {"opr2", QString::fromStdString("2: " + b)}}));
    EXPECT_TRUE(prompts.texts("message").isEmpty());
}

TEST_F(RecentMenuTest, ClickingAMissingFileReportsAndDropsIt)
{
    const std::string a = fxt("a.fxt"), c = fxt("c.fxt");
    const std::string gone = folder + "gone.fxt";
    const std::string aFolder = folder + "folder.fxt";
    // The path exists but is a folder, so a check for mere existence would wrongly accept it.
    std::filesystem::create_directory(aFolder);
    writeSettings(settingsFor({a, gone, aFolder, c}));
    recent->startUp();

    clickItem(1);
    EXPECT_EQ(prompts.texts("message"), QStringList{QString::fromStdString("Couldn't find " + gone + ".")});
    // Shown after the menu's click had been handled, not from inside it.
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_FALSE(prompts.shown.back().insideInputEvent);
    // With gone.fxt dropped, the folder has moved up from index 2 to 1, which is why the next
    // click uses the same index.
    EXPECT_EQ(recentFiles, (Paths{a, aFolder, c}));

    // A folder is not a file to open.
    clickItem(1);
    EXPECT_EQ(prompts.texts("message").value(1), QString::fromStdString("Couldn't find " + aFolder + "."));

    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(recentFiles, (Paths{a, c}));
    // The handler got no path and so stored nothing; existingFileOf() itself has written both
    // removals to the file.
    EXPECT_EQ(settings(), settingsFor({a, c}));
    EXPECT_EQ(items().size(), 2u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(RecentMenuTest, UnknownItemIsNoEntry)
{
    writeSettings(settingsFor({"/t/a.fxt"}));
    recent->startUp();
    // Bears the caption of the listed item but is not in the menu, so the lookup must go by the
    // action and not by its text.
    QAction stranger(QStringLiteral("0: /t/a.fxt"));
    EXPECT_EQ(recent->indexOf(&stranger), -1);
    // An unknown item gives no path either, but without a message and without dropping an entry,
    // unlike a listed file that is gone.
    EXPECT_EQ(recent->existingFileOf(&stranger), std::nullopt);
    EXPECT_EQ(recent->indexOf(openRecent->actions().value(0)), 0);
    EXPECT_TRUE(prompts.texts("message").isEmpty());
    EXPECT_EQ(recentFiles, Paths{"/t/a.fxt"});
}

TEST_F(RecentMenuTest, UnreadableSettingsFileClosesTheWindowAfterTheEvent)
{
    struct Case {
        const char *what;
        // Puts the settings file into the state under test. The first case does nothing, as the
        // file was removed just before.
        std::function<void(const std::string &folder)> makeSettings;
        QString message;
    } cases[] = {
        {"cannot be opened", [](const std::string &) {}, QStringLiteral("Отсутствует файл")},
#ifndef _WIN32 // a read that fails: a link to /proc/self/mem
        {"read fails",
         [](const std::string &folder) {
             std::filesystem::create_symlink("/proc/self/mem", folder + "QUILLET.ini");
         },
         QStringLiteral("Ошибка чтения строки из файла")},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a link itself, not what it points to, so the cases do not depend on what the one
        // before left.
        std::filesystem::remove(folder + "QUILLET.ini");
        prompts.shown.clear();
        recentFiles.clear();
        // Rebuilt after the list was cleared, so that the menu matches the empty list again.
        recent->rebuild();
        // The case before closed the window, and only a visible one can show that the close comes
        // later.
        window->show();
        c.makeSettings(folder);

        EXPECT_FALSE(recent->load());
        EXPECT_EQ(prompts.texts("message"), QStringList{c.message});
        EXPECT_TRUE(window->isVisible()) << "the close waits for the current event to finish";
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
    }
}

#ifndef _WIN32 // a read that fails: a link to /proc/self/mem
TEST_F(RecentMenuTest, UnreadableSettingsAtStartUpLeaveTheMenuAsItWas)
{
    std::filesystem::create_symlink("/proc/self/mem", folder + "QUILLET.ini");
    // Here the file exists but cannot be read. Start-up treats that as load() does, with a message
    // and a close once events are processed, not as a first run without a file.
    recent->startUp();
    EXPECT_EQ(prompts.texts("message"), QStringList{QStringLiteral("Ошибка чтения строки из файла")});
    EXPECT_TRUE(items().empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
}
#endif

TEST_F(RecentMenuTest, FailedWriteLeavesFileListAndMenu)
{
    const std::string a = fxt("a.fxt");
    const std::string gone = folder + "gone.fxt";
    writeSettings(settingsFor({a, gone}));
    recent->startUp();
    // Copies of names and captions, so they stay comparable even if the menu replaces its actions.
    const auto itemsBefore = items();
    const std::string before = settings();

    disk.writable = 0;
    // Called directly, store() passes the exception on to its caller; in the clicks below it is
    // the connected handler that turns it into a prompt.
    EXPECT_THROW(recent->store("/t/new.fxt", true), quillet::files::PlatformError);
    EXPECT_EQ(recentFiles, (Paths{a, gone}));
    EXPECT_EQ(items(), itemsBefore);
    EXPECT_EQ(settings(), before);

    // Through the menu: the window's handler reports the error, nothing changes.
    clickItem(0);
    // gone.fxt is still at index 1, because the failed store of a.fxt changed nothing. This click
    // reports the missing file, then fails to write the list without it, so the entry stays.
    clickItem(1);
    disk.writable = -1;

    EXPECT_EQ(opened, Paths{a});
    EXPECT_EQ(prompts.texts("message"), QStringList{QString::fromStdString("Couldn't find " + gone + ".")});
    const QString fullDisk = QString::fromStdString(FullDiskReport(folder + "QUILLET.ini"));
    // One report comes from moving a.fxt to the top and one from dropping gone.fxt. Both sides are
    // converted, so the kind of path separator does not decide the comparison.
    EXPECT_EQ(WithNativeSeparators(prompts.texts("platformError")), WithNativeSeparators({fullDisk, fullDisk}));
    EXPECT_EQ(recentFiles, (Paths{a, gone}));
    EXPECT_EQ(items(), itemsBefore);
    EXPECT_EQ(settings(), before);
    EXPECT_TRUE(submenuEnabled());
    EXPECT_TRUE(window->isVisible());
}
