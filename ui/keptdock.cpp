/*
 * Keeps a dock's area, size, floating state and visibility in the user settings. The constructor
 * reads them back and leaves the dock hidden until showAsLastTime or the user shows it. From then
 * on, toggling, moving, floating and resizing all end in storePlace, which writes nothing while
 * m_restoring is set or the window is hidden.
 */
#include "ui/keptdock.h"

#include "ui/usersettings.h"

#include <QAction>
#include <QMainWindow>

#include <algorithm>

namespace quillet::ui {

namespace {

bool isDockArea(int area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea
           || area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

bool isAcross(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea;
}

} // namespace

KeptDock::KeptDock(const QString &title, const QString &group, int defaultSize, QMainWindow *window)
    : QDockWidget(title, window)
    , m_window(window)
    , m_group(group)
    , m_defaultSize(defaultSize)
    , m_settings(OpenUserSettings())
{
    // Runs before the connects, so the signals raised by docking and floating here cannot store a
    // half-restored place.
    restorePlace();
    connect(toggleViewAction(), &QAction::toggled, this, &KeptDock::storePlace);
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        m_area = area;
        storePlace();
    });
    connect(this, &QDockWidget::topLevelChanged, this, &KeptDock::storePlace);
}

// Defined here because unique_ptr needs the complete QSettings to delete it; the header only
// declares it.
KeptDock::~KeptDock() = default;

QString KeptDock::key(const char *name) const
{
    return m_group + u'/' + QLatin1String(name);
}

void KeptDock::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (m_restoredSize > 0 && !isFloating()) {
        m_window->resizeDocks({this}, {m_restoredSize}, isAcross(m_area) ? Qt::Horizontal : Qt::Vertical);
        // Zero marks the size as applied; until then resizeEvent stores nothing, so interim layout
        // sizes cannot replace the kept one.
        m_restoredSize = 0;
    }
}

void KeptDock::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    if (isVisible() && m_restoredSize == 0)
        storePlace();
}

void KeptDock::restorePlace()
{
    m_restoring = true;
    QSettings *settings = m_settings.get();
    const int area = settings->value(key("Area"), int(Qt::BottomDockWidgetArea)).toInt();
    // A stored 3 (left and right combined) is no single area and becomes the bottom one.
    m_area = isDockArea(area) ? Qt::DockWidgetArea(area) : Qt::BottomDockWidgetArea;
    m_window->addDockWidget(m_area, this);
    // At least 40, so a stored 0 or unreadable text still leaves a positive size for showEvent to
    // apply.
    m_restoredSize = std::max(settings->value(key("Size"), m_defaultSize).toInt(), 40);
    if (settings->value(key("Floating"), false).toBool()) {
        setFloating(true);
        restoreGeometry(settings->value(key("Geometry")).toByteArray());
    }
    hide();
    m_restoring = false;
}

bool KeptDock::placeKept() const
{
    return m_settings->contains(key("Area"));
}

bool KeptDock::shownLastTime() const
{
    return m_settings->value(key("Visible"), false).toBool();
}

void KeptDock::showAsLastTime()
{
    m_restoring = true;
    setVisible(shownLastTime());
    m_restoring = false;
}

void KeptDock::storePlace()
{
    // A window that closes or goes away hides the dock too: that is no
    // choice of the user's.
    if (m_restoring || !m_window->isVisible())
        return;
    QSettings *settings = m_settings.get();
    settings->setValue(key("Visible"), toggleViewAction()->isChecked());
    settings->setValue(key("Area"), int(m_area));
    settings->setValue(key("Floating"), isFloating());
    // Floating leaves "Size" alone, so the docked size survives.
    if (isFloating())
        settings->setValue(key("Geometry"), saveGeometry());
    else if (isVisible())
        settings->setValue(key("Size"), isAcross(m_area) ? width() : height());
}

} // namespace quillet::ui
