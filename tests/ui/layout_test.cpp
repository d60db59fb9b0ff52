// What the main window offers: columns, toolbar, menu, hints, shortcuts.

#include "tests/support/mainwindowfixture.h"

#include "ui/hintmanager.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

using namespace quillet::ui;

using UiLayout = MainWindowFixture;

// Checks the widths three times: at the start, after the window grows and after it shrinks. Each
// time the two sections must add up to the viewport's width, so neither a gap nor a horizontal
// overflow appears, while the name column changes only when it is resized itself.
TEST_F(UiLayout, ColumnsKeepTheNameWidthAndTheTextFillsTheRest)
{
    start();
    QHeaderView *header = table()->horizontalHeader();
    EXPECT_EQ(model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Name");
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), " Text");
    // Taken before the window is resized, so that the later comparison proves the viewport really
    // grew. Without it the sum could match simply because nothing had moved.
    const int inner = table()->viewport()->width();
    EXPECT_EQ(header->sectionSize(0), 63);
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), inner);

    window->resize(800, 500);
    // The resize reaches the table through the event loop. The widths are read only after those
    // events have run.
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), 63);
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), table()->viewport()->width());
    EXPECT_GT(table()->viewport()->width(), inner);

    // From here on 120 is the width to keep. The smaller window below must take its loss from the
    // text column and must not put the name column back to 63.
    header->resizeSection(0, 120); // as a drag of the column border does
    window->resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(header->sectionSize(0), 120);
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), table()->viewport()->width());
}

// The status bar's counts and notes grow with the document (states, memory,
// spelling, what a Save writes as spaces): however long they get, they are
// cut at the window's edge and the window keeps the size it has.
TEST_F(UiLayout, LongStatusTextsNeverWidenTheWindow)
{
    start();
    QApplication::processEvents();
    // Read once the events of start-up have run, so that a late first layout is not mistaken for a
    // change caused by the labels.
    const QSize before = window->size();
    const QList<QLabel *> labels = control<QStatusBar>("sStatusBar1")->findChildren<QLabel *>();
    // An empty list would let the loop do nothing and the test pass without having tested a label.
    ASSERT_FALSE(labels.isEmpty());
    for (QLabel *label : labels) {
        // All labels get 120 characters at once, and hidden ones are shown too, because a hidden
        // widget takes no room in a layout. Together they ask for far more width than one long
        // note would.
        label->setText(QString(120, u'x'));
        label->show();
    }
    // A label's new size hint is passed up to the window by posted events, so comparing the sizes
    // any earlier would miss a widening.
    QApplication::processEvents();
    EXPECT_EQ(window->size(), before);
}

// Each control carries its name as its object name, once in the window, so
// that it is found by that name.
TEST_F(UiLayout, EveryControlIsFoundByItsName)
{
    start();
    // Looks the name up among objects of every class and counts those that are of the given class
    // or derive from it. A result of 0 means the control is missing or of another class, and 2
    // means that a lookup by name could return either one.
    auto expectOne = [this](const QMetaObject &type, const char *name) {
        int found = 0;
        // The search goes through the whole tree below the window, so a child of a nested widget
        // that reuses the name is counted as well.
        for (QObject *child : window->findChildren<QObject *>(QString::fromLatin1(name)))
            found += type.cast(child) != nullptr;
        EXPECT_EQ(found, 1) << type.className() << " " << name;
    };
    expectOne(QToolBar::staticMetaObject, "sToolBar1");
    expectOne(ContentTable::staticMetaObject, "Content");
    expectOne(QStatusBar::staticMetaObject, "sStatusBar1");
    expectOne(QListView::staticMetaObject, "ListBox1");
    expectOne(HintManager::staticMetaObject, "sHintManager1");
    for (const char *menu : {"file1", "Edit1", "View1", "OpenRecent1"})
        expectOne(QMenu::staticMetaObject, menu);
    // Menu items and toolbar buttons are both looked up as actions: a ToolButton name belongs to
    // the QAction put on the bar, not to the widget the bar makes for it.
    for (const char *action : {"CyrillicLookAlikes1", "Open1", "Open2", "Seve1", "Seveas1", "Exit1", "ChengeFont1",
                               "addName1", "DelName1", "asf1", "About1", "ToolButton1", "ToolButton3", "ToolButton6",
                               "ToolButton8", "ToolButton10", "ToolButton12"})
        expectOne(QAction::staticMetaObject, action);
}

