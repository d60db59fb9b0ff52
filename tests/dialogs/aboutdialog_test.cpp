// The About box through its real controls: the look, the fixed credits,
// web addresses opened only by a left-button press, and the position kept
// between showings.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "tests/support/fakeprompts.h"
#include "ui/aboutu.h"

using namespace quillet::ui;

namespace {

// Compared with whole lines of the credits and with their link targets, so it has to match the
// text exactly.
const QString kQtAddress = QStringLiteral("https://www.qt.io");
// The credits name the code page converter the program uses.
#ifdef _WIN32
const QString kConverterAddress = QStringLiteral("https://learn.microsoft.com/windows/win32/intl/code-pages");
#else
const QString kConverterAddress = QStringLiteral("https://icu.unicode.org");
#endif

// Moves a shown window the way a drag of its title bar does: through the
// window system, not through the widget.
void moveLikeTheUser(QWidget &window, int x, int y)
{
    // The window handle exists only once the window has been shown. Events are processed
    // afterwards so that the widget has learnt its new position before a test reads it.
    window.windowHandle()->setFramePosition(QPoint(x, y));
    QCoreApplication::processEvents();
}

class AboutDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A known place for the dialog to centre on: without a frame, the centre of this window is
        // (360, 299).
        mainWindow.setGeometry(100, 100, 522, 399);
        mainWindow.show();
    }

    QTextBrowser *credits() { return dialog.findChild<QTextBrowser *>("RichEdit1"); }
    QPushButton *closeButton() { return dialog.findChild<QPushButton *>("BitBtn1"); }

    // Scrolls the credits to the line holding text and returns a point on
    // the middle of it, in viewport coordinates.
    QPoint pointOn(const QString &text)
    {
        // find gives a null cursor when the text is missing. The expectation reports that but does
        // not stop the helper, so callers assert on the anchor at the returned point.
        QTextCursor cursor = credits()->document()->find(text);
        EXPECT_FALSE(cursor.isNull()) << text.toStdString();
        QTextCursor middle(credits()->document());
        // The middle keeps the point clear of the ends of a link: for the 17 characters of the Qt
        // address it is 8 characters from the start. This cursor selects nothing, so its rectangle
        // is a thin caret there.
        middle.setPosition((cursor.selectionStart() + cursor.selectionEnd()) / 2);
        credits()->setTextCursor(middle);
        // Scrolling has to come before cursorRect, whose viewport coordinates change with it. A
        // point obtained earlier may therefore be out of date after another call.
        credits()->ensureCursorVisible();
        return credits()->cursorRect(middle).center();
    }

    FakePrompts prompts;
    QWidget mainWindow;
    // Declared last, so it is destroyed first, while the prompts and the main window it was given
    // still exist.
    TAboutF dialog{prompts, &mainWindow};
};

TEST_F(AboutDialogTest, LooksAsDesigned)
{
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "About");
    EXPECT_EQ(dialog.size(), QSize(225, 154));
    // Equal limits mean that the user cannot resize the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The type is compared under the mask because Qt::Tool shares its bits with Qt::Popup and
    // Qt::Dialog; testing single bits would not tell them apart.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowContextHelpButtonHint));

    auto *label = dialog.findChild<QLabel *>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Quillet (Rus) 1.0");
    EXPECT_EQ(label->geometry(), QRect(32, 8, 143, 16));
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));

    ASSERT_NE(credits(), nullptr);
    EXPECT_EQ(credits()->geometry(), QRect(8, 32, 209, 73));
    EXPECT_TRUE(credits()->isReadOnly());
    // Compared with the dialog's own palette, since the tooltip colour depends on the desktop's
    // theme.
    EXPECT_EQ(credits()->palette().color(QPalette::Base),
              dialog.palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(credits()->palette().color(QPalette::Text), QColor(0, 0, 0x80));
    EXPECT_TRUE(credits()->font().bold());
    EXPECT_EQ(credits()->lineWrapMode(), QTextEdit::WidgetWidth);
    // Ten lines do not fit the box, so it scrolls.
    EXPECT_TRUE(credits()->verticalScrollBar()->isVisible());

    EXPECT_EQ(closeButton()->text(), "Close");
    EXPECT_EQ(closeButton()->geometry(), QRect(80, 120, 65, 25));
    EXPECT_TRUE(closeButton()->font().bold());
    EXPECT_EQ(closeButton()->palette().color(QPalette::ButtonText), QColor(0x80, 0, 0));
    // QWidget::focusWidget gives the child that holds or would get the focus in this window, so
    // the check does not need the window to be active.
    EXPECT_EQ(dialog.focusWidget(), closeButton());
    // Tab goes from the button to the credits.
    QApplication::setActiveWindow(&dialog);
    QTest::keyClick(closeButton(), Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), credits());
}

