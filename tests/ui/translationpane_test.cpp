// The translation editor through the real window: View > Translation
// Editor, the row's source above and its translation below, typing that
// edits the row as the table does (one undo step per visit), the token list
// at the caret, the pane's keys, refused characters, the row's problems in
// words, and the pane's place kept between runs.

#include "tests/support/mainwindowfixture.h"
#include "translation/checkkinds.h"
#include "ui/checksettingsdialog.h"
#include "text/tokens.h"
#include "ui/hintmanager.h"
#include "ui/keptdock.h"
#include "ui/previewpane.h"
#include "ui/sourcecolumn.h"
#include "ui/tokenmarks.h"
#include "ui/tokenpicker.h"
#include "ui/tokentextedit.h"
#include "ui/translationeditor.h"
#include "ui/translationpane.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>

#include <set>

using namespace quillet::text;
using namespace quillet::ui;
using namespace quillet::translation;

class UiTranslationPane : public MainWindowFixture
{
protected:
    QAction *paneItem() const { return control<QAction>("TranslationEditor1"); }
    TranslationPane *pane() const { return control<TranslationPane>("TranslationPane"); }
    KeptDock *dock() const { return control<KeptDock>("TranslationDock"); }
    TokenTextEdit *editor() const { return control<TokenTextEdit>("PaneEditor"); }
    TokenTextEdit *sourceView() const { return control<TokenTextEdit>("PaneSource"); }
    QListView *tokenList() const { return control<QListView>("ListBox1"); }
    QString statusReason() const
    {
        auto *label = control<QLabel>("StepReason");
        return label->isVisible() ? label->text() : QString();
    }
    QString progress() const { return window->sourceColumn()->statusText(); }
    QString undoText() const { return control<QAction>("Undo1")->text(); }

    // Opens the translation, then its source.
    void openWithSource(const QByteArray &translation, const QByteArray &original)
    {
        openFile("ru.fxt", translation);
        writeFile("en.fxt", original);
        ASSERT_TRUE(window->sourceColumn()->openSource(stdPath("en.fxt")));
        QApplication::processEvents();
    }
    // View > Translation Editor, which puts the keyboard into the pane.
    void showPane()
    {
        paneItem()->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(pane()->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), editor());
    }
    // A key where the focus is, as the keyboard sends it.
    static void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        press(key, mods);
        QApplication::processEvents();
    }
    void typeInPane(const QString &text)
    {
        type(editor(), text);
        QApplication::processEvents();
    }
    void putCaret(int position)
    {
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(position);
        editor()->setTextCursor(cursor);
    }
    int caret() const { return editor()->textCursor().position(); }
    // The codes the token list shows, in order.
    QStringList listed() const
    {
        QStringList codes;
        for (int i = 0; i < tokenList()->model()->rowCount(); ++i)
            codes << tokenList()->model()->index(i, 0).data().toString();
        return codes;
    }
    QString selectedToken() const { return tokenList()->currentIndex().data().toString(); }
};

TEST_F(UiTranslationPane, HiddenAtFirstAndNothingOfItIsMadeUntilShown)
{
    start();
    QAction *item = paneItem();
    EXPECT_EQ(item->text(), "Translation Editor");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    EXPECT_TRUE(control<QMenu>("View1")->actions().contains(item));
    EXPECT_EQ(window->findChild<TranslationPane *>(), nullptr);
    EXPECT_EQ(window->findChild<TokenTextEdit *>(), nullptr);

    // Ctrl+T from inside the cell editor shows it with the keyboard in it.
    openFile("texts.fxt", "KEY1 Hello\r\n");
    QLineEdit *cellEditor = cell(0, ContentModel::TextColumn);
    ASSERT_NE(cellEditor, nullptr);
    QTest::keyClick(cellEditor, Qt::Key_T, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_TRUE(pane()->isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(rows().row(0).text, "Hello"); // the key typed nothing
    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(window->dockWidgetArea(dock()), Qt::BottomDockWidgetArea);
    EXPECT_GT(dock()->geometry().top(), table()->geometry().bottom()); // under the table
    // Its keys are in its tooltip.
    EXPECT_EQ(pane()->toolTip(), TranslationPane::keysText());
    for (const char *key : {"Enter", "Shift+Enter", "Alt+Down", "Alt+Up", "Ctrl+Shift+C", "Esc", "F6"})
        EXPECT_TRUE(pane()->toolTip().contains(QLatin1String(key))) << key;

    // F6 takes the keyboard to the table and back.
    key(Qt::Key_F6);
    ASSERT_NE(table()->cellEditor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), table()->cellEditor());
    key(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), editor());
    key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(dock()->isVisible());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(doc().Modified(), 0);
}

