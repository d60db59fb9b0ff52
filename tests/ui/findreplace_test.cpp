// Find, replace, go to a name and undo through the real window: the find
// bar driven with the keyboard, its marks in the cells, and the document's
// undo history behind Ctrl+Z and Ctrl+Y.

#include "document/cp1251.h"
#include "encoding/gxt2rus.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/editcommands.h"
#include "ui/findbar.h"

#include <QAction>
#include <QCheckBox>
#include <QListView>
#include <QToolButton>
#include <QWindow>

using namespace quillet::document;
using namespace quillet::ui;

class UiFindReplace : public MainWindowFixture
{
protected:
    FindBar *bar() const { return window->findChild<FindBar *>(QStringLiteral("FindBar")); }
    QLineEdit *field(const char *name) const { return bar()->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
    QString status() const { return bar()->statusText(); }
    bool marked(int row, int column) const
    {
        return model()->index(row, column).data(Qt::BackgroundRole).isValid();
    }
    // Presses a shortcut where the focus is, as the keyboard does.
    void keys(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(key, mods);
        QApplication::processEvents();
    }
    static QByteArray game(const QString &display)
    {
        const std::string bytes = ToCp1251(display).value_or(std::string());
        return QByteArray::fromStdString(GXT2Rus::DisplayToGame(bytes));
    }
};

TEST_F(UiFindReplace, FindsAsYouTypeStepsWithWrapAndClosesWithEsc)
{
    start();
    openFile("texts.fxt", "CAR1 The car\r\nBIKE none\r\nCAR2 car and car\r\n");
    cell(1, 1);
    keys(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), field("findText"));

    type(field("findText"), "car");
    QApplication::processEvents();
    // Names and texts, case-blind: CAR1, car, CAR2, car, car. The first
    // after the current cell (row 1) is CAR2.
    EXPECT_EQ(status(), "3 of 5");
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_TRUE(marked(0, 0));
    EXPECT_TRUE(marked(0, 1));
    EXPECT_FALSE(marked(1, 0));
    EXPECT_FALSE(marked(1, 1));

    keys(Qt::Key_Return);
    EXPECT_EQ(status(), "4 of 5");
    EXPECT_EQ(table()->currentIndex(), model()->index(2, 1));
    keys(Qt::Key_F3);
    keys(Qt::Key_F3);
    EXPECT_EQ(status(), "1 of 5"); // wrapped
    EXPECT_EQ(table()->currentIndex(), model()->index(0, 0));
    keys(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(status(), "5 of 5"); // and back
    keys(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(status(), "4 of 5");

    // Typing on narrows, a pattern that matches nothing says so.
    type(field("findText"), "x");
    QApplication::processEvents();
    EXPECT_EQ(status(), "No matches");
    EXPECT_FALSE(marked(0, 0));

    keys(Qt::Key_Escape);
    EXPECT_FALSE(bar()->isVisible());
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == table() || table()->isAncestorOf(focus));
    EXPECT_FALSE(marked(2, 0));
}

TEST_F(UiFindReplace, LookAlikeLettersMatchUnlessExactIsTicked)
{
    start();
    // "Работа" saved and read back shows the Latin P, a and o.
    openFile("texts.fxt", "JOB " + game(QString::fromUtf8("Работа")) + "\r\n");
    ASSERT_EQ(shown(0, 1), QString::fromUtf8("Paбoтa"));
    keys(Qt::Key_F, Qt::ControlModifier);
    type(field("findText"), QString::fromUtf8("работа"));
    QApplication::processEvents();
    EXPECT_EQ(status(), "1 of 1");
    bar()->findChild<QCheckBox *>(QStringLiteral("exactLetters"))->setChecked(true);
    EXPECT_EQ(status(), "No matches");
}

TEST_F(UiFindReplace, ReplaceAllIsOneStepAndReportsRefusedNamesOnce)
{
    start();
    openFile("texts.fxt", "A1 a car\r\nB1 b car\r\nA2 c car\r\nC1 d\r\n");
    ASSERT_EQ(doc().Modified(), 0);
    keys(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(field("replaceText")->isVisible());
    bar()->findChild<QCheckBox *>(QStringLiteral("matchCase"))->setChecked(true);
    bar()->findChild<QCheckBox *>(QStringLiteral("replaceNames"))->setChecked(true);
    type(field("findText"), "A");
    type(field("replaceText"), "B");
    bar()->findChild<QToolButton *>(QStringLiteral("replaceAll"))->click();
    QApplication::processEvents();

    // A1 -> B1 is refused (B1 exists), A2 -> B2 is taken.
    EXPECT_EQ(rows().row(0).name, "A1");
    EXPECT_EQ(rows().row(2).name, "B2");
    EXPECT_EQ(prompts.count("message"), 1);
    EXPECT_EQ(prompts.texts("message").value(0),
              "1 name was left as it was: A key with the name of \"B1\" already exists");
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_EQ(action("Undo1")->text(), "Undo Replace All");

    // Back in the table, Ctrl+Z undoes the whole Replace All.
    keys(Qt::Key_Escape);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(2).name, "A2");
    EXPECT_EQ(action("Undo1")->isEnabled(), false);
    EXPECT_EQ(action("Redo1")->text(), "Redo Replace All");
    EXPECT_EQ(doc().Modified(), 1); // the table changed since it was read
    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rows().row(2).name, "B2");
}

