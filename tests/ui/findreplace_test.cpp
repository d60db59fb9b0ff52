// Find, replace, go to a name and undo through the real window: the find
// bar driven with the keyboard, its marks in the cells, and the document's
// undo history behind Ctrl+Z and Ctrl+Y.

#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "tests/support/caughtmessages.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/editcommands.h"
#include "ui/findbar.h"
#include "ui/sourcecolumn.h"
#include "ui/tokentextedit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QToolButton>
#include <QWindow>

using namespace quillet::document;
using namespace quillet::encoding;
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
    // Opens file holding bytes and the bar with Replace, find and with typed.
    void openReplace(const QByteArray &bytes, const char *find, const char *with)
    {
        start();
        openFile("texts.fxt", bytes);
        keys(Qt::Key_H, Qt::ControlModifier);
        type(field("findText"), find);
        type(field("replaceText"), with);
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

// With the Cyrillic look-alike view on, Exact compares the letters the
// cells show: "машину" saved and read back is stored as "мaшинy" (Latin a
// and y) and shows as "машину".
TEST_F(UiFindReplace, ExactComparesTheLettersAsTheLookAlikeViewShowsThem)
{
    start();
    openFile("texts.fxt", "CAR1 " + game(QString::fromUtf8("Найди машину")) + "\r\n");
    ASSERT_EQ(shown(0, 1), QString::fromUtf8("Haйди мaшинy")); // Latin H, a and y
    keys(Qt::Key_F, Qt::ControlModifier);
    bar()->findChild<QCheckBox *>(QStringLiteral("exactLetters"))->setChecked(true);
    type(field("findText"), QString::fromUtf8("машину"));
    QApplication::processEvents();
    EXPECT_EQ(status(), "No matches");
    action("CyrillicLookAlikes1")->trigger();
    ASSERT_EQ(shown(0, 1), QString::fromUtf8("Найди машину"));
    EXPECT_EQ(status(), "1 of 1");
    // The stored letters, as written, are no longer what shows.
    field("findText")->setText(QString::fromUtf8("мaшинy"));
    EXPECT_EQ(status(), "No matches");
    action("CyrillicLookAlikes1")->trigger();
    EXPECT_EQ(status(), "1 of 1");
}

// While a source text is open the scope offers it: a match there selects
// its row and is marked in the translation editor's source; Replace never
// changes it.
TEST_F(UiFindReplace, TheScopeTakesTheSourceTextWhileOneIsOpen)
{
    start();
    openFile("ru.fxt", "A1 Privet there\r\nA2 Poka\r\n");
    auto *scope = bar()->findChild<QComboBox *>(QStringLiteral("findScope"));
    EXPECT_EQ(scope->count(), 3);
    writeFile("en.fxt", "A1 Hello\r\nA2 Bye there\r\n");
    ASSERT_TRUE(window->sourceColumn()->openSource(stdPath("en.fxt")));
    ASSERT_EQ(scope->count(), 5);
    EXPECT_EQ(scope->itemText(3), "Source");
    EXPECT_EQ(scope->itemText(4), "All");
    action("TranslationEditor1")->trigger();
    auto *sourceView = control<TokenTextEdit>("PaneSource");

    keys(Qt::Key_H, Qt::ControlModifier);
    scope->setCurrentIndex(3);
    type(field("findText"), "there");
    QApplication::processEvents();
    EXPECT_EQ(status(), "1 of 1");
    EXPECT_EQ(table()->currentIndex(), model()->index(1, ContentModel::SourceColumn));
    EXPECT_TRUE(marked(1, ContentModel::SourceColumn));
    EXPECT_FALSE(marked(0, ContentModel::TextColumn));
    ASSERT_EQ(sourceView->rawText(), "Bye there");
    ASSERT_EQ(sourceView->extraSelections().size(), 1);
    EXPECT_EQ(sourceView->extraSelections()[0].cursor.selectionStart(), 4);
    EXPECT_EQ(sourceView->extraSelections()[0].cursor.selectedText(), "there");

    // Names, texts and source.
    scope->setCurrentIndex(4);
    EXPECT_EQ(status(), "2 of 2");
    type(field("replaceText"), "here");
    QTest::mouseClick(bar()->findChild<QToolButton *>(QStringLiteral("replaceAll")), Qt::LeftButton);
    EXPECT_EQ(rows().row(0).text, "Privet here");
    EXPECT_EQ(shown(1, ContentModel::SourceColumn), "Bye there");
    EXPECT_EQ(readFile("en.fxt"), "A1 Hello\r\nA2 Bye there\r\n");

    window->sourceColumn()->closeSource();
    EXPECT_EQ(scope->count(), 3);
    EXPECT_EQ(scope->currentIndex(), 0);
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

    // Names the saved lines would not give back are left, with why.
    keys(Qt::Key_H, Qt::ControlModifier);
    field("findText")->clear();
    type(field("findText"), "B");
    field("replaceText")->clear();
    type(field("replaceText"), "#");
    bar()->findChild<QToolButton *>(QStringLiteral("replaceAll"))->click();
    QApplication::processEvents();
    EXPECT_EQ(rows().row(1).name, "B1");
    EXPECT_EQ(rows().row(2).name, "B2");
    EXPECT_EQ(prompts.texts("message").value(1),
              "2 names were left as they were: A name cannot begin with \"#\", \";\" or \"//\": "
              "the file would read the line as a comment");
}

// In the find bar, Ctrl+Z first takes back the field's own typing; once
// the field has nothing left to undo, Ctrl+Z and Ctrl+Y go to the document.
TEST_F(UiFindReplace, UndoAndRedoInTheBarReachTheDocumentOnceTheFieldHasNone)
{
    openReplace("A1 a car\r\nB1 b car\r\n", "car", "bus");
    bar()->findChild<QToolButton *>(QStringLiteral("replaceAll"))->click();
    QApplication::processEvents();
    ASSERT_EQ(rows().row(1).text, "b bus");
    QLineEdit *replace = field("replaceText");
    replace->setFocus();

    keys(Qt::Key_Z, Qt::ControlModifier); // the field's typing
    EXPECT_EQ(replace->text(), "");
    EXPECT_EQ(rows().row(1).text, "b bus");
    keys(Qt::Key_Z, Qt::ControlModifier); // nothing left in the field: the document
    EXPECT_EQ(rows().row(1).text, "b car");
    EXPECT_EQ(action("Redo1")->text(), "Redo Replace All");
    EXPECT_EQ(QApplication::focusWidget(), replace);

    // Redo the same way: the field's own redo first, then the document's.
    for (int i = 0; i < 3 && rows().row(1).text != "b bus"; ++i)
        keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rows().row(1).text, "b bus");
    EXPECT_EQ(replace->text(), "bus");
    // A field that never had typing sends both keys on at once.
    QLineEdit *find = field("findText");
    find->setFocus();
    find->setText("car"); // as a program sets it: nothing for the field to undo
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(1).text, "b car");
    keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows().row(1).text, "b bus");
    EXPECT_EQ(find->text(), "car");
}

