// Editing inside the table: keystrokes stored at once, refused names, the
// placeholder row, and the table's own keys.

#include "tests/support/mainwindowfixture.h"

#include <QAction>
#include <QPointer>
#include <QSignalSpy>

using namespace quillet::ui;

class UiEditing : public MainWindowFixture
{
protected:
    // Types text into editor and returns whether the editor was still alive
    // when its key events had been handled (a widget deleted inside its own
    // event handler is used after it was freed).
    static bool survivesTyping(QLineEdit *editor, const QString &text)
    {
        bool typing = true;
        bool deletedWhileTyping = false;
        QObject watch; // disconnects the lambda when this call returns
        QObject::connect(editor, &QObject::destroyed, &watch, [&] { deletedWhileTyping = typing; });
        type(editor, text);
        typing = false;
        return !deletedWhileTyping;
    }
};

TEST_F(UiEditing, EveryKeystrokeIsStoredAndCounted)
{
    start();
    openFile("texts.fxt", "A 1\r\n");
    QLineEdit *editor = cell(0, 1);
    ASSERT_NE(editor, nullptr);
    // Entering a cell selects its text, so typing replaces it.
    EXPECT_EQ(editor->selectedText(), "1");
    editor->end(false);
    QSignalSpy changes(model(), &ContentModel::contentsChanged);
    QTest::keyClick(editor, Qt::Key_X);
    EXPECT_EQ(rows().row(0).text, "1x");
    EXPECT_EQ(doc().Modified(), 1);
    QTest::keyClick(editor, Qt::Key_Y);
    EXPECT_EQ(rows().row(0).text, "1xy");
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(rows().row(0).text, "1x");
    EXPECT_EQ(changes.count(), 3);
    // The editor keeps its text and caret while the row takes each change.
    EXPECT_EQ(editor->text(), "1x");
    EXPECT_EQ(editor->cursorPosition(), 2);
}

TEST_F(UiEditing, CyrillicIsStoredAsWindows1251)
{
    start();
    QLineEdit *editor = cell(0, 1);
    type(editor, QString::fromUtf8("Привет №1"));
    EXPECT_EQ(rows().row(0).text, "\xCF\xF0\xE8\xE2\xE5\xF2 \xB9" "1");
    EXPECT_EQ(model()->index(0, 1).data().toString(), QString::fromUtf8("Привет №1"));
}

TEST_F(UiEditing, CharactersOutsideTheCodePageAreRefused)
{
    start();
    QLineEdit *editor = cell(0, 1);
    type(editor, QString::fromUtf8("a中ā€b"));
    EXPECT_EQ(editor->text(), QString::fromUtf8("a€b"));
    EXPECT_EQ(rows().row(0).text, "a\x88" "b");
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(UiEditing, PastedLineBreaksAreRefusedInANameOnly)
{
    start();
    QLineEdit *name = cell(0, 0);
    type(name, "KEY");
    for (const char *pasted : {"A\nB", "A\rB", "A\r\nB"}) {
        name->insert(QString::fromLatin1(pasted)); // what a paste inserts
        EXPECT_EQ(name->text(), "KEY") << pasted;
    }
    name->insert(QString(QChar(0)));
    EXPECT_EQ(rows().row(0).name, "KEY");

    // A text keeps them; the save writes them through the font map.
    QLineEdit *text = cell(0, 1);
    text->insert(QStringLiteral("one\ntwo"));
    EXPECT_EQ(rows().row(0).text, "one\ntwo");
}

TEST_F(UiEditing, EqualsSignInANameIsRefusedWithItsMessage)
{
    start();
    QLineEdit *editor = cell(0, 0);
    type(editor, "AB=C");
    QApplication::processEvents(); // the report follows the keystroke
    EXPECT_EQ(prompts.texts("platformError"), QStringList{"Key may not contain equals sign (\"=\")"});
    EXPECT_EQ(rows().row(0).name, "ABC");
    // Texts may hold "=".
    type(cell(0, 1), "x=1");
    EXPECT_EQ(rows().row(0).text, "x=1");
    EXPECT_EQ(prompts.count("platformError"), 1);
}

// A name the saved line would not give back is refused keystroke by
// keystroke with why, as "=" is, and the file keeps what the table holds.
TEST_F(UiEditing, NamesTheFileCannotCarryBackAreRefusedWithWhy)
{
    // Key by key into whatever has the focus: a report's real box (the
    // suite's second run) closes the cell editor, and the table opens a new
    // one with the caret where it was.
    auto typeHere = [](const QString &text) {
        for (QChar c : text)
            type(QApplication::focusWidget(), QString(c));
        QApplication::processEvents();
    };
    start();
    openFile("texts.fxt", "MIS_2 a\r\nINTRO b\r\n");
    cell(1, 0)->end(false);
    typeHere(" EDITED");
    EXPECT_EQ(rows().row(1).name, "INTROEDITED");
    EXPECT_EQ(prompts.texts("platformError"),
              QStringList{"A name cannot hold a space: the file would split it."});

    // A comment start, typed or pasted at the front.
    cell(0, 0)->home(false);
    typeHere("#");
    table()->cellEditor()->home(false);
    typeHere("//");
    EXPECT_EQ(rows().row(0).name, "/MIS_2");
    ASSERT_NE(table()->cellEditor(), nullptr);
    EXPECT_EQ(table()->cellEditor()->text(), "/MIS_2");
    const QString comment = "A name cannot begin with \"#\", \";\" or \"//\": the file would read the line as a comment.";
    EXPECT_EQ(prompts.texts("platformError").mid(1), QStringList({comment, comment}));
    QLineEdit *editor = table()->cellEditor();
    editor->selectAll();
    editor->insert(QStringLiteral("MIS_2 Y")); // what a paste inserts
    QApplication::processEvents();
    EXPECT_EQ(rows().row(0).name, "/MIS_2");
    EXPECT_EQ(prompts.count("platformError"), 4);

    // What was taken is what the file gives back.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(doc().Modified(), 0);
    openWithKeys("texts.fxt");
    ASSERT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().row(0), (quillet::document::Row{"/MIS_2", "a"}));
    EXPECT_EQ(rows().row(1), (quillet::document::Row{"INTROEDITED", "b"}));
}

