/*
 * Keeps the Undo and Redo actions in step with the document's history and opens the find bar in
 * the mode asked for. The group registers itself as an observer of the document, and each
 * historyChanged call then renames and enables both actions. Triggering either one steps the
 * history and moves the table to the cell that step touched. The destructor takes the registration
 * back, so the document must still be there when the group goes.
 */
#include "ui/editcommands.h"

#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/findbar.h"
#include "ui/windowaction.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>

namespace quillet::ui {

EditCommands::EditCommands(QMainWindow *window, document::OpenDocument &document, ContentModel *model,
                           ContentTable *table, QMenu *editMenu, UserPrompts &prompts)
    : QObject(window)
    , m_document(document)
    , m_model(model)
    , m_table(table)
{
    m_findBar = new FindBar(model, table, window, prompts);
    window->addToolBar(Qt::BottomToolBarArea, m_findBar);

    Undo1 = new QAction(window);
    Undo1->setObjectName(QStringLiteral("Undo1"));
    Undo1->setShortcut(QKeySequence::Undo);
    Redo1 = new QAction(window);
    Redo1->setObjectName(QStringLiteral("Redo1"));
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(Undo1, &QAction::triggered, this, [this] { undoOrRedo(true); });
    connect(Redo1, &QAction::triggered, this, [this] { undoOrRedo(false); });
    // Called by hand once, so that both actions have their text and state before they enter the
    // menu; later calls come through the observer list.
    historyChanged();
    m_document.observers().add(*this);

    auto item = [window](const char *name, const QString &caption, const QKeySequence &key) {
        return NewWindowAction(window, name, caption, key);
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
    m_document.observers().remove(*this);
    // The window may have let its model go first.
    if (m_model)
        m_model->setCellBackground({});
}

void EditCommands::historyChanged()
{
    const document::DocumentHistory &history = m_document.history();
    // A step with no text leaves the bare verb; one called "Typing" gives "Undo Typing".
    auto name = [](QAction *action, const QString &verb, const std::string &step, bool enabled) {
        action->setText(step.empty() ? verb : verb + u' ' + QString::fromStdString(step));
        action->setEnabled(enabled);
    };
    name(Undo1, QStringLiteral("Undo"), history.undoText(), history.canUndo());
    name(Redo1, QStringLiteral("Redo"), history.redoText(), history.canRedo());
}

void EditCommands::undoOrRedo(bool undo)
{
    document::DocumentHistory &history = m_document.history();
    if (undo)
        history.undo();
    else
        history.redo();
    // A negative row means there is no cell to show. m_model is a QPointer, so it reads as null
    // once the model is destroyed.
    const int row = history.touchedRow();
    if (row < 0 || !m_model)
        return;
    // The step may have taken rows off the end: with touched row 9 and 8 rows left, min(9, 7)
    // shows row 7.
    const int cellRow = std::min(row, m_model->rowCount() - 1);
    const int column = history.touchedColumn();
    // Leaving an empty row would remove it, a change of its own: then the
    // cell is only scrolled to.
    if (m_model->isEmptyDocumentRow(m_table->currentRow()) && cellRow != m_table->currentRow())
        m_table->scrollToCell(cellRow, column);
    else
        m_table->goToCell(cellRow, column);
}

} // namespace quillet::ui
