#pragma once

// The menu bar's keyboard: Alt pressed and released alone gives it the
// keyboard (the first menu highlighted, the arrows and letters moving on),
// F10 opens its first menu, and Alt with a menu's mnemonic letter opens
// that menu, as desktops do. Where the desktop shows mnemonics, the letter
// is underlined; the captions' texts are the menus' own.

#include <QObject>

class QMenuBar;
class QShortcut;
class QWidget;

namespace quillet::ui {

class MenuKeys : public QObject
{
    Q_OBJECT
public:
    // Serves bar, the menu bar of window; both must outlive it.
    MenuKeys(QWidget *window, QMenuBar *bar);

private:
    void openFirstMenu();

    QMenuBar *m_bar;
};

} // namespace quillet::ui
