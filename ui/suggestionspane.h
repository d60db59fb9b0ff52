#pragma once

// View > "Suggestions": a pane beside the table with up to three
// suggestions from the translation memory for the current row, best first:
// the match in percent, the memory's source text with what differs from
// the row's source underlined, and its translation. Edit > "Use Suggestion
// 1" ... "3" (Ctrl+1 ... Ctrl+3) put one in place of the row's text as one
// undo step, as typed text is stored. Whether the pane shows is kept in the
// user's settings.

#include "memory/suggestions.h"

#include <QDockWidget>

#include <vector>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;

namespace quillet::ui {

class ContentTable;
class MemoryService;
class SourceColumn;

class SuggestionsPane : public QDockWidget
{
    Q_OBJECT
public:
    // Adds the "Use Suggestion" items to editMenu and the pane's toggle to
    // viewMenu.
    SuggestionsPane(MemoryService *memory, SourceColumn *source, ContentTable *table, QMainWindow *window,
                    QMenu *editMenu, QMenu *viewMenu);

    // The suggestions shown, for the current row.
    const std::vector<memory::Suggestion> &suggestions() const { return m_shown; }
    // Puts suggestion index (from 0) in place of the current row's text;
    // a beep when there is no such suggestion.
    void useSuggestion(int index);
    // The items that use suggestion 1, 2 and 3.
    QAction *useAction(int index) const { return m_use[static_cast<size_t>(index)]; }

    // Returns text (Windows-1251) as rich text with the spans underlined.
    static QString markedText(const std::string &text, const std::vector<memory::TextSpan> &spans);

public slots:
    // Looks the current row up again.
    void refresh();

private:
    void refreshLater();

    MemoryService *m_memory;
    SourceColumn *m_source;
    ContentTable *m_table;
    std::vector<QLabel *> m_rows;
    QLabel *m_status;
    std::vector<memory::Suggestion> m_shown;
    int m_shownRow = -1;
    std::vector<QAction *> m_use;
    bool m_refreshQueued = false;
};

} // namespace quillet::ui