TEST_F(UiFindReplace, ReplaceTakesOneMatchAndGoesOn)
{
    start();
    openFile("texts.fxt", "K1 car car\r\nK2 car\r\n");
    keys(Qt::Key_H, Qt::ControlModifier);
    type(field("findText"), "car");
    type(field("replaceText"), "bus");
    QApplication::processEvents();
    EXPECT_EQ(status(), "1 of 3");
    field("replaceText")->setFocus();
    keys(Qt::Key_Return);
    EXPECT_EQ(rows().row(0).text, "bus car");
    EXPECT_EQ(status(), "1 of 2");
    keys(Qt::Key_Return);
    keys(Qt::Key_Return);
    EXPECT_EQ(rows().row(0).text, "bus bus");
    EXPECT_EQ(rows().row(1).text, "bus");
    EXPECT_EQ(status(), "No matches");
    EXPECT_EQ(action("Undo1")->text(), "Undo Replace");
}

TEST_F(UiFindReplace, GoesToANameCaseBlindOrSaysItIsNotThere)
{
    start();
    openFile("texts.fxt", "KEY1 a\r\nKEY2 b\r\nKEY3 c\r\n");
    keys(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), field("nameText"));
    type(field("nameText"), "nokey");
    keys(Qt::Key_Return);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(status(), "No name \"nokey\"");
    field("nameText")->clear();
    type(field("nameText"), "key3");
    keys(Qt::Key_Return);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(table()->currentIndex(), model()->index(2, 0));
}

TEST_F(UiFindReplace, UndoTakesBackRowCommandsAndTypingStepByStep)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    QAction *undo = action("Undo1");
    QAction *redo = action("Redo1");
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    append(0, 1, "xy"); // one visit: one step
    EXPECT_EQ(undo->text(), "Undo Typing");
    cell(1, 1);
    keys(Qt::Key_Delete, Qt::ControlModifier); // deletes row B
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(undo->text(), "Undo Delete Row");
    keys(Qt::Key_Insert, Qt::ControlModifier); // adds an empty row
    EXPECT_EQ(undo->text(), "Undo Add Row");

    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().rowCount(), 1);
    keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().row(1).name, "B");
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "1");
    EXPECT_FALSE(undo->isEnabled());
    keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows().row(0).text, "1xy");
    EXPECT_EQ(redo->text(), "Redo Delete Row");

    // While the editor has typing of its own, Ctrl+Z takes that back first.
    append(0, 0, "Q");
    ASSERT_EQ(rows().row(0).name, "AQ");
    QLineEdit *editor = table()->cellEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).name, "A");
    EXPECT_EQ(editor->text(), "A");
    QTest::keyClick(table()->cellEditor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "1"); // then the document's step

    // New starts a fresh history.
    window->ToolButton1Click();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(UiFindReplace, UndoBringsBackTheOnlyRowAndAChosenToken)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    cell(0, 1);
    keys(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(rows().isEmpty());
    keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).text, "1");

    // A token chosen from the list is a step of its own.
    QLineEdit *editor = cell(0, 1);
    ASSERT_NE(editor, nullptr);
    type(editor, "~");
    ASSERT_TRUE(window->ListBox1->isVisible());
    QTest::keyClick(window->ListBox1, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_NE(rows().row(0).text, "1");
    EXPECT_EQ(action("Undo1")->text(), "Undo Insert Token");
    action("Undo1")->trigger();
    EXPECT_EQ(rows().row(0).text, "1");
}

TEST_F(UiFindReplace, TheOpenBarFollowsEditsInTheTable)
{
    start();
    openFile("texts.fxt", "K1 car\r\nK2 none\r\nK3 bike\r\n");
    keys(Qt::Key_F, Qt::ControlModifier);
    type(field("findText"), "car");
    QApplication::processEvents();
    EXPECT_EQ(status(), "1 of 1");
    EXPECT_FALSE(marked(1, 1));
    // The table stays editable; what is typed there is found at once.
    append(1, 1, " car");
    QApplication::processEvents();
    EXPECT_TRUE(marked(1, 1));
    EXPECT_EQ(status(), "1 of 2");
    // Rows removed: the search runs again over what is left.
    cell(0, 1);
    keys(Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(status(), "1 of 1");
    EXPECT_TRUE(marked(0, 1));
}

TEST_F(UiFindReplace, TheCaptionMarksUnsavedWorkOnly)
{
    start();
    auto shown = [this] { return window->windowHandle()->title(); };
    EXPECT_EQ(shown(), "Quillet (Rus)");
    openFile("a[*].fxt", "K1 a\r\n");
    EXPECT_EQ(shown(), "a[*].fxt");
    append(0, 1, "b");
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(shown(), "a[*].fxt*");
    // Undone back to the text as read: still a change since the read.
    cell(0, 0);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "a");
    EXPECT_EQ(shown(), "a[*].fxt*");
    window->ToolButton6Click(); // Save
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(shown(), "a[*].fxt");
    append(0, 1, "c");
    window->ToolButton1Click(); // New
    EXPECT_EQ(shown(), "a[*].fxt");
}

TEST_F(UiFindReplace, TheTablesOwnRowKeysAreStepsToo)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    QAction *undo = action("Undo1");
    // Insert on a named row puts an empty row above it.
    cell(1, 0);
    keys(Qt::Key_Insert);
    ASSERT_EQ(rows().rowCount(), 3);
    EXPECT_EQ(undo->text(), "Undo Insert Row");
    // Leaving the empty row drops it: a step of its own.
    keys(Qt::Key_Up);
    ASSERT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(undo->text(), "Undo Delete Row");
    keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(rows().rowCount(), 3);
    EXPECT_TRUE(rows().row(1).name.empty());
    EXPECT_EQ(undo->text(), "Undo Insert Row");
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().row(1).name, "B");
}
