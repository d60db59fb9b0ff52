#include "ui/previewdock.h"

#include "encoding/cp1251.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/previewpane.h"
#include "ui/usersettings.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMainWindow>

namespace quillet::ui {

namespace {

const char *const kVisibleKey = "Preview/Visible";
const char *const kAreaKey = "Preview/Area";
const char *const kSizeKey = "Preview/Size";
const char *const kFloatingKey = "Preview/Floating";
const char *const kGeometryKey = "Preview/Geometry";

constexpr int kDefaultSize = 110; // pixels across the dock, under the table

bool isDockArea(int area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea
           || area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

} // namespace

PreviewDock::PreviewDock(ContentTable *table, QMainWindow *window)
    : QDockWidget(QStringLiteral("Preview"), window)
    , m_table(table)
    , m_window(window)
    , m_pane(new PreviewPane(this))
    , m_settings(OpenUserSettings())
{
    setObjectName(QStringLiteral("PreviewDock"));
    setWidget(m_pane);
    toggleViewAction()->setObjectName(QStringLiteral("Preview1"));
    toggleViewAction()->setShortcut(QKeySequence(Qt::Key_F9));

    restorePlace();

    // An edit changes the contents; a change of how cells are shown (the
    // look-alike letters) only their data.
    connect(table->contentModel(), &ContentModel::contentsChanged, this, &PreviewDock::refresh);
    connect(table->contentModel(), &QAbstractItemModel::dataChanged, this, &PreviewDock::refresh);
    // The table tells of every move of its current cell, whatever it shows.
    connect(table, &ContentTable::cellClicked, this, &PreviewDock::refresh);
    connect(toggleViewAction(), &QAction::toggled, this, &PreviewDock::storePlace);
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        m_area = area;
        storePlace();
    });
    connect(this, &QDockWidget::topLevelChanged, this, &PreviewDock::storePlace);
}

PreviewDock::~PreviewDock() = default;

void PreviewDock::refresh()
{
    if (!isVisible())
        return;
    const int row = m_table->currentRow();
    ContentModel *model = m_table->contentModel();
    std::string bytes;
    if (model->isDocumentRow(row)) {
        const QString shown = model->index(row, ContentModel::TextColumn).data(Qt::DisplayRole).toString();
        bytes = encoding::ToCp1251(shown).value_or(model->cellBytes(row, ContentModel::TextColumn));
    }
    if (m_shown == bytes)
        return; // a second signal of the same keystroke
    m_pane->showText(bytes);
    m_shown = std::move(bytes);
}

void PreviewDock::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (m_restoredSize > 0 && !isFloating()) {
        const bool across = m_area == Qt::LeftDockWidgetArea || m_area == Qt::RightDockWidgetArea;
        m_window->resizeDocks({this}, {m_restoredSize}, across ? Qt::Horizontal : Qt::Vertical);
        m_restoredSize = 0;
    }
    refresh();
}

void PreviewDock::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    if (isVisible() && m_restoredSize == 0)
        storePlace();
}

void PreviewDock::restorePlace()
{
    m_restoring = true;
    QSettings *settings = m_settings.get();
    const int area = settings->value(kAreaKey, int(Qt::BottomDockWidgetArea)).toInt();
    m_area = isDockArea(area) ? Qt::DockWidgetArea(area) : Qt::BottomDockWidgetArea;
    m_window->addDockWidget(m_area, this);
    m_restoredSize = std::max(settings->value(kSizeKey, kDefaultSize).toInt(), 40);
    if (settings->value(kFloatingKey, false).toBool()) {
        setFloating(true);
        restoreGeometry(settings->value(kGeometryKey).toByteArray());
    }
    setVisible(settings->value(kVisibleKey, false).toBool());
    m_restoring = false;
}

void PreviewDock::storePlace()
{
    // A window that closes or goes away hides the dock too: that is no
    // choice of the user's.
    if (m_restoring || !m_window->isVisible())
        return;
    QSettings *settings = m_settings.get();
    settings->setValue(kVisibleKey, toggleViewAction()->isChecked());
    settings->setValue(kAreaKey, int(m_area));
    settings->setValue(kFloatingKey, isFloating());
    if (isFloating()) {
        settings->setValue(kGeometryKey, saveGeometry());
    } else if (isVisible()) {
        const bool across = m_area == Qt::LeftDockWidgetArea || m_area == Qt::RightDockWidgetArea;
        settings->setValue(kSizeKey, across ? width() : height());
    }
}

} // namespace quillet::ui