// A key that no other command of the window uses.
TEST_F(UiTranslationPane, ItsKeysCollideWithNoOtherCommand)
{
    start();
    showPane();
    std::set<QString> seen;
    QList<QKeySequence> keys;
    for (QAction *a : window->findChildren<QAction *>())
        keys << a->shortcuts();
    for (QShortcut *s : window->findChildren<QShortcut *>())
        keys << s->keys();
    for (const QKeySequence &k : keys)
        EXPECT_TRUE(seen.insert(k.toString()).second) << "twice: " << k.toString().toStdString();
    for (const QKeySequence &ours : {TranslationPane::nextToDoKey(), TranslationPane::previousToDoKey(),
                                     TranslationPane::copySourceKey(), TranslationPane::switchKey(),
                                     paneItem()->shortcut()})
        EXPECT_TRUE(seen.count(ours.toString())) << ours.toString().toStdString();
    // Nor a letter that opens a menu with Alt.
    for (const char *letter : {"Alt+F", "Alt+E", "Alt+V", "Alt+A"})
        EXPECT_FALSE(seen.count(QLatin1String(letter))) << letter;
}

TEST_F(UiTranslationPane, AKeystrokeChangesTheRowTheTableTheCountsAndModified)
{
    // "Bye-poka" is longer than its source's share: that check is off here.
    CheckSettings settings;
    settings.setOn(CheckKind::Length, false);
    StoreCheckSettings(settings);
    start();
    openWithSource("GREET Privet\r\nBYE Bye\r\n", "GREET Hello\r\nBYE Bye\r\n");
    ASSERT_EQ(doc().Modified(), 0);
    ASSERT_EQ(progress(), "translated 1 of 2 \u00B7 problems 0");
    control<QAction>("Preview1")->trigger();
    auto *preview = control<PreviewPane>("PreviewPane");
    showPane();
    EXPECT_EQ(control<QLabel>("PaneName")->text(), "GREET");
    EXPECT_EQ(sourceView()->rawText(), "Hello");
    EXPECT_EQ(editor()->rawText(), "Privet");
    EXPECT_EQ(pane()->lengthsText(), "Source 5 \u00B7 Translation 6");

    key(Qt::Key_Return); // stores and goes on to the next row
    ASSERT_EQ(table()->currentRow(), 1);
    EXPECT_EQ(QApplication::focusWidget(), editor());
    EXPECT_EQ(control<QLabel>("PaneName")->text(), "BYE");
    EXPECT_EQ(editor()->rawText(), "Bye");
    EXPECT_EQ(pane()->problemsText(), "untranslated: the text is the source text");
    EXPECT_EQ(caret(), 3);

    typeInPane("-poka");
    EXPECT_EQ(rows().row(1).text, "Bye-poka");
    EXPECT_EQ(shown(1, ContentModel::TextColumn), "Bye-poka");
    EXPECT_EQ(progress(), "translated 2 of 2 \u00B7 problems 0");
    EXPECT_EQ(pane()->problemsText(), "");
    EXPECT_EQ(pane()->lengthsText(), "Source 3 \u00B7 Translation 8");
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(preview->toPlainText(), "Bye-poka");
    // The editor keeps its text and caret while the row takes each change.
    EXPECT_EQ(editor()->rawText(), "Bye-poka");
    EXPECT_EQ(caret(), 8);

    // Typing in the table shows in the pane at once.
    append(1, ContentModel::TextColumn, "!");
    EXPECT_EQ(editor()->rawText(), "Bye-poka!");
    // Names are the table's: the pane shows the name and does not edit it.
    EXPECT_EQ(pane()->findChildren<QLineEdit *>().size(), 0);
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

TEST_F(UiTranslationPane, EachVisitToARowIsOneUndoStep)
{
    start();
    openFile("ru.fxt", "A1 one\r\nA2 two\r\n");
    showPane();
    editor()->moveCursor(QTextCursor::End);
    typeInPane("abc");
    key(Qt::Key_Return);
    typeInPane("x");
    ASSERT_EQ(rows().row(0).text, "oneabc");
    ASSERT_EQ(rows().row(1).text, "twox");
    EXPECT_EQ(undoText(), "Undo Typing");

    // Ctrl+Z in the pane goes to the document: the last visit first.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(1).text, "two");
    EXPECT_EQ(rows().row(0).text, "oneabc");
    EXPECT_EQ(editor()->rawText(), "two");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "one");
    EXPECT_EQ(table()->currentRow(), 0); // the step's row is shown
    EXPECT_EQ(editor()->rawText(), "one");
    EXPECT_EQ(QApplication::focusWidget(), editor());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "oneabc");
    EXPECT_EQ(editor()->rawText(), "oneabc");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "one");

    // Leaving the pane and coming back is a new visit.
    putCaret(3);
    typeInPane("1");
    key(Qt::Key_Escape); // to the table
    EXPECT_EQ(QApplication::focusWidget(), table()->cellEditor());
    key(Qt::Key_F6);
    putCaret(4);
    typeInPane("2");
    EXPECT_EQ(rows().row(0).text, "one12");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "one1");
}