TEST_F(AboutDialogTest, CreditsAreTenLinesWithTwoAddressesAlone)
{
    const QString text = TAboutF::CreditsText();
    ASSERT_TRUE(text.endsWith("\r\n"));
    QStringList lines = text.split("\r\n");
    // The text ends with a line break, so split gives an empty eleventh entry, which is dropped
    // before counting.
    lines.removeLast();
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "Quillet (Rus) 1.0");
    // filter matches part of a line, while contains compares whole lines. Together they show that
    // the only two lines with "http" are the addresses, each alone on its line.
    EXPECT_EQ(lines.filter("http").size(), 2);
    EXPECT_TRUE(lines.contains(kQtAddress));
    EXPECT_TRUE(lines.contains(kConverterAddress));
    EXPECT_TRUE(text.contains("Quillet team"));
    EXPECT_TRUE(text.contains("Qt"));
    // A CR or LF left after splitting at CR LF would mean that the line ends are mixed.
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains('\n') || line.contains('\r'));

    // The box shows exactly these lines.
    EXPECT_EQ(credits()->toPlainText().split('\n'), lines);
}

TEST_F(AboutDialogTest, LeftPressOnAnAddressOpensIt)
{
    dialog.show();
    QWidget *viewport = credits()->viewport();
    for (const QString &address : {kQtAddress, kConverterAddress}) {
        // Cleared for each address, so the list checked below holds only what this press opened.
        prompts.shown.clear();
        const QPoint on = pointOn(address);
        // Makes sure that the press will land on the link; otherwise a failure below could come
        // from a wrong point.
        ASSERT_EQ(credits()->anchorAt(on), address);
        // Press and release are sent apart, with a check after each, to show that the press alone
        // opens the address.
        QTest::mousePress(viewport, Qt::LeftButton, {}, on);
        EXPECT_EQ(prompts.texts("url"), QStringList{address});
        EXPECT_EQ(prompts.shown.back().parent, &dialog) << "owned by the About window";
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, on);
        EXPECT_EQ(prompts.texts("url"), QStringList{address}) << "the release opens nothing more";
    }
}

TEST_F(AboutDialogTest, MoveReleaseRightClickAndPlainTextOpenNothing)
{
    dialog.show();
    QWidget *viewport = credits()->viewport();
    const QPoint on = pointOn(kQtAddress);
    ASSERT_EQ(credits()->anchorAt(on), kQtAddress);

    // The release comes without a press before it, so neither moving over the link nor letting go
    // there may count as a click.
    QTest::mouseMove(viewport, on);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, on);
    QTest::mouseClick(viewport, Qt::RightButton, {}, on);
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, on);
    // Taken only after the events on the link, because pointOn may scroll the credits and leave
    // the earlier point on other text.
    const QPoint plain = pointOn("Quillet team");
    ASSERT_TRUE(credits()->anchorAt(plain).isEmpty());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, plain);
    // Looks at every prompt recorded, not just the web addresses, so a message box would fail the
    // test too.
    EXPECT_TRUE(prompts.shown.empty()) << prompts.log().join('\n').toStdString();
}

TEST_F(AboutDialogTest, CreditsCannotBeEditedAndStayTheSame)
{
    dialog.show();
    const QString before = credits()->toPlainText();
    // The click puts the caret inside the text first, where typing or deleting would show.
    QTest::mouseClick(credits()->viewport(), Qt::LeftButton, {}, pointOn("Quillet team"));
    QTest::keyClicks(credits(), "typed");
    QTest::keyClick(credits(), Qt::Key_Backspace);
    QTest::keyClick(credits(), Qt::Key_Delete);
    QTest::keyClick(credits(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(credits()->toPlainText(), before);

    // The same dialog object is closed and shown again, so credits added a second time on showing
    // would be noticed.
    QTest::mouseClick(closeButton(), Qt::LeftButton);
    dialog.show();
    EXPECT_EQ(credits()->toPlainText(), before);
}

TEST_F(AboutDialogTest, FirstShownCentredThenWhereItWasLeft)
{
    QPoint centre;
    // exec blocks until the dialog closes, so the steps are queued beforehand and run inside its
    // event loop. The centre is taken before the move, which would otherwise spoil it.
    QTimer::singleShot(0, &dialog, [&] {
        centre = dialog.frameGeometry().center();
        moveLikeTheUser(dialog, 40, 50);
        QTest::mouseClick(closeButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected); // ended by "Close"
    EXPECT_FALSE(dialog.isVisible());
    // Two pixels are allowed because halving odd and even sizes rounds differently.
    EXPECT_LE((centre - mainWindow.frameGeometry().center()).manhattanLength(), 2);

    QPoint reopenedAt;
    QTimer::singleShot(0, &dialog, [&] {
        // pos includes the window frame, as setFramePosition does, so the two can be compared
        // directly.
        reopenedAt = dialog.pos();
        dialog.close();
    });
    dialog.exec();
    EXPECT_EQ(reopenedAt, QPoint(40, 50));

    // Shown once more without having been moved: still not re-centred.
    mainWindow.move(300, 200);
    // With the main window at (300, 200), centring again would put the dialog near (448, 322), far
    // enough from (40, 50) to be told apart.
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(40, 50));
}

} // namespace
