#pragma once

// The translator's marks on the current row, in the Edit menu: "Needs
// Review" (Ctrl+Shift+R) and "Reviewed" (Ctrl+R) toggle the marks, "Note..."
// writes the row's note in a dialog. Each is a step of the document's
// history, so Undo takes it back and Modified follows as for a typed text.

#include "document/opendocument.h"

#include <QObject>

#include <span>

class QAction;
class QMainWindow;
class QMenu;

namespace quillet::ui {

class ContentModel;
class ContentTable;
class SourceColumn;
class UserPrompts;

class ReviewCommands : public QObject
{
    Q_OBJECT
public:
    // Adds the items at the end of editMenu (a group of their own); the
    // rows' states are source's, the note dialog goes through prompts.
    ReviewCommands(QMainWindow *window, document::OpenDocument &document, ContentModel *model, ContentTable *table,
                   SourceColumn *source, QMenu *editMenu, UserPrompts &prompts);

    QAction *NeedsReview1 = nullptr;
    QAction *Reviewed1 = nullptr;
    QAction *EditNote1 = nullptr;

protected:
    // Lets the items' keys past the cell editor.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void NeedsReview1Click();
    void Reviewed1Click();
    void EditNote1Click();
    // Returns the document row the commands act on, or -1 (beep) when the
    // current row has no name.
    int namedCurrentRow() const;

    QMainWindow *m_window;
    document::OpenDocument &m_document;
    ContentModel *m_model;
    ContentTable *m_table;
    SourceColumn *m_source;
    UserPrompts &m_prompts;
};

} // namespace quillet::ui