// A real box runs its own event loop, which takes the focus from the table
// and closes the cell editor; the report must come after the keystroke that
// caused it has been handled, not from inside it.
TEST_F(UiEditing, RefusalReportsSurviveARealModalBox)
{
    prompts.answering = FakePrompts::Answering::AfterModalBox;
    start();
    // No file open: "ab=" in the first name cell.
    EXPECT_TRUE(survivesTyping(cell(0, 0), "ab="));
    QTest::qWait(20);
    EXPECT_EQ(prompts.texts("platformError"), QStringList{"Key may not contain equals sign (\"=\")"});
    EXPECT_FALSE(prompts.shown.back().insideInputEvent);
    EXPECT_EQ(rows().row(0).name, "ab");
    // Typing goes on where it stopped, in the reopened editor.
    ASSERT_NE(table()->cellEditor(), nullptr);
    type(table()->cellEditor(), "c");
    EXPECT_EQ(rows().row(0).name, "abc");

    openFile("texts.fxt", "KEY1 a\r\nOTHER b\r\n");
    QLineEdit *editor = cell(1, 0);
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(2);
    EXPECT_TRUE(survivesTyping(editor, "="));
    QTest::qWait(20);
    EXPECT_EQ(prompts.texts("platformError").value(1), "Key may not contain equals sign (\"=\")");
    EXPECT_EQ(rows().row(1).name, "OTHER");
    ASSERT_NE(table()->cellEditor(), nullptr);
    type(table()->cellEditor(), "X");
    EXPECT_EQ(rows().row(1).name, "OTXHER");

    // A duplicate reported while "~" hands the focus to the token list.
    QLineEdit *name = cell(1, 0);
    name->selectAll();
    type(name, "key1");
    EXPECT_TRUE(survivesTyping(name, "~"));
    QTest::qWait(20);
    EXPECT_EQ(prompts.texts("platformError").value(2), "A key with the name of \"key1\" already exists.");
    EXPECT_FALSE(prompts.shown.back().insideInputEvent);
    EXPECT_EQ(rows().row(1).name, "key");

    // A duplicate reported on leaving the cell by keyboard.
    name = cell(1, 0);
    name->selectAll();
    type(name, "KEY1");
    press(Qt::Key_Up);
    QTest::qWait(20);
    EXPECT_EQ(prompts.texts("platformError").value(3), "A key with the name of \"KEY1\" already exists.");
    EXPECT_FALSE(prompts.shown.back().insideInputEvent);
    EXPECT_EQ(rows().row(1).name, "KEY");
    // The open dialog's, the question about the unsaved "abc" before the
    // open replaces it, and the four reports.
    EXPECT_EQ(prompts.modalBoxesRun, 6);
}

