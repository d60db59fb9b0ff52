// Tokens marked in the table's text column, through the real window.

#include "encoding/gxt2rus.h"
#include "files/textfile.h"
#include "text/tokens.h"
#include "tests/support/mainwindowfixture.h"
#include "ui/hintmanager.h"
#include "ui/tokenmarks.h"

#include <QImage>
#include <QLabel>

using namespace quillet::document;
using namespace quillet::ui;

using namespace quillet::ui;

using quillet::text::TextColour;
using UiTokenMarks = MainWindowFixture;

namespace {

// Returns the picture of a cell as the table draws it.
QImage cellImage(ContentTable *table, int row, int column)
{
    // visualRect answers in viewport coordinates, so the grab below has to be made on the viewport
    // and not on the table itself.
    const QRect rect = table->visualRect(table->model()->index(row, column));
    return table->viewport()->grab(rect).toImage();
}

int countPixels(const QImage &image, const std::function<bool(const QColor &)> &match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// A range and not one exact shade, so smoothed glyph edges can count too. The bounds are strict:
// (151, 89, 89) matches, (150, 0, 0) does not.
bool isProblemRed(const QColor &c)
{
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}

// A point on the first piece of a cell's text, well inside it.
QPoint startOfText(ContentTable *table, int row)
{
    const QRect rect = table->visualRect(table->model()->index(row, ContentModel::TextColumn));
    // Ten pixels in from the cell's left edge. Callers that want a token's hint must use rows
    // whose text begins with that token.
    return QPoint(rect.left() + 10, rect.center().y());
}

} // namespace

// Rows count from 0, so row n holds key Kn. Rows 1 and 2 differ just by the token, which ties the
// green pixels to it.
TEST_F(UiTokenMarks, ColourTokensAreDrawnInTheirColourAndBrokenOnesInRed)
{
    start();
    openFile("texts.fxt", "K0 Name\r\n"
                          "K1 ~g~Go now\r\n"
                          "K2 Go now\r\n"
                          "K3 Go ~q~ now\r\n"
                          "K4 Go ~ now\r\n"
                          "K5 ~k~~PED_JUMP~\r\n"
                          "K6 ~r~Go now\r\n");
    cell(0, ContentModel::NameColumn); // the editor away from the cells looked at
    const QColor green = GameTextColour(TextColour::Green);
    const QColor red = GameTextColour(TextColour::Red);
    // The inner lambda copies the colour, since the reference it came from may be gone when the
    // matcher runs. Equality is exact, so blended edge pixels are not counted.
    auto has = [](const QColor &colour) {
        return [colour](const QColor &c) { return c == colour; };
    };

    const QImage marked = cellImage(table(), 1, ContentModel::TextColumn);
    const QImage plain = cellImage(table(), 2, ContentModel::TextColumn);
    EXPECT_GT(countPixels(marked, has(green)), 40); // a chip, not a stray pixel
    EXPECT_EQ(countPixels(plain, has(green)), 0);
    EXPECT_EQ(countPixels(plain, isProblemRed), 0);
    EXPECT_GT(countPixels(cellImage(table(), 6, ContentModel::TextColumn), has(red)), 40);
    // Three kinds of fault: an unknown letter, a tilde without its partner, and a key token whose
    // control name is unknown.
    for (int row : {3, 4, 5})
        EXPECT_GT(countPixels(cellImage(table(), row, ContentModel::TextColumn), isProblemRed), 10)
            << "row " << row;
    // A known token is no problem.
    EXPECT_EQ(countPixels(marked, isProblemRed), 0);
    // Names are drawn as they are.
    EXPECT_EQ(countPixels(cellImage(table(), 1, ContentModel::NameColumn), has(green)), 0);
}

TEST_F(UiTokenMarks, TheCellEditorShowsTheRawTextAndEditsItAsBefore)
{
    start();
    openFile("texts.fxt", "K1 ~g~Go~n~now\r\n");
    QLineEdit *editor = cell(0, ContentModel::TextColumn);
    // Must stop the test on null, because the editor is dereferenced from here on.
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "~g~Go~n~now");
    // Moves the caret to the end without selecting, so the typed character is appended and does
    // not replace selected text.
    editor->end(false);
    type(editor, "!");
    EXPECT_EQ(rows().row(0).text, "~g~Go~n~now!");
    EXPECT_EQ(doc().Modified(), 1);
    // Saved as it stands: nothing of the marks goes into the file.
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(readFile("texts.fxt").endsWith("K1 ~g~Go~n~now!\r\n"));
}

