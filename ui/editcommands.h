#pragma once

// The Edit menu's own group beside the window's commands: Undo and Redo
// over the document's history, and Find, Replace and Go to name in the find
// bar under the table. The window hands over its document, model, table and
// Edit menu; the group adds its items after a separator.

#include "document/documentobserver.h"
#include "document/opendocument.h"

#include <QObject>
#include <QPointer>

class QAction;
class QMainWindow;
class QMenu;

namespace quillet::ui {

class ContentModel;
class ContentTable;
class FindBar;
class UserPrompts;

class EditCommands : public QObject, private document::DocumentObserver
{
    Q_OBJECT
public:
    // The find bar shows its messages through prompts (which must outlive
    // the group); document must outlive it too.
    EditCommands(QMainWindow *window, document::OpenDocument &document, ContentModel *model, ContentTable *table,
                 QMenu *editMenu, UserPrompts &prompts);
    ~EditCommands() override;

    FindBar *findBar() const { return m_findBar; }

    // The new Edit items, named as the menu's others are.
    QAction *Undo1 = nullptr;
    QAction *Redo1 = nullptr;
    QAction *Find1 = nullptr;
    QAction *Replace1 = nullptr;
    QAction *GoToName1 = nullptr;

private:
    // Names and enables Undo and Redo after the steps they would take.
    void historyChanged() override;
    // Takes back or makes again one step, then shows the cell it changed.
    void undoOrRedo(bool undo);

    document::OpenDocument &m_document;
    QPointer<ContentModel> m_model;
    ContentTable *m_table;
    FindBar *m_findBar;
};

} // namespace quillet::ui