TEST_F(UiEditing, DuplicateNameIsNotTakenAndReportedWhenTheCellIsLeft)
{
    start();
    openFile("texts.fxt", "KEY1 a\r\n\xCA\xCB\xDE\xD7 b\r\nOTHER c\r\n");
    QLineEdit *editor = cell(2, 0);
    editor->selectAll();
    type(editor, "key");
    EXPECT_EQ(rows().row(2).name, "key");
    type(editor, "1");
    EXPECT_EQ(rows().row(2).name, "key"); // the last name accepted
    EXPECT_EQ(editor->text(), "key1");
    EXPECT_EQ(prompts.count("platformError"), 0);

    cell(0, 1);
    EXPECT_EQ(prompts.texts("platformError"), QStringList{"A key with the name of \"key1\" already exists."});
    EXPECT_EQ(rows().row(2).name, "key");
    EXPECT_EQ(model()->index(2, 0).data().toString(), "key");

    // Cyrillic names compare without case too.
    editor = cell(2, 0);
    editor->selectAll();
    type(editor, QString::fromUtf8("ключ"));
    cell(1, 1);
    EXPECT_EQ(prompts.texts("platformError").value(1),
              QString::fromUtf8("A key with the name of \"ключ\" already exists."));
    EXPECT_EQ(rows().row(2).name, "\xEA\xEB\xFE"); // "клю", the last accepted
}

TEST_F(UiEditing, PlaceholderRowBecomesTheFirstRow)
{
    start();
    ASSERT_EQ(model()->documentRowCount(), 0);
    QTest::keyClicks(cell(0, 0), "K");
    EXPECT_EQ(model()->documentRowCount(), 1);
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "K");
    EXPECT_EQ(doc().Modified(), 1);
}

TEST_F(UiEditing, DownOnTheLastNamedRowAddsARow)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    cell(0, 1);
    press(Qt::Key_Down);
    EXPECT_EQ(table()->currentRow(), 1);
    EXPECT_EQ(rows().rowCount(), 2);
    press(Qt::Key_Down);
    EXPECT_EQ(rows().rowCount(), 3);
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_EQ(table()->currentIndex().column(), 1);
    EXPECT_NE(table()->cellEditor(), nullptr);
    EXPECT_EQ(doc().Modified(), 1);
    // The new row has no name: Down adds nothing more.
    press(Qt::Key_Down);
    EXPECT_EQ(rows().rowCount(), 3);
    EXPECT_EQ(table()->currentRow(), 2);
}

// A last row with a text but no name: Down adds no row, Esc keeps it.
TEST_F(UiEditing, LastRowWithOnlyATextTakesNeitherDownNorEscape)
{
    start();
    openFile("texts.fxt", "A 1\r\nhello\r\n");
    ASSERT_EQ(rows().rowCount(), 2);
    ASSERT_EQ(rows().row(1), (quillet::document::Row{"", "hello"}));
    ASSERT_NE(cell(1, 1), nullptr);
    press(Qt::Key_Down);
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(table()->currentRow(), 1);
    EXPECT_EQ(doc().Modified(), 0);

    for (int column : {1, 0}) {
        ASSERT_NE(cell(1, column), nullptr);
        press(Qt::Key_Escape);
        EXPECT_EQ(rows().rowCount(), 2) << column;
        EXPECT_EQ(rows().row(1).text, "hello") << column;
        EXPECT_EQ(shown(1, 1), "hello") << column;
    }
    EXPECT_EQ(doc().Modified(), 0);
}

TEST_F(UiEditing, InsertOnANamedRowInsertsAboveIt)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    cell(1, 0);
    press(Qt::Key_Insert);
    ASSERT_EQ(rows().rowCount(), 3);
    EXPECT_EQ(rows().row(1), (quillet::document::Row{}));
    EXPECT_EQ(rows().row(2).name, "B");
    EXPECT_EQ(table()->currentRow(), 1);
    EXPECT_EQ(doc().Modified(), 1);
    // The new row has no name: Insert does nothing there.
    press(Qt::Key_Insert);
    EXPECT_EQ(rows().rowCount(), 3);
}

