// The token list: opening on "~", choosing, cancelling, placement and hints.

#include "tests/support/mainwindowfixture.h"

#include <QImage>

#include "text/tokens.h"
#include "ui/hintmanager.h"
#include "ui/tokenpicker.h"

#include <QCursor>
#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QToolBar>
#include <QToolTip>

using namespace quillet::document;
using namespace quillet::text;
using namespace quillet::ui;

class UiTokenPicker : public MainWindowFixture
{
protected:
    QListView *tokenList() const { return control<QListView>("ListBox1"); }
    QToolBar *toolBar() const { return control<QToolBar>("sToolBar1"); }
    HintManager *hints() const { return control<HintManager>("sHintManager1"); }
};

TEST(UiTokens, TablesHoldTheSeventySevenTokensInOrder)
{
    const std::pair<const char *, const char *> single[] = {
        {"~1~", "~1~:- number within a text"}, {"~a~", "~a~:- text within a text"},
        {"~b~", "~b~:- blue text"}, {"~d~", "~d~:- V-arrow icon"},
        {"~g~", "~g~:- green text"}, {"~h~", "~h~:- highlight"},
        {"~j~", "~j~:- ? (Consoles Only ?) "}, {"~l~", "~l~:- black text"},
        {"~n~", "~n~:- newline"}, {"~m~", "~m~:-  ? (Consoles Only ?)"},
        {"~o~", "~o~:- ? (Consoles Only ?)"}, {"~p~", "~p~:- purple text"},
        {"~r~", "~r~:- red text"}, {"~s~", "~s~:- Reset to standart"},
        {"~u~", "~u~:- ^-arrow icon"}, {"~v~", "~v~:- ? (Consoles Only ?)"},
        {"~w~", "~w~:- white text"}, {"~x~", "~x~:- ? (Consoles Only ?)"},
        {"~y~", "~y~:- yellow text"}, {"~z~", "~z~:- subtitle"},
        {"~<~", "~<~:- <-arrow icon"}, {"~>~", "~>~:- >-arrow icon"},
    };
    // Key tokens 23-67: name and the key in the hint "00E1: player 0 pressed_key <key>".
    const std::pair<const char *, const char *> keyed[] = {
        {"PED_FIREWEAPON", "17"}, {"PED_CYCLE_WEAPON_RIGHT", "7"}, {"PED_CYCLE_WEAPON_LEFT", "5"},
        {"GROUP_CONTROL_FWD", "9"}, {"GROUP_CONTROL_BWD", "8"}, {"CONVERSATION_NO", "10"},
        {"CONVERSATION_YES", "11"}, {"GO_FORWARD", "1"}, {"GO_BACK", "1"}, {"GO_LEFT", "0"},
        {"GO_RIGHT", "0"}, {"PED_SNIPER_ZOOM_IN", "5"}, {"PED_SNIPER_ZOOM_OUT", "7"},
        {"VEHICLE_ENTER_EXIT", "15 "}, {"CAMERA_CHANGE_VIEW_ALL_SITUATIONS", "13"},
        {"PED_JUMPING", "14"}, {"PED_SPRINT", "16"}, {"PED_LOCK_TARGET", "6"}, {"PED_DUCK", "18"},
        {"PED_ANSWER_PHONE", "4"}, {"SNEAK_ABOUT", "LALT"}, {"PED_LOOKBEHIND", "19"},
        {"VEHICLE_FIREWEAPON", "17"}, {"VEHICLE_FIREWEAPON_ALT", "4"}, {"VEHICLE_ACCELERATE", "16"},
        {"VEHICLE_BRAKE", "14"}, {"VEHICLE_STEERLEFT", "0"}, {"VEHICLE_STEERRIGHT", "0"},
        {"VEHICLE_STEERDOWN", "1"}, {"VEHICLE_STEERUP", "1"}, {"VEHICLE_ENTER_EXIT", "15"},
        {"CONVERSATION_YES", "11"}, {"VEHICLE_RADIO_STATION_UP", "8"},
        {"VEHICLE_RADIO_STATION_DOWN", "9"}, {"VEHICLE_HORN", "18"}, {"TOGGLE_SUBMISSIONS", "19"},
        {"CAMERA_CHANGE_VIEW_ALL_SITUATIONS", nullptr}, // 59: its hint begins with a tab and a space
        {"VEHICLE_HANDBRAKE", "6"}, {"VEHICLE_MOUSELOOK", "RMB"}, {"VEHICLE_LOOKLEFT", "5"},
        {"VEHICLE_LOOKRIGHT", "7"}, {"VEHICLE_TURRETLEFT", "2"}, {"VEHICLE_TURRETRIGHT", "2"},
        {"VEHICLE_TURRETUP", "3"}, {"VEHICLE_TURRETDOWN", "3"},
    };
    // Key tokens 68-77: the hint is the code itself.
    const char *plain[] = {
        "TAKE_SCREEN_SHOT", "SWITCH_DEBUG_CAM_ON", "TOGGLE_DPAD", "NETWORK_TALK",
        "SHOW_MOUSE_POINTER_TOGGLE", "PED_1RST_PERSON_LOOK_DOWN", "PED_1RST_PERSON_LOOK_UP",
        "PED_1RST_PERSON_LOOK_RIGHT", "PED_1RST_PERSON_LOOK_LEFT", "PED_CENTER_CAMERA_BEHIND_PLAYER",
    };
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto &[code, hint] : single)
        expected.emplace_back(code, hint);
    for (const auto &[name, key] : keyed)
        expected.emplace_back(std::string("~k~~") + name + "~",
                              key ? std::string("00E1: player 0 pressed_key ") + key
                                  : std::string("\t 00E1: player 0 pressed_key 13"));
    for (const char *name : plain)
        expected.emplace_back(std::string("~k~~") + name + "~", std::string("~k~~") + name + "~");
    ASSERT_EQ(expected.size(), 77u);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(TokenCodes[i], expected[i].first) << "entry " << i + 1;
        EXPECT_EQ(TokenHints[i], expected[i].second) << "entry " << i + 1;
    }
    // The three codes that occur twice.
    EXPECT_EQ(TokenCodes[28], TokenCodes[53]);
    EXPECT_EQ(TokenCodes[35], TokenCodes[52]);
    EXPECT_EQ(TokenCodes[36], TokenCodes[58]);
    EXPECT_EQ(TokenHints[35], "00E1: player 0 pressed_key 15 ");
}