TEST_F(UiLayout, ToolbarButtonsInOrderWithHintsAndImages)
{
    start();
    // A null hint marks a separator. Those entries are checked for name and kind only.
    struct Expected { const char *name; const char *hint; };
    const Expected expected[] = {
        {"ToolButton1", "New"}, {"ToolButton3", "Open File"}, {"ToolButton6", "Save File"},
        {"ToolButton11", nullptr}, {"ToolButton8", "add string"}, {"ToolButton2", nullptr},
        {"ToolButton10", "Delete current string"}, {"ToolButton7", nullptr}, {"ToolButton12", "About"},
    };
    QToolBar *bar = control<QToolBar>("sToolBar1");
    const QList<QAction *> actions = bar->actions();
    // The loop below indexes the actions by their place in the expected list, so a different count
    // has to end the test before an index runs past the end.
    ASSERT_EQ(actions.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        QAction *a = actions[static_cast<int>(i)];
        EXPECT_EQ(a->objectName(), expected[i].name);
        if (!expected[i].hint) {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        EXPECT_EQ(a->toolTip(), expected[i].hint);
        // Asks for a real pixmap, since an icon built from a file name is not null even when the
        // file cannot be loaded.
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull());
        // The bar creates the button widget for an action itself, so the width and the cursor can
        // only be checked on the widget it hands back.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->width(), 23);
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(bar->height(), 29);
    EXPECT_EQ(control<QStatusBar>("sStatusBar1")->height(), 19);
}

TEST_F(UiLayout, MenuItemsCaptionsShortcutsAndImages)
{
    start();
    // An empty name leaves the object name unchecked, an empty key means that the item must have
    // no shortcut, and an empty caption belongs to a separator. The image flag is compared both
    // ways, so an icon that appears where none is expected fails too.
    struct Expected { const char *name; const char *caption; QKeySequence key; bool image; };
    // The Open Recent row has no name here because the name belongs to the submenu and not to the
    // action that shows it. The submenu is compared separately after the table.
    const Expected file[] = {
        {"Open1", "New", QKeySequence(Qt::CTRL | Qt::Key_N), true},
        {"Open2", "Open", QKeySequence(Qt::CTRL | Qt::Key_O), true},
        {"", "Open Recent", QKeySequence(), false},
        {"N4", "", QKeySequence(), false},
        {"Seve1", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), true},
        {"Seveas1", "Save as ...", QKeySequence(), false},
        // The translation memory, a group of its own.
        {"N20", "", QKeySequence(), false},
        {"TranslationMemory1", "Translation Memory\u2026", QKeySequence(), false},
        {"ExportTmx1", "Export TMX\u2026", QKeySequence(), false},
        // The source text, a group of its own.
        {"N8", "", QKeySequence(), false},
        {"OpenSourceText1", "Open Source Text\u2026", QKeySequence(), false},
        {"CloseSourceText1", "Close Source Text", QKeySequence(), false},
        {"UpdateFromNewSource1", "Update From New Source\u2026", QKeySequence(), false},
        // The recovery of unsaved work, a group of its own.
        {"N10", "", QKeySequence(), false},
        {"RecoverUnsavedWork1", "Recover Unsaved Work\u2026", QKeySequence(), false},
        {"N1", "", QKeySequence(), false},
        {"Exit1", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), true},
    };
    // Rows are matched by position, so a new menu item needs its row at the same place, or the
    // rows after it are compared with the wrong actions. Captions are compared exactly, including
    // the leading space of " files association".
    const Expected edit[] = {
        {"ChengeFont1", "Change Font.dat", QKeySequence(), true},
        {"N2", "", QKeySequence(), false},
        {"addName1", "add Name", QKeySequence(Qt::CTRL | Qt::Key_Insert), true},
        {"DelName1", "Del Name", QKeySequence(Qt::CTRL | Qt::Key_Delete), true},
        {"N3", "", QKeySequence(), false},
        {"asf1", " files association", QKeySequence(), false},
        // The editor's own group after them: undo and redo, find and replace.
        {"N5", "", QKeySequence(), false},
        {"Undo1", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), false},
        {"Redo1", "Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), false},
        {"N6", "", QKeySequence(), false},
        {"Find1", "Find\u2026", QKeySequence(Qt::CTRL | Qt::Key_F), false},
        {"Replace1", "Replace\u2026", QKeySequence(Qt::CTRL | Qt::Key_H), false},
        {"GoToName1", "Go to Name\u2026", QKeySequence(Qt::CTRL | Qt::Key_G), false},
        // Steps through the rows against the source text.
        {"N9", "", QKeySequence(), false},
        {"NextUntranslated1", "Next Untranslated", QKeySequence(Qt::CTRL | Qt::Key_U), false},
        {"PreviousUntranslated1", "Previous Untranslated", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), false},
        {"NextProblem1", "Next Problem", QKeySequence(Qt::Key_F8), false},
        {"PreviousProblem1", "Previous Problem", QKeySequence(Qt::SHIFT | Qt::Key_F8), false},
        {"AddMissingEntries1", "Add Missing Entries", QKeySequence(), false},
        // The translator's marks and note of the current row.
        {"N11", "", QKeySequence(), false},
        {"NeedsReview1", "Needs Review", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), false},
        {"Reviewed1", "Reviewed", QKeySequence(Qt::CTRL | Qt::Key_R), false},
        {"EditNote1", "Note\u2026", QKeySequence(), false},
        // The memory's suggestions and its fill, and the checks' settings.
        {"N21", "", QKeySequence(), false},
        {"UseSuggestion1", "Use Suggestion 1", QKeySequence(Qt::CTRL | Qt::Key_1), false},
        {"UseSuggestion2", "Use Suggestion 2", QKeySequence(Qt::CTRL | Qt::Key_2), false},
        {"UseSuggestion3", "Use Suggestion 3", QKeySequence(Qt::CTRL | Qt::Key_3), false},
        {"N22", "", QKeySequence(), false},
        {"FillFromMemory1", "Fill From Memory", QKeySequence(), false},
        {"CheckSettings1", "Check Settings\u2026", QKeySequence(), false},
        // Steps through the misspelt words.
        {"N12", "", QKeySequence(), false},
        {"NextMisspelt1", "Next Misspelt Word", QKeySequence(Qt::Key_F7), false},
        {"PreviousMisspelt1", "Previous Misspelt Word", QKeySequence(Qt::SHIFT | Qt::Key_F7), false},
    };
    // Takes the table by reference to keep its array type, which std::size needs. The ASSERT
    // leaves only this lambda, so a wrong item count in File still lets the Edit menu be checked.
    auto check = [](QMenu *menu, const auto &items) {
        const QList<QAction *> actions = menu->actions();
        ASSERT_EQ(actions.size(), std::size(items));
        for (size_t i = 0; i < std::size(items); ++i) {
            QAction *a = actions[static_cast<int>(i)];
            SCOPED_TRACE(items[i].caption);
            if (*items[i].name) {
                EXPECT_EQ(a->objectName(), items[i].name);
            }
            EXPECT_EQ(a->text(), items[i].caption);
            EXPECT_EQ(a->shortcut(), items[i].key);
            EXPECT_EQ(!a->icon().isNull(), items[i].image);
        }
    };
    QMenu *fileMenu = control<QMenu>("file1");
    EXPECT_EQ(fileMenu->title(), "&File"); // shown as "File", Alt+F opens it
    check(fileMenu, file);
    // Found by its name, the submenu is the third item of File.
    EXPECT_EQ(fileMenu->actions()[2]->menu(), control<QMenu>("OpenRecent1"));
    QMenu *editMenu = control<QMenu>("Edit1");
    EXPECT_EQ(editMenu->title(), "&Edit");
    check(editMenu, edit);
    EXPECT_TRUE(control<QAction>("asf1")->isCheckable());
    EXPECT_EQ(control<QAction>("asf1")->toolTip(), "FXT files association");

    const QList<QAction *> top = window->menuBar()->actions();
    // The positions 2 and 3 are read next, so the count must hold first.
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[2]->menu(), control<QMenu>("View1"));
    EXPECT_EQ(top[2]->menu()->title(), "&View");
    EXPECT_EQ(top[3], control<QAction>("About1"));
    EXPECT_EQ(top[3]->text(), "&About");
    // About has no menu of its own: choosing it on the bar runs the action directly.
    EXPECT_EQ(top[3]->menu(), nullptr);
}

