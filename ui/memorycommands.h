#pragma once

// The window's translation memory and checks, in groups of their own: File
// > "Translation Memory..." and "Export TMX...", Edit > "Fill From Memory"
// and "Check Settings...", and the suggestions pane (suggestionspane.h).

#include "document/opendocument.h"

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QStatusBar;

namespace quillet::ui {

class ContentModel;
class ContentTable;
class MemoryService;
class SourceColumn;
class SuggestionsPane;
class UserPrompts;

class MemoryCommands : public QObject
{
    Q_OBJECT
public:
    // Adds the File items before fileBefore, the Edit items at the end of
    // editMenu and the pane's toggle to viewMenu; the memory's progress
    // goes to statusBar and its dialogs and reports through prompts.
    MemoryCommands(QMainWindow *window, document::OpenDocument &document, SourceColumn *source, ContentModel *model,
                   ContentTable *table, QMenu *fileMenu, QAction *fileBefore, QMenu *editMenu, QMenu *viewMenu,
                   QStatusBar *statusBar, UserPrompts &prompts);

    MemoryService *memory() const { return m_memory; }
    SuggestionsPane *suggestions() const { return m_suggestions; }

    QAction *TranslationMemory1 = nullptr;
    QAction *ExportTmx1 = nullptr;
    QAction *FillFromMemory1 = nullptr;
    QAction *CheckSettings1 = nullptr;

    void TranslationMemory1Click();
    void ExportTmx1Click();
    void FillFromMemory1Click();
    void CheckSettings1Click();

private:
    QMainWindow *m_window;
    document::OpenDocument &m_document;
    SourceColumn *m_source;
    ContentModel *m_model;
    UserPrompts &m_prompts;
    MemoryService *m_memory;
    SuggestionsPane *m_suggestions;
};

} // namespace quillet::ui