namespace {

// Moves the list's selection to the token and returns its row.
int selectToken(QListView *list, const char *code)
{
    for (int i = 0; i < kTokenCount; ++i)
        if (TokenCodes[static_cast<size_t>(i)] == code) {
            list->setCurrentIndex(list->model()->index(i, 0));
            return i;
        }
    return -1;
}

} // namespace

TEST_F(UiTokenPicker, TildeInARowWithoutANameIsTyped)
{
    start();
    openFile("texts.fxt", "NONAME\r\n");
    append(0, 1, "~");
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_EQ(rows().row(0).text, "NONAME~");
}

TEST_F(UiTokenPicker, TildeInANamedRowOpensTheListInstead)
{
    start();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    append(0, 1, "~");
    QListView *list = tokenList();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(rows().row(0).text, "Hello");
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(list->model()->rowCount(), kTokenCount);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->size(), QSize(233, 81));
}

TEST_F(UiTokenPicker, ChosenTokenGoesToTheEndOfTheTextWhereverTheCaretWas)
{
    start();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    QLineEdit *editor = cell(0, 1);
    editor->home(false);
    type(editor, "~");
    ASSERT_TRUE(tokenList()->isVisible());
    for (int i = 0; i < 8; ++i) // from "~1~" down to "~n~"
        QTest::keyClick(tokenList(), Qt::Key_Down);
    QTest::keyClick(tokenList(), Qt::Key_Return);
    EXPECT_EQ(rows().row(0).text, "Hello~n~");
    EXPECT_EQ(shown(0, 1), "Hello~n~"); // the picked token, as the cell shows it
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_TRUE(toolBar()->hasFocus());
}

TEST_F(UiTokenPicker, TextTypedBeforeTheTildeIsKept)
{
    start();
    openFile("texts.fxt", "KEY1 x\r\n");
    QLineEdit *editor = cell(0, 1);
    QTest::keyClick(editor, Qt::Key_Delete); // the selected "x" goes
    type(editor, "Hi~");
    ASSERT_TRUE(tokenList()->isVisible());
    selectToken(tokenList(), "~n~");
    QTest::keyClick(tokenList(), Qt::Key_Space);
    EXPECT_EQ(rows().row(0).text, "Hi~n~");
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_TRUE(toolBar()->hasFocus());
}

TEST_F(UiTokenPicker, TildeInTheNameColumnAppendsToTheText)
{
    start();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    append(0, 0, "~");
    ASSERT_TRUE(tokenList()->isVisible());
    ASSERT_EQ(doc().Modified(), 0); // the "~" itself changed nothing
    QListView *list = tokenList();
    const int row = selectToken(list, "~r~");
    const QPoint item = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    EXPECT_TRUE(list->isVisible()); // a single click chooses nothing
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item);
    EXPECT_EQ(rows().row(0).name, "KEY1");
    EXPECT_EQ(rows().row(0).text, "Hello~r~");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(doc().Modified(), 1);
    EXPECT_TRUE(toolBar()->hasFocus());
}

