// The keyboard as a translator uses it: the menu bar reached by Alt, F10 and
// the menus' letters, and keys held with Alt, Ctrl or Meta that never type
// into a cell or a field of the find bar.

#include "tests/support/mainwindowfixture.h"

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "ui/findbar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

using namespace quillet::ui;

class UiKeyboard : public MainWindowFixture
{
protected:
    void openTexts()
    {
        start();
        openFile("texts.fxt", QByteArray("KEY1 ") + QByteArray::fromStdString(GameBytes(u"Привет")) + "\r\nKEY2 b\r\n");
    }
    static std::string GameBytes(const char16_t *text);
    QMenu *openMenu() const
    {
        for (QAction *a : window->menuBar()->actions())
            if (a->menu() && a->menu()->isVisible())
                return a->menu();
        return nullptr;
    }
    void closeMenus()
    {
        while (QMenu *menu = openMenu()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            QApplication::processEvents();
        }
        if (window->menuBar()->activeAction())
            QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        QApplication::processEvents();
    }
};

std::string UiKeyboard::GameBytes(const char16_t *text)
{
    const QString shown = QString::fromUtf16(text);
    return GXT2Rus::DisplayToGame(quillet::encoding::ToCp1251(shown).value_or(std::string()));
}

TEST_F(UiKeyboard, AltAndAMenuLetterOpenThatMenuAndTypeNothing)
{
    openTexts();
    const std::string before(rows().row(0).text);
    struct Case
    {
        Qt::Key key;
        const char *menu;
        int column;
    };
    for (const Case c : {Case {Qt::Key_F, "file1", 0}, Case {Qt::Key_E, "Edit1", 1}, Case {Qt::Key_V, "View1", 1},
                         Case {Qt::Key_E, "Edit1", 0}}) {
        SCOPED_TRACE(c.menu);
        QLineEdit *editor = cell(0, c.column);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, c.key, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(openMenu(), control<QMenu>(c.menu));
        closeMenus();
        EXPECT_EQ(rows().row(0).name, "KEY1");
        EXPECT_EQ(rows().row(0).text, before);
    }
    // The captions read as before; the letter is only marked.
    EXPECT_EQ(control<QMenu>("file1")->menuAction()->iconText(), "File");
    EXPECT_EQ(control<QMenu>("Edit1")->menuAction()->iconText(), "Edit");
    EXPECT_EQ(control<QMenu>("View1")->menuAction()->iconText(), "View");

    QSignalSpy about(control<QAction>("About1"), &QAction::triggered);
    QTest::keyClick(cell(0, 1), Qt::Key_A, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(about.count(), 1);
    EXPECT_EQ(rows().row(0).text, before);
    EXPECT_EQ(doc().Modified(), 0);
}

TEST_F(UiKeyboard, KeysHeldWithAltCtrlOrMetaNeverTypeIntoACell)
{
    openTexts();
    const std::string before(rows().row(0).text);
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int column;
    };
    const Case cases[] = {
        {Qt::Key_X, Qt::AltModifier, 1},
        {Qt::Key_X, Qt::AltModifier, 0},
        {Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier, 1},
        {Qt::Key_E, Qt::MetaModifier, 1},
        {Qt::Key_J, Qt::ControlModifier, 1},
        {Qt::Key_AsciiTilde, Qt::AltModifier, 1}, // opens no token list either
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        QLineEdit *editor = cell(0, c.column);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, c.key, c.mods);
        QApplication::processEvents();
        closeMenus();
        EXPECT_EQ(rows().row(0).name, "KEY1");
        EXPECT_EQ(rows().row(0).text, before);
        EXPECT_FALSE(control<QWidget>("ListBox1")->isVisible());
    }
    // With the editor closed the key opens none to type into either.
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(rows().row(0).text, before);
    EXPECT_EQ(doc().Modified(), 0);
    // A plain letter still types.
    type(cell(1, 1), "c");
    EXPECT_NE(rows().row(1).text.find('c'), std::string::npos);
}