TEST_F(UiEditing, EmptyRowIsRemovedWhenTheSelectionLeavesIt)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    cell(1, 0);
    press(Qt::Key_Insert);
    ASSERT_EQ(rows().rowCount(), 3);
    press(Qt::Key_Up);
    ASSERT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(rows().row(1).name, "B");
    EXPECT_EQ(table()->currentRow(), 0);

    // Moving down out of a fresh empty row lands on the row that was below it.
    press(Qt::Key_Insert);
    ASSERT_EQ(rows().rowCount(), 3);
    ASSERT_EQ(table()->currentRow(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(table()->currentRow(), 0);
    EXPECT_EQ(model()->index(table()->currentRow(), 0).data().toString(), "A");

    // A row with only a text is kept.
    table()->goToCell(1, 0);
    press(Qt::Key_Down);
    type(cell(2, 1), "t");
    press(Qt::Key_Up);
    EXPECT_EQ(rows().rowCount(), 3);
}

TEST_F(UiEditing, EscapeUndoesTheCellEditThenRemovesAnEmptyRow)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    QLineEdit *editor = cell(0, 1);
    editor->end(false);
    type(editor, "23");
    ASSERT_EQ(rows().row(0).text, "123");
    press(Qt::Key_Escape);
    EXPECT_EQ(rows().row(0).text, "1");
    EXPECT_EQ(editor->text(), "1");
    EXPECT_EQ(rows().rowCount(), 2);

    cell(1, 0);
    press(Qt::Key_Down);
    ASSERT_EQ(rows().rowCount(), 3);
    type(table()->cellEditor(), "N");
    press(Qt::Key_Escape); // undoes "N"
    EXPECT_EQ(rows().rowCount(), 3);
    EXPECT_EQ(rows().row(2), (quillet::document::Row{}));
    press(Qt::Key_Escape); // nothing to undo: the empty row goes
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(table()->currentRow(), 1);
    EXPECT_NE(table()->cellEditor(), nullptr);

    // Escape on a named row with nothing to undo changes nothing.
    press(Qt::Key_Escape);
    EXPECT_EQ(rows().rowCount(), 2);
}

// Esc's revert is a step of the history: Redo types the text back, however
// much of it there was, and the cell goes on from there.
TEST_F(UiEditing, EscapeIsAnUndoStepThatRedoTakesBack)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    QAction *undo = control<QAction>("Undo1");
    QAction *redo = control<QAction>("Redo1");
    QLineEdit *editor = cell(0, 1);
    editor->end(false);
    const QString typed(270, QLatin1Char('w'));
    type(editor, typed);
    ASSERT_EQ(rows().row(0).text, "1" + typed.toStdString());
    press(Qt::Key_Escape);
    EXPECT_EQ(rows().row(0).text, "1");
    ASSERT_EQ(table()->cellEditor(), editor);
    EXPECT_EQ(editor->text(), "1");
    EXPECT_EQ(redo->text(), "Redo Typing");
    EXPECT_TRUE(redo->isEnabled());

    press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "1" + typed.toStdString());
    EXPECT_EQ(table()->cellEditor()->text().toStdString(), "1" + typed.toStdString());
    EXPECT_EQ(undo->text(), "Undo Typing");

    // Typing on in the same visit, and Esc again: back to where it began.
    table()->cellEditor()->end(false);
    type(table()->cellEditor(), "!");
    press(Qt::Key_Escape);
    EXPECT_EQ(rows().row(0).text, "1");
    press(Qt::Key_Z, Qt::ControlModifier); // the step before: nothing else was typed
    EXPECT_EQ(rows().row(0).text, "1");
    EXPECT_FALSE(undo->isEnabled());

    // The first row of an empty document, made by typing: Esc takes it
    // away, Redo brings it back.
    prompts.yesNoCancel = {UserPrompts::Answer::No};
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(rows().rowCount(), 0);
    type(cell(0, 0), "K");
    ASSERT_EQ(rows().rowCount(), 1);
    press(Qt::Key_Escape);
    EXPECT_EQ(rows().rowCount(), 0);
    press(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "K");
}

TEST_F(UiEditing, CtrlUpAndCtrlDownGoToTheEnds)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\nC 3\r\nD 4\r\n");
    cell(1, 1);
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(table()->currentRow(), 3);
    EXPECT_EQ(table()->currentIndex().column(), 1);
    EXPECT_EQ(rows().rowCount(), 4);
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(table()->currentRow(), 0);
    EXPECT_EQ(doc().Modified(), 0);
}

TEST_F(UiEditing, EditorIsShownOnTheCurrentCellWithTheFocus)
{
    start();
    openFile("texts.fxt", "A 1\r\nB 2\r\n");
    QLineEdit *editor = cell(1, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), "2");
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table()->visualRect(model()->index(0, 0)).center());
    EXPECT_EQ(table()->currentIndex(), model()->index(0, 0));
    ASSERT_NE(table()->cellEditor(), nullptr);
    EXPECT_EQ(table()->cellEditor()->text(), "A");
}