// Another editor takes tokens by its own rule: at its caret, the focus back
// to it; the table's rule stays as it was.
TEST_F(UiTokenPicker, AnotherEditorTakesTheTokenAtItsCaret)
{
    struct AtCaret : TokenTarget
    {
        QLineEdit *editor = nullptr;
        QPoint listPosition(QSize) const override { return editor->geometry().bottomLeft(); }
        void takeToken(const std::string &token) override { editor->insert(QString::fromStdString(token)); }
        QWidget *focusAfterList() const override { return editor; }
    } target;
    start();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    auto *editor = new QLineEdit(QStringLiteral("ab"), window.get());
    editor->setGeometry(10, 40, 200, 24);
    editor->show();
    target.editor = editor;
    editor->setCursorPosition(1);

    window->tokenPicker()->open(target);
    ASSERT_TRUE(tokenList()->isVisible());
    EXPECT_EQ(tokenList()->pos(), editor->geometry().bottomLeft());
    selectToken(tokenList(), "~n~");
    QTest::keyClick(tokenList(), Qt::Key_Return);
    EXPECT_EQ(editor->text(), "a~n~b");
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(rows().row(0).text, "Hello");

    window->tokenPicker()->open(target);
    QTest::keyClick(tokenList(), Qt::Key_Escape);
    EXPECT_EQ(editor->text(), "a~n~b");
    EXPECT_TRUE(editor->hasFocus());

    // The table's "~" still appends to the row's text.
    append(0, 1, "~");
    ASSERT_TRUE(tokenList()->isVisible());
    QTest::keyClick(tokenList(), Qt::Key_Return);
    EXPECT_EQ(rows().row(0).text, "Hello~1~");
    EXPECT_EQ(editor->text(), "a~n~b");
}

TEST_F(UiTokenPicker, EscapeCancelsToTheToolbar)
{
    start();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    append(0, 1, "~");
    ASSERT_TRUE(tokenList()->isVisible());
    QTest::keyClick(tokenList(), Qt::Key_Escape);
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_EQ(rows().row(0).text, "Hello");
    EXPECT_EQ(doc().Modified(), 0);
    EXPECT_EQ(shown(0, 1), "Hello"); // no token picked
    EXPECT_TRUE(toolBar()->hasFocus());
    // Other keys are the list's own.
    append(0, 1, "~");
    QTest::keyClick(tokenList(), Qt::Key_Down);
    EXPECT_TRUE(tokenList()->isVisible());
    EXPECT_EQ(tokenList()->currentIndex().row(), 1);
}

// A typed character selects the next item that begins with it, going round
// at the end: a token's letter ("g" for "~g~"), or the name of a key token
// ("v" for "~k~~VEHICLE_...~"); Enter, Space and Escape keep their meaning.
TEST_F(UiTokenPicker, ATypedCharacterSelectsTheNextItemBeginningWithIt)
{
    start();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    append(0, 1, "~");
    ASSERT_TRUE(tokenList()->isVisible());
    auto current = [this] { return tokenList()->currentIndex().data().toString().toStdString(); };
    struct Step
    {
        const char *typed;
        const char *selected;
    };
    const Step steps[] = {
        {"g", "~g~"},
        {"G", "~k~~GROUP_CONTROL_FWD~"}, // case-blind, and the next one on
        {"g", "~k~~GROUP_CONTROL_BWD~"},
        {"k", "~k~~CONVERSATION_NO~"},   // the next key token
        {"<", "~<~"},                    // round from the end
        {"v", "~k~~VEHICLE_ENTER_EXIT~"},
        {"z", "~z~"},
        {"q", "~z~"},                    // nothing begins with it: no move
        {"\xD0\xB1", "~z~"},            // nor with a Cyrillic letter
        {"1", "~1~"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.typed);
        const QString typed = QString::fromUtf8(s.typed);
        if (typed.at(0).unicode() < 0x80)
            QTest::keyClicks(tokenList(), typed);
        else // a key of a Cyrillic layout, which Qt Test has no key code for
            QTest::sendKeyEvent(QTest::Click, tokenList(), Qt::Key_unknown, typed, Qt::NoModifier);
        EXPECT_TRUE(tokenList()->isVisible());
        EXPECT_EQ(current(), s.selected);
    }
    QTest::keyClicks(tokenList(), "s");
    ASSERT_EQ(current(), "~s~");
    QTest::keyClick(tokenList(), Qt::Key_Return);
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_EQ(rows().row(0).text, "Hello~s~");
}