TEST_F(UiTranslationPane, TildeOpensTheTokenListAtTheCaretAsACompletionList)
{
    start();
    openFile("ru.fxt", "KEY1 Hello world\r\n");
    showPane();
    putCaret(5);

    typeInPane("~");
    EXPECT_EQ(rows().row(0).text, "Hello~ world"); // typed, and stored
    ASSERT_TRUE(tokenList()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), editor()); // the keyboard stays
    EXPECT_EQ(listed().size(), kTokenCount - 3);      // each code once
    EXPECT_EQ(selectedToken(), "~1~");
    // Under the "~", inside the window.
    QTextCursor tilde = editor()->textCursor();
    tilde.setPosition(5);
    const QPoint at = editor()->viewport()->mapTo(window.get(), editor()->cursorRect(tilde).topLeft());
    EXPECT_EQ(tokenList()->x(), at.x());
    EXPECT_TRUE(window->rect().contains(tokenList()->geometry()));

    // What is typed next narrows it; Enter puts the token in place of what
    // was typed, at the caret.
    typeInPane("r");
    EXPECT_EQ(listed(), QStringList {"~r~"});
    key(Qt::Key_Return);
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_EQ(rows().row(0).text, "Hello~r~ world");
    EXPECT_EQ(editor()->rawText(), "Hello~r~ world");
    EXPECT_EQ(caret(), 8);
    EXPECT_EQ(table()->currentRow(), 0); // Enter chose: it did not go on
    EXPECT_EQ(QApplication::focusWidget(), editor());

    // A group of key tokens; Down and Tab.
    typeInPane("~k~~PED");
    QStringList peds;
    for (std::string_view code : TokenCodes)
        if (code.starts_with("~k~~PED") && !peds.contains(QLatin1String(code)))
            peds << QString::fromLatin1(code);
    EXPECT_EQ(listed(), peds);
    key(Qt::Key_Down);
    EXPECT_EQ(selectedToken(), peds[1]);
    key(Qt::Key_Tab);
    EXPECT_EQ(rows().row(0).text, "Hello~r~" + peds[1].toStdString() + " world");
    EXPECT_EQ(QApplication::focusWidget(), editor());

    // Escape closes the list and keeps what was typed; a token typed by
    // hand narrows to itself and stays as typed.
    typeInPane("~g");
    key(Qt::Key_Escape);
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), editor()); // the first Esc was the list's
    typeInPane(" ~y~");
    EXPECT_EQ(listed(), QStringList {"~y~"});
    typeInPane("!");
    EXPECT_FALSE(tokenList()->isVisible()); // no token begins with "~y~!"
    EXPECT_EQ(rows().row(0).text, "Hello~r~" + peds[1].toStdString() + "~g ~y~! world");
    // One visit: the tokens are part of the typing step.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "Hello world");

    // Out of the window, the list opens in the pane's own window.
    dock()->setFloating(true);
    QApplication::processEvents();
    editor()->setFocus();
    editor()->moveCursor(QTextCursor::End);
    typeInPane("~n");
    ASSERT_TRUE(tokenList()->isVisible());
    EXPECT_EQ(tokenList()->window(), dock());
    key(Qt::Key_Return);
    EXPECT_EQ(rows().row(0).text, "Hello world~n~");
}

