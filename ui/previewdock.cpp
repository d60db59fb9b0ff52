#include "ui/previewdock.h"

#include "encoding/cp1251.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/previewpane.h"

#include <QAction>
#include <QMainWindow>

namespace quillet::ui {

namespace {

constexpr int kDefaultSize = 110; // pixels across the dock, under the table

} // namespace

PreviewDock::PreviewDock(ContentTable *table, QMainWindow *window)
    : KeptDock(QStringLiteral("Preview"), QStringLiteral("Preview"), kDefaultSize, window)
    , m_table(table)
    , m_pane(new PreviewPane(this))
{
    setObjectName(QStringLiteral("PreviewDock"));
    setWidget(m_pane);
    toggleViewAction()->setObjectName(QStringLiteral("Preview1"));
    toggleViewAction()->setShortcut(QKeySequence(Qt::Key_F9));

    // An edit changes the contents; a change of how cells are shown (the
    // look-alike letters) only their data.
    connect(table->contentModel(), &ContentModel::contentsChanged, this, &PreviewDock::refresh);
    connect(table->contentModel(), &QAbstractItemModel::dataChanged, this, &PreviewDock::refresh);
    // The table tells of every move of its current cell, whatever it shows.
    connect(table, &ContentTable::cellClicked, this, &PreviewDock::refresh);
    showAsLastTime();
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
    KeptDock::showEvent(event);
    refresh();
}

} // namespace quillet::ui
