#pragma once

// The Edit menu's own group beside the window's commands: Undo and Redo
// over the document's history, and Find, Replace and Go to name in the find
// bar under the table. The window hands over its model, table and Edit
// menu; the group adds its items after a separator and keeps the history.

#include "document/documenthistory.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QMainWindow;
class QMenu;

namespace quillet::ui {

class ContentModel;
class ContentTable;
class FindBar;
class UserPrompts;

class EditCommands : public QObject
{
    Q_OBJECT
public:
    // The find bar shows its messages through prompts (which must outlive
    // the group).
    EditCommands(QMainWindow *window, ContentModel *model, ContentTable *table, QMenu *editMenu,
                 UserPrompts &prompts);
    ~EditCommands() override;

    document::DocumentHistory &history() { return *m_history; }
    FindBar *findBar() const { return m_findBar; }

    // Forgets the history: a new document starts with nothing to undo.
    void startFresh();

    // The new Edit items, named as the menu's others are.
    QAction *Undo1 = nullptr;
    QAction *Redo1 = nullptr;
    QAction *Find1 = nullptr;
    QAction *Replace1 = nullptr;
    QAction *GoToName1 = nullptr;

private:
    // Shows the cell the last undo or redo changed.
    void showTouchedCell();

    QPointer<ContentModel> m_model;
    ContentTable *m_table;
    std::unique_ptr<document::DocumentHistory> m_history;
    FindBar *m_findBar;
};

} // namespace quillet::ui