// What the pane does not touch stays as it was: a row's bytes come back
// from the pane with only the typed character added.
TEST_F(UiTranslationPane, TextsKeepEveryCharacterThroughThePane)
{
    start();
    openFile("ru.fxt", "KEY1 x\r\n");
    showPane();
    const std::string texts[] = {
        "a\xA0" "b",          // a no-break space
        "one\ntwo",           // a line break, as a paste into the cell leaves it
        "tab\there",
        "soft\xADhyphen",
        "open ~ tilde ~k~~",
        "\xCF\xF0\xE8\xE2\xE5\xF2 \xB9" "1", // Cyrillic and the numero sign
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        ASSERT_EQ(model()->storeCell(0, ContentModel::TextColumn, decoded(text)), ContentModel::Store::Stored);
        editor()->moveCursor(QTextCursor::End);
        typeInPane("z");
        EXPECT_EQ(rows().row(0).text, text + "z");
    }
}

TEST_F(UiTranslationPane, TheCompletionListExplainsTheTokenUnderThePointer)
{
    start();
    openFile("ru.fxt", "KEY1 Go\r\n");
    showPane();
    editor()->moveCursor(QTextCursor::End);
    typeInPane("~k~~GO_L");
    ASSERT_EQ(listed(), QStringList {"~k~~GO_LEFT~"});
    const QRect item = tokenList()->visualRect(tokenList()->model()->index(0, 0));
    QTest::mouseMove(tokenList()->viewport(), item.center());
    EXPECT_EQ(window->tokenPicker()->hoveredToken(), 0);
    const QLabel *hint = control<HintManager>("sHintManager1")->hintWindow();
    ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 3000));
    EXPECT_EQ(hint->text(), "00E1: player 0 pressed_key 0");
    // A double click chooses, and the keyboard stays in the pane.
    QTest::mouseClick(tokenList()->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_TRUE(tokenList()->isVisible()); // a single click chooses nothing
    EXPECT_EQ(QApplication::focusWidget(), editor());
    QTest::mouseDClick(tokenList()->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_EQ(rows().row(0).text, "Go~k~~GO_LEFT~");
    EXPECT_EQ(QApplication::focusWidget(), editor());
}

// The table's own list is as it was: every token, appended to the end of
// the row's text, the keyboard to the toolbar.
TEST_F(UiTranslationPane, TheTablesTokenListKeepsItsOwnRule)
{
    start();
    openFile("ru.fxt", "KEY1 Hello\r\n");
    showPane();
    typeInPane("~r");
    ASSERT_EQ(listed().size(), 1);
    EXPECT_LT(tokenList()->height(), 81); // no higher than its one token needs
    key(Qt::Key_Escape);
    append(0, ContentModel::TextColumn, "~");
    ASSERT_TRUE(tokenList()->isVisible());
    EXPECT_EQ(listed().size(), kTokenCount);
    EXPECT_EQ(tokenList()->size(), QSize(233, 81));
    EXPECT_EQ(tokenList()->parentWidget(), window.get());
    EXPECT_EQ(QApplication::focusWidget(), tokenList());
    table()->cellEditor(); // closed by the list taking the keyboard
    QTest::keyClick(tokenList(), Qt::Key_Return);
    EXPECT_EQ(rows().row(0).text, "Hello~r~1~"); // "~1~" appended at the end
    EXPECT_EQ(QApplication::focusWidget(), control<QToolBar>("sToolBar1"));
}

TEST_F(UiTranslationPane, EnterShiftEnterTheStepKeysAndCopyingTheSource)
{
    start();
    openWithSource("A1 Ok\r\nA2 Same\r\nA3 Fine\r\nA4 ~1~ Bad\r\n",
                   "A1 Good\r\nA2 Same\r\nA3 Nice\r\nA4 ~1~ ~1~ Worse\r\n");
    showPane();
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(rows().row(0).text, "Ok~n~");
    EXPECT_EQ(table()->currentRow(), 0);

    // Alt+Down: the next row untranslated or with a problem, and why it is
    // said in the status bar; the keyboard stays in the pane.
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(table()->currentRow(), 1);
    EXPECT_EQ(statusReason(), "A2: untranslated: the text is the source text");
    key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(table()->currentRow(), 3);
    EXPECT_EQ(statusReason(), "A4: \"~1~\" missing: 2 in the source, 1 here");
    EXPECT_EQ(pane()->problemsText(), "\"~1~\" missing: 2 in the source, 1 here");
    EXPECT_EQ(QApplication::focusWidget(), editor());
    key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(table()->currentRow(), 1);
    key(Qt::Key_Up, Qt::AltModifier); // the "~n~" typed above is one too many
    EXPECT_EQ(table()->currentRow(), 0);
    EXPECT_EQ(statusReason(), "A1: \"~n~\" extra: 0 in the source, 1 here");
    key(Qt::Key_Up, Qt::AltModifier); // wraps to the last
    EXPECT_EQ(table()->currentRow(), 3);

    // The source into the translation, as one step of its own.
    editor()->moveCursor(QTextCursor::End);
    typeInPane("!");
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(rows().row(3).text, "~1~ ~1~ Worse");
    EXPECT_EQ(editor()->rawText(), "~1~ ~1~ Worse");
    EXPECT_EQ(pane()->problemsText(), "untranslated: the text is the source text");
    EXPECT_EQ(undoText(), "Undo Copy Source Text");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(3).text, "~1~ Bad!");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows().row(3).text, "~1~ Bad");
    EXPECT_EQ(statusReason(), "A4: \"~1~\" missing: 2 in the source, 1 here");

    // Enter on the last row stays there; Esc gives the keyboard back.
    key(Qt::Key_Return);
    EXPECT_EQ(table()->currentRow(), 3);
    key(Qt::Key_Escape);
    ASSERT_NE(table()->cellEditor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), table()->cellEditor());
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

