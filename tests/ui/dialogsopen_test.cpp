// The two dialogs open modally from the main window's menu and toolbar, and
// coming back from them runs no start-up step again.

#include "tests/support/mainwindowfixture.h"
#include "ui/aboutu.h"
#include "ui/alfabet.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <functional>

using namespace quillet::ui;

namespace {

class UiDialogs : public MainWindowFixture
{
protected:
    void startWithDialogs()
    {
        // start() comes first because both constructors take window.get().
        start();
        fonts = new TFonts(prompts, window.get());
        about = new TAboutF(prompts, window.get());
        window->setDialogs(fonts, about);
    }

    // Runs open, which must show dialog modally: closes it from inside once
    // it is the modal window, and returns whether it ever was (within 5 s).
    bool opensModally(QDialog *dialog, const std::function<void()> &open)
    {
        bool modal = false;
        // The check runs from a timer because a modal dialog's own event loop keeps open() from
        // returning; it must be started before open() is called, or nothing would close the
        // dialog.
        QTimer watch;
        int ticks = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() == dialog) {
                modal = true;
                dialog->close();
            }
            if (modal || ++ticks > 500)
                watch.stop();
        });
        watch.start(10);
        open();
        // If open() returns without blocking, this keeps events running until the timer has caught
        // the dialog or given up; 6 s outlasts its limit of 500 ticks of 10 ms.
        const bool watched = QTest::qWaitFor([&] { return !watch.isActive(); }, 6000);
        return watched && modal && !dialog->isVisible();
    }

    // Clicks action in the open menu, as a user does.
    static void clickInMenu(QMenu *menu, QAction *action)
    {
        // popup() returns at once where exec() would block, so the click can follow once the menu
        // is exposed. A failed wait leaves only this helper; opensModally then returns false after
        // its timeout.
        menu->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    }

    TFonts *fonts = nullptr;
    TAboutF *about = nullptr;
};

} // namespace

TEST_F(UiDialogs, FontTableOpensFromTheEditMenu)
{
    startWithDialogs();
    QMenu *edit = control<QMenu>("Edit1");
    QAction *changeFont = control<QAction>("ChengeFont1");
    EXPECT_TRUE(opensModally(fonts, [&] { clickInMenu(edit, changeFont); }));
}

TEST_F(UiDialogs, AboutOpensFromTheToolbarAndTheMenuBar)
{
    startWithDialogs();
    QWidget *button = control<QToolBar>("sToolBar1")->widgetForAction(control<QAction>("ToolButton12"));
    EXPECT_TRUE(opensModally(about, [&] { QTest::mouseClick(button, Qt::LeftButton); }));
    QMenuBar *bar = window->menuBar();
    // About1 sits on the bar itself, so its rectangle there is clicked with no menu opened first.
    const QPoint item = bar->actionGeometry(control<QAction>("About1")).center();
    EXPECT_TRUE(opensModally(about, [&] { QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, item); }));
}

TEST_F(UiDialogs, ComingBackRunsNoStartUpStepAgain)
{
    startWithDialogs();
    openFile("texts.fxt", "KEY1 Hello\r\n");
    // The unsaved edit makes "Hello" into "Hello!", so a reload or a cleared document would show
    // in the checks below.
    append(0, 1, "!");
    ASSERT_EQ(doc().Modified(), 1);
    const QString caption = window->windowTitle();
    for (QDialog *dialog : {static_cast<QDialog *>(fonts), static_cast<QDialog *>(about)}) {
        ASSERT_TRUE(opensModally(dialog, [&] { dialog == fonts ? window->ChengeFont1Click() : window->ToolButton12Click(); }));
        // Activates the window again and delivers pending events, so whatever it does on
        // activation happens before the checks.
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_EQ(doc().Modified(), 1);
        EXPECT_EQ(rows().rowCount(), 1);
        EXPECT_EQ(rows().row(0).text, "Hello!");
    }
}
