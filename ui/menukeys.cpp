#include "ui/menukeys.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>
#include <QTimer>

namespace quillet::ui {

namespace {

// The application's style, except that Alt alone reaches the menu bar,
// which the styles of some desktops leave out.
class AltReachesMenuStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

MenuKeys::MenuKeys(QMainWindow *window)
    : QObject(window)
    , m_window(window)
    , m_bar(window->menuBar())
{
    auto *style = new AltReachesMenuStyle;
    style->setParent(m_bar);
    m_bar->setStyle(style);
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    connect(f10, &QShortcut::activated, this, &MenuKeys::openFirstMenu);

    connect(qApp, &QApplication::focusChanged, this, &MenuKeys::focusChanged);
    // A command chosen from a menu has run by the time its menu is gone.
    connect(m_bar, &QMenuBar::triggered, this, &MenuKeys::giveBackLater);
    for (QAction *a : m_bar->actions())
        if (QMenu *menu = a->menu())
            connect(menu, &QMenu::aboutToHide, this, &MenuKeys::giveBackLater);
}

void MenuKeys::openFirstMenu()
{
    const QList<QAction *> menus = m_bar->actions();
    if (!menus.isEmpty())
        m_bar->setActiveAction(menus.first());
}

void MenuKeys::focusChanged(QWidget *old, QWidget *now)
{
    if (now == m_bar && old && old != m_bar)
        m_before = old;
}

void MenuKeys::giveBackLater()
{
    QTimer::singleShot(0, this, [this] {
        if (QApplication::focusWidget() != m_bar || m_bar->activeAction())
            return; // the bar still has the keyboard, or gave it back itself
        QWidget *target = m_before && m_before->isVisible() ? m_before.data() : m_window->centralWidget();
        if (target)
            target->setFocus(Qt::MenuBarFocusReason);
    });
}

} // namespace quillet::ui
