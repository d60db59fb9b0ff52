#include "ui/editcommands.h"

#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/findbar.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>

namespace quillet::ui {

EditCommands::EditCommands(QMainWindow *window, ContentModel *model, ContentTable *table, QMenu *editMenu,
                           UserPrompts &prompts)
    : QObject(window)
    , m_model(model)
    , m_table(table)
    , m_history(std::make_unique<document::DocumentHistory>(*model))
{
    model->setHistory(m_history.get());
    m_findBar = new FindBar(model, table, window, prompts);
    window->addToolBar(Qt::BottomToolBarArea, m_findBar);

    QUndoStack &stack = m_history->stack();
    Undo1 = stack.createUndoAction(window, QStringLiteral("Undo"));
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Undo1->setShortcut(QKeySequence::Undo);
    Redo1 = stack.createRedoAction(window, QStringLiteral("Redo"));
    Redo1->setObjectName(QStringLiteral("Redo1"));
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Connected after the stack's own handlers: the step is done by then.
    connect(Undo1, &QAction::triggered, this, &EditCommands::showTouchedCell);
    connect(Redo1, &QAction::triggered, this, &EditCommands::showTouchedCell);

    auto item = [window](const char *name, const QString &caption, const QKeySequence &key) {
        auto *action = new QAction(caption, window);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };
    Find1 = item("Find1", QStringLiteral("Find\u2026"), QKeySequence(Qt::CTRL | Qt::Key_F));
    Replace1 = item("Replace1", QStringLiteral("Replace\u2026"), QKeySequence(Qt::CTRL | Qt::Key_H));
    GoToName1 = item("GoToName1", QStringLiteral("Go to Name\u2026"), QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(Find1, &QAction::triggered, this, [this] { m_findBar->open(FindBar::Mode::Find); });
    connect(Replace1, &QAction::triggered, this, [this] { m_findBar->open(FindBar::Mode::Replace); });
    connect(GoToName1, &QAction::triggered, this, [this] { m_findBar->open(FindBar::Mode::GoToName); });

    editMenu->addSeparator()->setObjectName(QStringLiteral("N5"));
    editMenu->addAction(Undo1);
    editMenu->addAction(Redo1);
    editMenu->addSeparator()->setObjectName(QStringLiteral("N6"));
    editMenu->addAction(Find1);
    editMenu->addAction(Replace1);
    editMenu->addAction(GoToName1);
}

EditCommands::~EditCommands()
{
    // The window may have let its model go first.
    if (m_model) {
        m_model->setHistory(nullptr);
        m_model->setCellBackground({});
    }
}

void EditCommands::startFresh()
{
    m_history->clear();
}

void EditCommands::showTouchedCell()
{
    const int row = m_history->touchedRow();
    if (row < 0 || !m_model)
        return;
    const int cellRow = std::min(row, m_model->rowCount() - 1);
    const int column = m_history->touchedColumn();
    // Leaving an empty row would remove it, a change of its own: then the
    // cell is only scrolled to.
    if (m_model->isEmptyDocumentRow(m_table->currentRow()) && cellRow != m_table->currentRow())
        m_table->scrollToCell(cellRow, column);
    else
        m_table->goToCell(cellRow, column);
}

} // namespace quillet::ui