TEST_F(UiTokenPicker, ClickOrMoveInTheTableCancelsWithoutMovingTheFocus)
{
    start();
    openFile("texts.fxt", "KEY1 Hello\r\nKEY2 World\r\n");
    append(0, 1, "~");
    ASSERT_TRUE(tokenList()->isVisible());
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table()->visualRect(model()->index(1, 1)).center());
    EXPECT_FALSE(tokenList()->isVisible());
    EXPECT_EQ(rows().row(0).text, "Hello");
    EXPECT_FALSE(toolBar()->hasFocus());

    append(0, 1, "~");
    ASSERT_TRUE(tokenList()->isVisible());
    table()->goToCell(1, 0);
    EXPECT_FALSE(tokenList()->isVisible());

    // Focus leaving by other means keeps the list open.
    append(0, 1, "~");
    toolBar()->setFocus();
    EXPECT_TRUE(tokenList()->isVisible());
}

TEST_F(UiTokenPicker, ListStaysLeftOfTheWindowEdge)
{
    start();
    ASSERT_EQ(window->frameGeometry().width(), 522);
    openFile("texts.fxt", "K " + QByteArray(300, 'w') + "\r\n");
    append(0, 1, "~"); // the caret far beyond the window's right edge
    ASSERT_TRUE(tokenList()->isVisible());
    EXPECT_EQ(tokenList()->x(), 274);

    // Near the left the list follows the caret.
    QTest::keyClick(tokenList(), Qt::Key_Escape);
    QLineEdit *editor = cell(0, 1);
    editor->home(false);
    QApplication::processEvents(); // the editor scrolls back on its next paint
    type(editor, "~");
    const QRect cellRect = table()->visualRect(table()->currentIndex());
    const int cellLeft = table()->viewport()->mapTo(window.get(), cellRect.topLeft()).x();
    EXPECT_GE(tokenList()->x(), cellLeft);
    EXPECT_LT(tokenList()->x(), cellLeft + 10);
}

TEST_F(UiTokenPicker, OpensAboveTheCellForTheLastFourGridRows)
{
    start();
    const int h = table()->fontMetrics().boundingRect(QStringLiteral("Xy")).height();
    struct Case { int rows; int row; bool above; };
    const Case cases[] = {
        {20, 17, true}, {20, 20, true}, {20, 10, false}, {20, 16, false},
        {11, 11, false}, {11, 8, false}, {12, 9, true}, {12, 12, true}, {12, 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, row " << c.row);
        QByteArray file;
        for (int i = 1; i <= c.rows; ++i)
            file += "K" + QByteArray::number(i) + " t\r\n";
        openFile("rows.fxt", file);
        append(c.row - 1, 1, "~");
        ASSERT_TRUE(tokenList()->isVisible());
        const QRect cellRect = table()->visualRect(table()->currentIndex());
        const int cellTop = table()->viewport()->mapTo(window.get(), cellRect.topLeft()).y();
        if (c.above)
            EXPECT_EQ(tokenList()->y(), cellTop - 81);
        else
            EXPECT_EQ(tokenList()->y(), cellTop + h);
        QTest::keyClick(tokenList(), Qt::Key_Escape);
    }
}

TEST_F(UiTokenPicker, HintsExplainTheTokenUnderThePointer)
{
    start();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    append(0, 1, "~");
    QListView *list = tokenList();
    ASSERT_TRUE(list->isVisible());
    list->scrollTo(list->model()->index(31, 0), QAbstractItemView::PositionAtTop);
    const QRect left = list->visualRect(list->model()->index(31, 0));
    ASSERT_EQ(list->model()->index(31, 0).data().toString(), "~k~~GO_LEFT~");

    QTest::mouseMove(list->viewport(), left.center());
    EXPECT_EQ(window->tokenPicker()->hoveredToken(), 31);
    const QLabel *hint = hints()->hintWindow();
    EXPECT_FALSE(hint->isVisible()); // only after the delay
    ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 3000));
    EXPECT_EQ(hint->text(), "00E1: player 0 pressed_key 0");
    // The item spans the list's width, however long its code is.
    const int itemRight = list->viewport()->width();
    EXPECT_EQ(hint->pos(), list->viewport()->mapToGlobal(QPoint(itemRight - 150, left.y() - 3)));
    EXPECT_LT(hint->height(), 2 * hint->fontMetrics().lineSpacing()); // one line: it fits
    // Light yellow, with bold red text.
    const QImage shot = const_cast<QLabel *>(hint)->grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, shot.height() / 2), QColor(0xFF, 0xFF, 0xE1));
    bool redText = false;
    for (int y = 0; y < shot.height() && !redText; ++y)
        for (int x = 0; x < shot.width() && !redText; ++x) {
            const QColor c = shot.pixelColor(x, y);
            redText = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_TRUE(redText);
    EXPECT_TRUE(hint->font().bold());

    // Onto the next item: the hint goes, and comes back for the new item.
    const QRect right = list->visualRect(list->model()->index(32, 0));
    QTest::mouseMove(list->viewport(), right.center());
    EXPECT_EQ(window->tokenPicker()->hoveredToken(), 32);
    EXPECT_FALSE(hint->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 3000));
    EXPECT_EQ(hint->text(), "00E1: player 0 pressed_key 0");
    EXPECT_EQ(hint->pos(), list->viewport()->mapToGlobal(QPoint(itemRight - 150, right.y() - 3)));
}

