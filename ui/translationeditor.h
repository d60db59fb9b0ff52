#pragma once

// View > "Translation Editor": the translator's editing pane under the
// table (see translationpane.h), in a dock of its own that keeps its place
// and visibility in the user's window settings, as the preview's does.
// Nothing of it is built until it is first shown; F6 takes the keyboard
// between the table and the pane, showing the pane first when hidden.

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;

namespace quillet::ui {

class ContentTable;
class FindBar;
class KeptDock;
class SourceColumn;
class TokenPicker;
class TranslationPane;

class TranslationEditor : public QObject
{
    Q_OBJECT
public:
    // Adds its items to viewMenu (a group of its own) and builds the pane
    // at once only when the user left it shown last time. The pane follows
    // table, source and findBar and takes tokens from picker; all must
    // outlive it.
    TranslationEditor(QMainWindow *window, ContentTable *table, SourceColumn *source, TokenPicker *picker,
                      FindBar *findBar, QMenu *viewMenu);

    // The pane and its dock; nullptr until first shown.
    TranslationPane *pane() const { return m_pane; }
    KeptDock *dock() const { return m_dock; }

    QAction *TranslationEditor1 = nullptr; // View > Translation Editor, a check item
    QAction *SwitchToPane1 = nullptr;      // the keyboard between table and pane

private:
    void build();
    void showChosen(bool shown);
    void switchKeyboard();

    QMainWindow *m_window;
    ContentTable *m_table;
    SourceColumn *m_source;
    TokenPicker *m_picker;
    FindBar *m_findBar;
    KeptDock *m_dock = nullptr;
    TranslationPane *m_pane = nullptr;
};

} // namespace quillet::ui
