#include "ui/tokenmarkhints.h"

#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/hintmanager.h"
#include "ui/tokenmarkdelegate.h"

#include <QEvent>
#include <QMouseEvent>

namespace quillet::ui {

TokenMarkHints::TokenMarkHints(ContentTable *table, HintManager *hints, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_viewport(table->viewport())
    , m_hints(hints)
    , m_delegate(new TokenMarkDelegate(table))
{
    m_delegate->setEditorWatcher(this);
    table->setItemDelegateForColumn(ContentModel::TextColumn, m_delegate);
    table->setItemDelegateForColumn(ContentModel::SourceColumn, m_delegate);
    table->viewport()->setMouseTracking(true);
    table->viewport()->installEventFilter(this);
}

bool TokenMarkHints::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseMove) {
            // A token's hint, or else what the cell's row says of itself
            // (its state against a source text), or else the whole text of a
            // source cut at the cell's edge.
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            QString hint = m_delegate->hintAt(at);
            if (hint.isEmpty())
                hint = m_table->indexAt(at).data(Qt::ToolTipRole).toString();
            if (hint.isEmpty() && m_table->indexAt(at).column() == ContentModel::SourceColumn)
                hint = m_delegate->cutTextAt(at);
            showHint(hint);
        }
        else if (event->type() == QEvent::Leave)
            showHint(QString());
    } else if (event->type() == QEvent::Enter) {
        // The pointer went onto a cell editor, which shows the raw text.
        showHint(QString());
    }
    return false;
}

void TokenMarkHints::showHint(const QString &hint)
{
    if (m_table->toolTip() == hint)
        return;
    // The table's hint is read when the hint is shown; a fresh one follows
    // after the usual delay, as for the token list's items.
    m_table->setToolTip(hint);
    m_hints->cancelHint();
}

} // namespace quillet::ui