// A token's hint opens at the item's right edge less 150 pixels, under a
// pointer resting on the right part of the list: the hint window must let
// the pointer through and never take the focus, or it would hide itself.
TEST_F(UiTokenPicker, HintsShowWhereverThePointerRestsOnTheList)
{
    start();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    append(0, 1, "~");
    QListView *list = tokenList();
    ASSERT_TRUE(list->isVisible());
    const QLabel *hint = hints()->hintWindow();
    EXPECT_TRUE(hint->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(hint->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(hint->focusPolicy(), Qt::NoFocus);

    const int width = list->viewport()->width();
    for (int x : {5, width - 150, width - 5}) {
        SCOPED_TRACE(x);
        const QRect item = list->visualRect(list->model()->index(2, 0)); // "~b~"
        const QPoint at(x, item.center().y());
        QTest::mouseMove(list->viewport(), at);
        ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 3000));
        EXPECT_EQ(hint->text(), "~b~:- blue text");
        EXPECT_EQ(hint->pos(), list->viewport()->mapToGlobal(QPoint(width - 150, item.y() - 3)));
        EXPECT_EQ(QApplication::focusWidget(), list);
        QTest::qWait(50);
        EXPECT_TRUE(hint->isVisible());
        window->tokenPicker()->ListBox1MouseMove(-5, 5); // off the items: the hint goes
        EXPECT_FALSE(hint->isVisible());
    }

    // A window system may report a leave when the hint is mapped under the
    // pointer; while the pointer rests on the hint, the hint stays.
    const QRect item = list->visualRect(list->model()->index(2, 0));
    QTest::mouseMove(list->viewport(), QPoint(width - 140, item.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 3000));
    QCursor::setPos(hint->geometry().center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list->viewport(), &leave);
    EXPECT_TRUE(hint->isVisible());
    // A real leave: the pointer is elsewhere.
    QCursor::setPos(window->frameGeometry().bottomRight() + QPoint(50, 50));
    QApplication::sendEvent(list->viewport(), &leave);
    EXPECT_FALSE(hint->isVisible());
}

// The hint manager shows the hints of controls; a menu's item hints (Edit >
// " files association") are the menu's own and get through to it.
TEST_F(UiTokenPicker, MenuItemHintsGetThroughTheHintManager)
{
    start();
    QMenu *edit = control<QMenu>("Edit1");
    edit->popup(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    const QPoint at = edit->actionGeometry(control<QAction>("asf1")).center();
    QHelpEvent help(QEvent::ToolTip, at, edit->mapToGlobal(at));
    QApplication::sendEvent(edit, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "FXT files association");
    QToolTip::hideText();
    edit->hide();
}

TEST_F(UiTokenPicker, NoHintWithoutAnItemAndOtherControlsKeepTheirOwn)
{
    start();
    QListView *list = tokenList();
    window->tokenPicker()->ListBox1MouseMove(5, 5);
    window->tokenPicker()->ListBox1MouseMove(-5, 5); // outside the list
    EXPECT_EQ(window->tokenPicker()->hoveredToken(), -1);
    // No hint text is left over from the item: the list asks for none.
    EXPECT_FALSE(hints()->showHintFor(list, QPoint(5, 5)));
    EXPECT_FALSE(hints()->hintWindow()->isVisible());

    QWidget *button = toolBar()->widgetForAction(control<QAction>("ToolButton3"));
    ASSERT_TRUE(hints()->showHintFor(button, QPoint(3, 3)));
    EXPECT_EQ(hints()->hintWindow()->text(), "Open File");
    EXPECT_EQ(hints()->hintWindow()->pos(), button->mapToGlobal(QPoint(3, 23)));
    EXPECT_LE(hints()->hintWindow()->width(), 240);
}