// F8 and Ctrl+U say why the row they reach is marked, wherever the
// keyboard is; the words go once another row is current.
TEST_F(UiTranslationPane, NextProblemAndNextUntranslatedSayWhyInTheStatusBar)
{
    start();
    openWithSource("A1 Ok\r\nA2 Same\r\nA3 ~r~Bad\r\n", "A1 Good\r\nA2 Same\r\nA3 Nice\r\n");
    cell(0, ContentModel::TextColumn);
    key(Qt::Key_F8);
    EXPECT_EQ(table()->currentRow(), 2);
    EXPECT_EQ(statusReason(), "A3: \"~r~\" extra: 0 in the source, 1 here");
    key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(table()->currentRow(), 1);
    EXPECT_EQ(statusReason(), "A2: untranslated: the text is the source text");
    // The progress is still shown beside it.
    EXPECT_EQ(progress(), "translated 2 of 3 \u00B7 problems 1");
    EXPECT_TRUE(control<QLabel>("SourceProgress")->isVisible());
    // Typing that mends the row takes the words away.
    append(1, ContentModel::TextColumn, "r"); // (a "!" would end it otherwise than its source)
    EXPECT_EQ(statusReason(), "");
    key(Qt::Key_F8);
    cell(0, ContentModel::TextColumn);
    EXPECT_EQ(statusReason(), "");
}

