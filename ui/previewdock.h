#pragma once

// The dock that holds the preview pane: View > "Preview" (F9) shows and
// hides it. It follows the table's current row and every change of the
// document, and keeps its place, size and visibility in the user's
// settings between runs. Hidden unless the user showed it.

#include "ui/keptdock.h"

#include <optional>
#include <string>

class QMainWindow;

namespace quillet::ui {

class ContentTable;

class PreviewPane;

class PreviewDock : public KeptDock
{
    Q_OBJECT
public:
    // Docks itself into window, where the user left it last time (under the
    // table at first), and previews the current row of table.
    PreviewDock(ContentTable *table, QMainWindow *window);
    ~PreviewDock() override;

    PreviewPane *pane() const { return m_pane; }

    // Shows the current row's text as its cell shows it, when that changed;
    // does nothing while hidden.
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    ContentTable *m_table;
    PreviewPane *m_pane;
    std::optional<std::string> m_shown; // the bytes the pane shows
};

} // namespace quillet::ui