TEST_F(UiTokenMarks, HintsTellWhatTheTokenUnderThePointerIs)
{
    start();
    openFile("texts.fxt", "K0 Name\r\n"
                          "K1 ~r~Go\r\n"
                          "K2 ~q~Go\r\n"
                          "K3 ~Go\r\n"
                          "K4 ~k~~PED_JUMP~\r\n"
                          "K5 ~k~~~\r\n"
                          "K6 ~k~~GO_LEFT~\r\n"
                          "K7 Plain\r\n");
    cell(0, ContentModel::NameColumn);
    struct Case
    {
        int row;
        const char *hint;
    };
    // Rows 4 and 6 have the same form and differ in whether the control name is known. Row 5 has
    // an empty name between its last two tildes.
    const Case cases[] = {
        {1, "~r~:- red text"},
        {2, "Unknown token \"~q~\""},
        {3, "\"~\" is not closed"},
        {4, "Unknown control name \"PED_JUMP\""},
        {5, "Key token without a control name"},
        {6, "00E1: player 0 pressed_key 0"},
        {7, ""},
    };
    QWidget *viewport = table()->viewport();
    for (const Case &c : cases) {
        QTest::mouseMove(viewport, startOfText(table(), c.row));
        // Read straight after the move, with no wait: the table has to update its tooltip while
        // handling the mouse event.
        EXPECT_EQ(table()->toolTip(), c.hint) << "row " << c.row;
    }
    // Off the token, into the name column: no hint.
    QTest::mouseMove(viewport, startOfText(table(), 1));
    // Same row, other column, so a hint left over from the token would be caught here.
    const QRect name = table()->visualRect(model()->index(1, ContentModel::NameColumn));
    QTest::mouseMove(viewport, name.center());
    EXPECT_EQ(table()->toolTip(), "");
}

TEST_F(UiTokenMarks, TheProgramsHintShowsTheTokensHint)
{
    start();
    openFile("texts.fxt", "K0 Name\r\nK1 ~n~Go\r\nK2 ~q~Go\r\n");
    cell(0, ContentModel::NameColumn);
    QWidget *viewport = table()->viewport();
    const QLabel *hint = control<HintManager>("sHintManager1")->hintWindow();
    // The hint manager picks the table up at the pointer's next move.
    QTest::mouseMove(viewport, startOfText(table(), 1));
    // One pixel aside makes this a real change of position that is still on the same token.
    QTest::mouseMove(viewport, startOfText(table(), 1) + QPoint(1, 0));
    // The hint appears after a delay, hence the wait of up to three seconds.
    ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 3000));
    EXPECT_EQ(hint->text(), "~n~:- newline");

    // Onto another token: the old hint goes, the new one follows.
    QTest::mouseMove(viewport, startOfText(table(), 2));
    // Checked without waiting, so the old hint must be hidden by the move itself.
    EXPECT_FALSE(hint->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([hint] { return hint->isVisible(); }, 3000));
    EXPECT_EQ(hint->text(), "Unknown token \"~q~\"");
}

TEST(UiTokenMarkLayout, PiecesFollowTheRunsAndKeepEveryCharacter)
{
    // The font map has to be loaded before the layout is made: it turns the bytes E4 E0 into the
    // "да" expected below.
    GXT2Rus::LoadFontMapFromBytes(quillet::files::ReadFileOrThrow(QUILLET_TEST_FONTS_DTF));
    const QFont font;
    const std::string bytes = "Go ~r~\xe4\xe0~n~~q~ ~";
    const TokenMarkLayout layout = LayoutTokenMarks(bytes, font);
    QString joined;
    // End of the previous piece. Pieces must run left to right without overlapping, though gaps
    // between them are allowed.
    int right = 0;
    for (const TokenMarkPiece &piece : layout.pieces) {
        joined += piece.label;
        EXPECT_GE(piece.left, right);
        EXPECT_GT(piece.width, 0);
        right = piece.left + piece.width;
        // Compares addresses, so the loop variable must stay a reference into layout.pieces; a
        // copy would never match.
        EXPECT_EQ(TokenMarkAt(layout, piece.left + piece.width / 2), &piece);
    }
    EXPECT_EQ(joined, QString::fromUtf8("Go ~r~да~n~~q~ ~"));
    // The seven are "Go ", "~r~", "да", "~n~", "~q~", " " and the lone "~".
    ASSERT_EQ(layout.pieces.size(), 7u);
    EXPECT_LE(right, layout.width);
    EXPECT_EQ(TokenMarkAt(layout, layout.width + 5), nullptr);
    EXPECT_EQ(LayoutTokenMarks("plain", font).pieces.size(), 1u);
}