// Characters Windows-1251 cannot hold are refused as the table refuses
// them, without a word; a paste holding one changes nothing.
TEST_F(UiTranslationPane, RefusedCharactersAndPastesChangeNothing)
{
    start();
    openFile("ru.fxt", "KEY1 ab\r\n");
    showPane();
    editor()->moveCursor(QTextCursor::End);
    typeInPane(QString::fromUtf8("c中ā€d"));
    EXPECT_EQ(editor()->rawText(), QString::fromUtf8("abc€d"));
    EXPECT_EQ(rows().row(0).text, "abc\x88" "d");

    QApplication::clipboard()->setText(QString::fromUtf8("x中y"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor()->rawText(), QString::fromUtf8("abc€d"));
    EXPECT_EQ(rows().row(0).text, "abc\x88" "d");
    // A paste it can hold goes in, no-break spaces and all.
    QApplication::clipboard()->setText(QString::fromUtf8("x\u00A0y"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(rows().row(0).text, "abc\x88" "dx\xA0y");
    EXPECT_TRUE(prompts.reports().isEmpty()) << prompts.log().join('\n').toStdString();
}

TEST_F(UiTranslationPane, TheSourcePartShowsOnlyWithASourceText)
{
    start();
    const QString translation = "~g~Naidi ~y~mashinu";
    openFile("ru.fxt", "MIS_1 " + translation.toLatin1() + "\r\n");
    showPane();
    EXPECT_FALSE(control<QWidget>("PaneSourcePart")->isVisible());
    EXPECT_EQ(pane()->lengthsText(), QStringLiteral("Translation %1").arg(translation.size()));

    QString original = "~g~Find the ~y~car~g~ and drive to the warehouse, ~q~ then wait there.";
    while (original.size() < 300)
        original += " And wait.";
    writeFile("en.fxt", "MIS_1 " + original.toLatin1() + "\r\n");
    ASSERT_TRUE(window->sourceColumn()->openSource(stdPath("en.fxt")));
    QApplication::processEvents();
    ASSERT_TRUE(control<QWidget>("PaneSourcePart")->isVisible());
    EXPECT_EQ(sourceView()->rawText(), original);
    EXPECT_TRUE(sourceView()->isReadOnly());
    EXPECT_EQ(pane()->lengthsText(), QStringLiteral("Source %1 \u00B7 Translation %2").arg(original.size()).arg(translation.size()));
    // Wrapped over as many lines as it needs, all of it in view.
    const int lines = static_cast<int>(sourceView()->document()->documentLayout()->documentSize().height());
    EXPECT_GT(lines, 1);
    EXPECT_GE(sourceView()->viewport()->height(), lines * sourceView()->fontMetrics().lineSpacing());
    // Selectable and copyable, as written.
    sourceView()->selectAll();
    sourceView()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), original);
    // Typing in it changes nothing.
    sourceView()->setFocus();
    type(sourceView(), "x");
    EXPECT_EQ(sourceView()->rawText(), original);

    window->sourceColumn()->closeSource();
    QApplication::processEvents();
    EXPECT_FALSE(control<QWidget>("PaneSourcePart")->isVisible());
}

// The tokens in the pane are drawn as the table draws them: a chip in the
// colour a colour token sets, the red wave under an unknown token.
TEST_F(UiTranslationPane, TokensAreMarkedInTheEditorAndTheSource)
{
    start();
    openWithSource("K1 ~r~Da ~q~\r\n", "K1 ~r~Yes ~q~\r\n");
    showPane();
    for (TokenTextEdit *edit : {editor(), sourceView()}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const QImage shot = edit->viewport()->grab().toImage();
        auto at = [&](int position) {
            QTextCursor cursor(edit->document());
            cursor.setPosition(position);
            return edit->cursorRect(cursor);
        };
        // Inside the chip of "~r~", above its characters.
        EXPECT_EQ(shot.pixelColor(at(0).left() + 1, at(0).top() + 2), GameTextColour(TextColour::Red));
        // The characters of "~r~" are white on the dark chip.
        const QList<QTextLayout::FormatRange> formats = edit->document()->firstBlock().layout()->formats();
        auto colourAt = [&](int position) {
            for (const QTextLayout::FormatRange &f : formats)
                if (position >= f.start && position < f.start + f.length && f.format.hasProperty(QTextFormat::ForegroundBrush))
                    return f.format.foreground().color();
            return QColor();
        };
        EXPECT_EQ(colourAt(1), QColor(Qt::white));
        EXPECT_FALSE(colourAt(4).isValid()); // plain text keeps its own
        // "~q~" in red, with the wave under it.
        const int q = static_cast<int>(edit->rawText().indexOf("~q~"));
        EXPECT_EQ(colourAt(q + 1), QColor(0xD0, 0x10, 0x10));
        const QRect from = at(q), to = at(q + 3);
        bool wave = false;
        for (int y = from.top() + from.height() / 2; y < from.bottom() + 4 && y < shot.height(); ++y)
            for (int x = from.left(); x < to.left() && !wave; ++x) {
                const QColor c = shot.pixelColor(x, y);
                wave = c.red() > 150 && c.green() < 100 && c.blue() < 100;
            }
        EXPECT_TRUE(wave);
    }
}

TEST_F(UiTranslationPane, KeepsItsPlaceAndVisibilityBetweenRuns)
{
    start();
    showPane();
    window->addDockWidget(Qt::RightDockWidgetArea, dock()); // the user drags it beside the table
    QApplication::processEvents();
    window->resizeDocks({dock()}, {200}, Qt::Horizontal);
    QApplication::processEvents();
    const int width = dock()->width();

    window.reset();
    start();
    ASSERT_NE(window->findChild<TranslationPane *>(), nullptr); // shown last time: made at once
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_TRUE(paneItem()->isChecked());
    EXPECT_EQ(window->dockWidgetArea(dock()), Qt::RightDockWidgetArea);
    EXPECT_EQ(dock()->width(), width);
    EXPECT_GT(dock()->geometry().left(), table()->geometry().right());

    dock()->setFloating(true);
    QApplication::processEvents();
    window.reset();
    start();
    EXPECT_TRUE(dock()->isVisible());
    EXPECT_TRUE(dock()->isFloating());

    // Closed with its own button: hidden, and not made, in the next run.
    dock()->close();
    EXPECT_FALSE(paneItem()->isChecked());
    window.reset();
    start();
    EXPECT_EQ(window->findChild<TranslationPane *>(), nullptr);
    EXPECT_FALSE(paneItem()->isChecked());
}

// A box shown while the keyboard is in the pane (a save that fails) runs
// its own event loop; the pane goes on afterwards with the same row.
TEST_F(UiTranslationPane, TypingGoesOnAfterAReportsBox)
{
    start();
    openFile("ru.fxt", "KEY1 ab\r\n");
    showPane();
    editor()->moveCursor(QTextCursor::End);
    typeInPane("c");
    const int boxes = prompts.modalBoxesRun;
    disk.writable = 0;
    key(Qt::Key_S, Qt::ControlModifier);
    disk.writable = -1;
    ASSERT_EQ(prompts.count("platformError"), 1) << prompts.log().join('\n').toStdString();
    if (prompts.answering == FakePrompts::Answering::AfterModalBox) {
        EXPECT_EQ(prompts.modalBoxesRun, boxes + 1);
    }
    // The keyboard is back in the pane, the caret where it was.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == editor(); }, 2000));
    EXPECT_EQ(caret(), 3);
    typeInPane("d");
    EXPECT_EQ(rows().row(0).text, "abcd");
    EXPECT_EQ(doc().Modified(), 1);
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_TRUE(readFile("ru.fxt").endsWith("KEY1 abcd\r\n"));
}
