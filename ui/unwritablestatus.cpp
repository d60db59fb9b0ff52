/*
 * Keeps a permanent status bar label in step with the count held by the row edits, reading it
 * afresh on each model signal or direct call to update.
 */
#include "ui/unwritablestatus.h"

#include "document/rowedits.h"
#include "document/unwritable.h"
#include "ui/contentmodel.h"

#include <QLabel>
#include <QStatusBar>

namespace quillet::ui {

// The status bar owns both this object and the label; edits is only referenced and must outlive
// them.
UnwritableStatus::UnwritableStatus(QStatusBar *statusBar, ContentModel *model, document::RowEdits &edits)
    : QObject(statusBar)
    , m_label(new QLabel(statusBar))
    , m_edits(edits)
{
    m_label->setObjectName(QStringLiteral("UnwritableCount"));
    m_label->setToolTip(QStringLiteral("Characters the font map cannot write, in the rows a Save writes; "
                                       "they are marked in red in the table"));
    statusBar->addPermanentWidget(m_label);
    m_label->hide();
    connect(model, &ContentModel::contentsChanged, this, &UnwritableStatus::update);
    connect(model, &QAbstractItemModel::modelReset, this, &UnwritableStatus::update);
    // The signals tell only of later changes, so rows already loaded are counted here.
    update();
}

void UnwritableStatus::update()
{
    const document::UnwritableCount &count = m_edits.unwritable();
    // At zero the label is hidden with its old text, which is rewritten before it is next painted.
    m_label->setVisible(count.characters > 0);
    if (count.characters > 0)
        m_label->setText(QString::fromStdString(document::UnwritableCountText(count))
                         + QStringLiteral(" will be saved as spaces"));
}

} // namespace quillet::ui