TEST_F(UiFindReplace, ReplaceTakesOneMatchAndGoesOn)
{
    openReplace("K1 car car\r\nK2 car\r\n", "car", "bus");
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
    // It lands in the row's text: what is typed next goes there, and the
    // name stays as it was.
    EXPECT_EQ(table()->currentIndex(), model()->index(2, 1));
    type(QApplication::focusWidget(), "Z");
    EXPECT_EQ(rows().row(2).name, "KEY3");
    EXPECT_NE(rows().row(2).text.find('Z'), std::string::npos) << rows().row(2).text;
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
    ASSERT_TRUE(control<QListView>("ListBox1")->isVisible());
    QTest::keyClick(control<QListView>("ListBox1"), Qt::Key_Return);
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

TEST_F(UiFindReplace, AfterReplaceAllTheMarksAndCountFollowTheNewTexts)
{
    start();
    openFile("texts.fxt", "K1 car\r\nK2 none\r\nK3 car car\r\nCAR bike\r\n");
    keys(Qt::Key_H, Qt::ControlModifier);
    type(field("findText"), "car");
    QApplication::processEvents();
    EXPECT_EQ(status(), "1 of 4");
    // The replacement holds the pattern: each replaced match is two now.
    type(field("replaceText"), "car car");
    bar()->findChild<QToolButton *>(QStringLiteral("replaceAll"))->click();
    QApplication::processEvents();
    EXPECT_EQ(status(), "3 replaced");
    EXPECT_TRUE(marked(0, 1));
    EXPECT_FALSE(marked(1, 1));
    EXPECT_TRUE(marked(3, 0)); // names are kept, and so are their matches
    keys(Qt::Key_F3);
    EXPECT_EQ(status(), "2 of 7");
    // Replaced away: only the name's match is left.
    field("replaceText")->clear();
    type(field("replaceText"), "bus");
    bar()->findChild<QToolButton *>(QStringLiteral("replaceAll"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(marked(0, 1));
    EXPECT_FALSE(marked(2, 1));
    keys(Qt::Key_F3);
    EXPECT_EQ(status(), "1 of 1");
    // Its undo brings the matches back.
    action("Undo1")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(marked(2, 1));
    keys(Qt::Key_F3);
    EXPECT_EQ(status().endsWith(" of 7"), true);
}

TEST_F(UiFindReplace, ReplaceAllRightAfterARowCommandCountsTheRowsAsTheyAreNow)
{
    start();
    openFile("texts.fxt", "K1 car\r\nK2 none\r\nK3 car car\r\nK4 bike\r\n");
    cell(0, 1);
    keys(Qt::Key_H, Qt::ControlModifier);
    type(field("findText"), "car");
    type(field("replaceText"), "car car");
    QApplication::processEvents();
    ASSERT_EQ(status(), "1 of 3");
    ASSERT_EQ(table()->currentRow(), 0);
    // The row goes and Replace All comes before the event loop runs again,
    // as two keystrokes in one batch do: the search from before the removal
    // holds rows that have moved.
    control<QAction>("ToolButton10")->trigger();
    bar()->findChild<QToolButton *>(QStringLiteral("replaceAll"))->click();
    QApplication::processEvents();
    EXPECT_EQ(status(), "2 replaced");
    ASSERT_EQ(rows().rowCount(), 3);
    EXPECT_EQ(rows().row(1).text, "car car car car");
    EXPECT_FALSE(marked(0, 1));
    EXPECT_TRUE(marked(1, 1));
    EXPECT_FALSE(marked(2, 1));
    keys(Qt::Key_F3);
    EXPECT_TRUE(status().endsWith(" of 4")) << status().toStdString();
}

TEST_F(UiFindReplace, TheCaptionMarksUnsavedWorkOnly)
{
    start();
    auto shown = [this] { return window->windowHandle()->title(); };
#ifdef _WIN32
    const QString name = "a[1].fxt"; // "*" is no character of a Windows file name
#else
    const QString name = "a[*].fxt"; // Qt's own placeholder, in the name itself
#endif
    EXPECT_EQ(shown(), "Quillet (Rus)");
    openFile(name, "K1 a\r\n");
    EXPECT_EQ(shown(), name);
    append(0, 1, "b");
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(shown(), name + "*");
    // Undone back to the text as read: still a change since the read.
    cell(0, 0);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "a");
    EXPECT_EQ(shown(), name + "*");
    window->ToolButton6Click(); // Save
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(shown(), name);
    append(0, 1, "c");
    window->ToolButton1Click(); // New
    EXPECT_EQ(shown(), name);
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

// The filter: the table shows only the rows with a match, and every key and
// row command works on the document row a shown row stands for.
class UiFindFilter : public UiFindReplace
{
protected:
    // Opens the five-row fixture and filters it on "apple": rows 0, 2, 4.
    void filterOnApple()
    {
        start();
        openFile("texts.fxt", "A1 apple\r\nB1 banana\r\nA2 apple pie\r\nB2 bread\r\nA3 apple jam\r\n");
        keys(Qt::Key_F, Qt::ControlModifier);
        type(field("findText"), "apple");
        QTest::mouseClick(filterBox(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_TRUE(bar()->filterOn());
    }
    QCheckBox *filterBox() const { return bar()->findChild<QCheckBox *>(QStringLiteral("filterRows")); }
    // Returns the names the table shows, top to bottom.
    QStringList shownNames() const
    {
        QStringList names;
        QAbstractItemModel *shown = table()->model();
        for (int r = 0; r < shown->rowCount(); ++r)
            names << shown->index(r, 0).data().toString();
        return names;
    }
    // Gives the focus to the table on shown row shown.
    QLineEdit *shownCell(int shown, int column)
    {
        return cell(table()->documentRow(shown), column);
    }
};

TEST_F(UiFindFilter, TogglingLeavesNoSelectionModelsBehind)
{
    // Each change of what the table shows gives it and its headers new
    // selection models; the old ones, still tied to the document's model,
    // must not pile up.
    filterOnApple();
    QTest::mouseClick(filterBox(), Qt::LeftButton);
    QApplication::processEvents();
    const qsizetype settled = table()->findChildren<QItemSelectionModel *>().size();
    for (int i = 0; i < 10; ++i) {
        QTest::mouseClick(filterBox(), Qt::LeftButton);
        QTest::mouseClick(filterBox(), Qt::LeftButton);
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table()->findChildren<QItemSelectionModel *>().size(), settled);
    EXPECT_EQ(table()->model(), model());
    EXPECT_EQ(table()->model()->rowCount(), 5);
}

// Toggling the filter with the caret in a cell moves the editor to the new
// view of the rows: none is left on the old one, where it would commit to a
// view that no longer knows it (Qt warns "commitData called with an editor
// that does not belong to this view").
TEST_F(UiFindFilter, TogglingWithTheCaretInACellLeavesNoEditorOnTheOldRows)
{
    filterOnApple();
    CaughtMessages messages;
    for (int i = 0; i < 3; ++i) {
        QLineEdit *editor = shownCell(i % 2, 1);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        QTest::mouseClick(filterBox(), Qt::LeftButton); // off
        EXPECT_EQ(QApplication::focusWidget(), table()->cellEditor());
        QTest::mouseClick(filterBox(), Qt::LeftButton); // on again
        EXPECT_EQ(QApplication::focusWidget(), table()->cellEditor());
        type(QApplication::focusWidget(), "!");
    }
    field("findText")->setFocus();
    keys(Qt::Key_Escape); // the bar closes and the filter goes
    QApplication::processEvents();
    const QStringList warnings = CaughtMessages::holding(QStringLiteral("does not belong to this view"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(rows().row(0).text.back(), '!');
}

TEST_F(UiFindFilter, ShowsMatchingRowsEditsThemInPlaceAndTogglesBack)
{
    filterOnApple();
    EXPECT_EQ(shownNames(), QStringList({"A1", "A2", "A3"}));
    EXPECT_NE(table()->model(), model());

    // Typing into the second shown row changes document row 2; a text that
    // no longer matches keeps its row shown.
    QLineEdit *editor = shownCell(1, 1);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(table()->currentRow(), 2);
    editor->selectAll();
    type(editor, "plum");
    EXPECT_EQ(rows().row(2).text, "plum");
    EXPECT_EQ(rows().row(1).text, "banana");
    EXPECT_EQ(shownNames(), QStringList({"A1", "A2", "A3"}));

    // Up and Down move over the shown rows only.
    keys(Qt::Key_Down);
    EXPECT_EQ(table()->currentRow(), 4);
    keys(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(table()->currentRow(), 0);

    // The filter applied again drops the edited row; off, the whole table
    // shows with the edit.
    QTest::mouseClick(filterBox(), Qt::LeftButton);
    EXPECT_EQ(table()->model(), model());
    EXPECT_EQ(table()->model()->rowCount(), 5);
    QTest::mouseClick(filterBox(), Qt::LeftButton);
    EXPECT_EQ(shownNames(), QStringList({"A1", "A3"}));

    // Undoing the typing goes to its row, which is shown again; so is it
    // after the redo.
    shownCell(0, 1);
    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(2).text, "apple pie");
    EXPECT_EQ(shownNames(), QStringList({"A1", "A2", "A3"}));
    EXPECT_EQ(table()->currentRow(), 2);
    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rows().row(2).text, "plum");
    EXPECT_EQ(shownNames(), QStringList({"A1", "A2", "A3"}));
    field("findText")->setFocus();
    keys(Qt::Key_Escape); // closing the bar takes the filter off
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(table()->model(), model());
    EXPECT_EQ(shown(2, 1), "plum");

    keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(readFile("texts.fxt").endsWith("\r\nA1 apple\r\nB1 banana\r\nA2 plum\r\nB2 bread\r\nA3 apple jam\r\n"));
}

TEST_F(UiFindFilter, RowKeysAndCommandsActOnTheShownRowsDocumentRows)
{
    filterOnApple();

    // Insert puts an empty row before document row 2, and it is shown.
    shownCell(1, 0);
    keys(Qt::Key_Insert);
    ASSERT_EQ(rows().rowCount(), 6);
    EXPECT_TRUE(rows().row(2).name.empty());
    EXPECT_EQ(rows().row(3).name, "A2");
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_EQ(shownNames(), QStringList({"A1", "", "A2", "A3"}));

    // Esc on the empty shown row drops that document row.
    keys(Qt::Key_Escape);
    ASSERT_EQ(rows().rowCount(), 5);
    EXPECT_EQ(rows().row(2).name, "A2");
    EXPECT_EQ(shownNames(), QStringList({"A1", "A2", "A3"}));

    // Ctrl+Delete removes the shown row's document row, undo brings it back.
    shownCell(1, 1);
    keys(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(rows().rowCount(), 4);
    EXPECT_EQ(rows().row(1).name, "B1");
    EXPECT_EQ(rows().row(2).name, "B2");
    EXPECT_EQ(shownNames(), QStringList({"A1", "A3"}));
    keys(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(rows().rowCount(), 5);
    EXPECT_EQ(rows().row(2).name, "A2");
    EXPECT_EQ(shownNames(), QStringList({"A1", "A2", "A3"}));

    // A token chosen from the list goes to the shown row's document row.
    QLineEdit *editor = shownCell(2, 1);
    ASSERT_NE(editor, nullptr);
    editor->end(false);
    type(editor, "~");
    ASSERT_TRUE(control<QListView>("ListBox1")->isVisible());
    QTest::keyClick(control<QListView>("ListBox1"), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_NE(rows().row(4).text, "apple jam");
    EXPECT_EQ(rows().row(4).text.rfind("apple jam~", 0), 0u);
    EXPECT_EQ(rows().row(3).text, "bread");

    // Ctrl+Insert adds a row at the end of the document, shown last; Down
    // from the last shown row with a name does the same.
    keys(Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(rows().rowCount(), 6);
    EXPECT_EQ(shownNames().size(), 4);
    EXPECT_EQ(table()->documentRow(3), 5);
}

TEST_F(UiFindFilter, FollowsANewDocumentAndGivesWayToGoToName)
{
    filterOnApple();
    // Going to a name looks over the whole table.
    keys(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(table()->model(), model());
    type(field("nameText"), "b2");
    keys(Qt::Key_Return);
    EXPECT_EQ(table()->currentRow(), 3);

    // Back in find, with the filter still on, a new document is filtered
    // once it is read.
    keys(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shownNames(), QStringList({"A1", "A2", "A3"}));
    openFile("other.fxt", "X1 pear\r\nX2 apple tart\r\n");
    QApplication::processEvents();
    EXPECT_EQ(shownNames(), QStringList({"X2"}));
    field("findText")->setFocus();
    keys(Qt::Key_Escape);
    EXPECT_EQ(shownNames(), QStringList({"X1", "X2"}));
}

TEST_F(UiFindFilter, NoRowShownLeavesTheRowsToDeleteAlone)
{
    start();
    openFile("texts.fxt", "A1 apple\r\n");
    keys(Qt::Key_F, Qt::ControlModifier);
    type(field("findText"), "zzz");
    QTest::mouseClick(filterBox(), Qt::LeftButton);
    ASSERT_EQ(table()->model()->rowCount(), 0);
    EXPECT_EQ(table()->currentRow(), -1);
    action("DelName1")->trigger();
    ASSERT_EQ(rows().rowCount(), 1);
    EXPECT_EQ(rows().row(0).name, "A1");
    // Adding a row still works, and shows the new row.
    action("addName1")->trigger();
    EXPECT_EQ(rows().rowCount(), 2);
    EXPECT_EQ(table()->model()->rowCount(), 1);
}