TEST_F(UiKeyboard, KeysHeldWithAltCtrlOrMetaNeverTypeIntoTheFindBar)
{
    openTexts();
    auto *bar = window->findChild<FindBar *>(QStringLiteral("FindBar"));
    for (Qt::Key opener : {Qt::Key_H, Qt::Key_G}) {
        QTest::keyClick(cell(0, 1), opener, Qt::ControlModifier);
        ASSERT_TRUE(bar->isVisible());
        for (const char *name : {"findText", "replaceText", "nameText"}) {
            auto *field = bar->findChild<QLineEdit *>(QString::fromLatin1(name));
            if (!field->isVisible())
                continue;
            SCOPED_TRACE(name);
            field->setFocus();
            type(field, "ab");
            QTest::keyClick(field, Qt::Key_X, Qt::AltModifier);
            QTest::keyClick(field, Qt::Key_E, Qt::MetaModifier);
            QTest::keyClick(field, Qt::Key_J, Qt::ControlModifier);
            QApplication::processEvents();
            closeMenus();
            EXPECT_EQ(field->text(), "ab");
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

TEST_F(UiKeyboard, AltAloneAndF10GiveTheMenuBarTheKeyboard)
{
    openTexts();
    QMenuBar *bar = window->menuBar();
    QLineEdit *editor = cell(0, 1);
    ASSERT_NE(editor, nullptr);
    QTest::keyPress(editor, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(editor, Qt::Key_Alt, Qt::NoModifier);
    QApplication::processEvents();
    // The first menu is highlighted, not opened; Down opens it.
    EXPECT_EQ(bar->activeAction(), control<QMenu>("file1")->menuAction());
    EXPECT_EQ(openMenu(), nullptr);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->activeAction(), control<QMenu>("Edit1")->menuAction());
    QTest::keyClick(bar, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(bar->activeAction(), nullptr);

    QTest::keyClick(cell(0, 1), Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_EQ(openMenu(), control<QMenu>("file1"));
    closeMenus();
    EXPECT_EQ(doc().Modified(), 0);
}

// A command chosen from a menu by keyboard that closes the cell editor (the
// source text's column coming, a new document) leaves the keyboard in the
// table, not on the menu bar, where letters would open menus.
TEST_F(UiKeyboard, AfterAMenuCommandTheKeyboardIsBackInTheTable)
{
    openTexts();
    writeFile("en.fxt", "KEY1 Hello\r\nKEY2 b\r\n");
    const int dialogs = prompts.count("open");
    struct Case
    {
        const char *what;
        Qt::Key menuKey;
    };
    for (const Case c : {Case {"Open Source Text", Qt::Key_F}, Case {"Close Source Text", Qt::Key_F},
                         Case {"Cyrillic Look-alikes", Qt::Key_V}}) {
        SCOPED_TRACE(c.what);
        prompts.openNames.push_back(path("en.fxt"));
        QLineEdit *editor = cell(1, 1);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, c.menuKey, Qt::AltModifier);
        QApplication::processEvents();
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        // Up from the first item, wrapping round, to the item (the groups
        // after it vary: Check Spelling is there when a dictionary is).
        auto *items = qobject_cast<QMenu *>(menu);
        ASSERT_NE(items, nullptr);
        for (int i = 0; i < 20 && !(items->activeAction() && items->activeAction()->text().startsWith(c.what)); ++i)
            QTest::keyClick(menu, Qt::Key_Up);
        ASSERT_TRUE(items->activeAction() && items->activeAction()->text().startsWith(c.what));
        QTest::keyClick(menu, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_NE(table()->cellEditor(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), table()->cellEditor());
        const std::string before(rows().row(table()->currentRow()).text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        type(QApplication::focusWidget(), "e"); // would open Edit on the bar
        EXPECT_EQ(openMenu(), nullptr);
        closeMenus();
        const std::string after(rows().row(table()->currentRow()).text);
        EXPECT_EQ(after, before + "e");
    }
    EXPECT_EQ(prompts.count("open"), dialogs + 1) << prompts.log().join('\n').toStdString();
    EXPECT_EQ(model()->columnCount(), 2); // the source was opened, then closed
}

