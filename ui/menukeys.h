#pragma once

// The menu bar's keyboard: Alt pressed and released alone gives it the
// keyboard (the first menu highlighted, the arrows and letters moving on),
// F10 opens its first menu, and Alt with a menu's mnemonic letter opens
// that menu, as desktops do. Where the desktop shows mnemonics, the letter
// is underlined; the captions' texts are the menus' own.
//
// When the menu bar lets the keyboard go, the focus goes back to where it
// was, or to the window's central widget when that is gone (a command that
// replaced the rows closed the cell editor that had it): it never stays on
// the bar, where typed letters would open menus.

#include <QObject>
#include <QPointer>

class QMainWindow;
class QMenuBar;
class QWidget;

namespace quillet::ui {

class MenuKeys : public QObject
{
    Q_OBJECT
public:
    // Serves the menu bar of window, which must outlive it.
    explicit MenuKeys(QMainWindow *window);

private:
    void openFirstMenu();
    void focusChanged(QWidget *old, QWidget *now);
    // Gives the focus back once the bar has let the keyboard go.
    void giveBackLater();

    QMainWindow *m_window;
    QMenuBar *m_bar;
    QPointer<QWidget> m_before; // where the focus was when the bar took it
};

} // namespace quillet::ui
