#include "ui/menukeys.h"

#include <QAction>
#include <QKeySequence>
#include <QMenuBar>
#include <QProxyStyle>
#include <QShortcut>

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

MenuKeys::MenuKeys(QWidget *window, QMenuBar *bar)
    : QObject(bar)
    , m_bar(bar)
{
    auto *style = new AltReachesMenuStyle;
    style->setParent(bar);
    bar->setStyle(style);
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setObjectName(QStringLiteral("menuKey"));
    connect(f10, &QShortcut::activated, this, &MenuKeys::openFirstMenu);
}

void MenuKeys::openFirstMenu()
{
    const QList<QAction *> menus = m_bar->actions();
    if (!menus.isEmpty())
        m_bar->setActiveAction(menus.first());
}

} // namespace quillet::ui