// Sends each key to the line edit inside the cell, which has its own uses for some of them, such
// as Ctrl+Delete for deleting a word. The steps build on one another: one row is opened, one
// added, the first deleted, the result saved, the document cleared and the window closed.
TEST_F(UiLayout, ShortcutsRunTheirCommandsFromInsideTheCellEditor)
{
    start();
    writeFile("texts.fxt", "KEY1 Hello\r\n");
    QLineEdit *editor = cell(0, 1);
    // No file has been opened yet, and the table must still offer an editor in its first row for
    // the shortcuts to start from.
    ASSERT_NE(editor, nullptr);

    // The answer is queued before the key is sent, because the command runs and asks for its file
    // during the key click.
    prompts.openNames.push_back(path("texts.fxt"));
    QTest::keyClick(editor, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(prompts.count("open"), 1);
    EXPECT_EQ(rows().rowCount(), 1);

    // The editor is fetched anew for every key, since the command before may have replaced it
    // along with the rows.
    QTest::keyClick(cell(0, 1), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(rows().rowCount(), 2);
    QTest::keyClick(cell(0, 1), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows().rowCount(), 1);
    // The row left over has no name, so it was KEY1 that was deleted and not the row just added.
    EXPECT_TRUE(rows().row(0).name.empty());

    QTest::keyClick(cell(0, 1), Qt::Key_S, Qt::ControlModifier);
    // The emptied document was written: only the three header lines remain.
    EXPECT_FALSE(readFile("texts.fxt").contains("KEY1"));
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\n\r\n"));
    EXPECT_EQ(doc().Modified(), 0);

    QTest::keyClick(cell(0, 1), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(model()->documentRowCount(), 0);
    EXPECT_TRUE(doc().CurrentFileName().empty());

    // Comes last because it closes the window that the other steps need.
    QTest::keyClick(cell(0, 1), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

// The window and the token list use the 11-pixel design font (bold in the
// list), so every token fits its 13-pixel row.
TEST_F(UiLayout, WindowAndTokenListUseTheDesignFont)
{
    start();
    // A font whose size is set in points reports -1 here, so 11 also shows that the size is given
    // in pixels.
    EXPECT_EQ(window->font().pixelSize(), 11);
    EXPECT_FALSE(window->font().bold());
    EXPECT_EQ(table()->font().pixelSize(), 11);
    QListView *list = control<QListView>("ListBox1");
    EXPECT_EQ(list->font().pixelSize(), 11);
    EXPECT_TRUE(list->font().bold());

    openFile("texts.fxt", "K a\r\n");
    QLineEdit *editor = cell(0, 1);
    ASSERT_NE(editor, nullptr);
    type(editor, "~");
    // The row rectangles below are measured on the list as laid out on screen, so it has to be
    // open first.
    ASSERT_TRUE(list->isVisible());
    const QFontMetrics metrics(list->font());
    for (int row : {0, 4, 5}) { // "~1~", "~g~" over "~h~"
        const QModelIndex item = list->model()->index(row, 0);
        EXPECT_EQ(list->visualRect(item).height(), 13) << row;
        EXPECT_LE(metrics.boundingRect(item.data().toString()).height(), 13) << row;
    }
}
