#pragma once

// Translating against the original: File > "Open Source Text..." reads a
// second FXT file, read-only, whose texts the table shows in a third column
// "Source" beside the rows of the same name; every row is marked with its
// state (untranslated, tokens missing or extra, a name only one file has, a
// name too long for the game), the status bar counts the progress, and the
// Edit menu steps to the next untranslated or problem row and appends the
// entries only the source has. The source last used with a document is
// remembered in "SOURCES.ini" beside "QUILLET.ini". Without a source the
// window keeps its two columns and an empty status bar; only names too long
// for the game are marked.

#include "document/opendocument.h"
#include "translation/translationstates.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class QWidget;

namespace quillet::ui {

class ContentModel;
class ContentTable;
class UserPrompts;

class SourceColumn : public QObject
{
    Q_OBJECT
public:
    // Adds the File items before fileBefore (a group of their own) and the
    // Edit items at the end of editMenu, and the progress to statusBar. Its
    // dialog and reports go through prompts (which must outlive it).
    SourceColumn(QMainWindow *window, document::OpenDocument &document, ContentModel *model, ContentTable *table,
                 QMenu *fileMenu, QAction *fileBefore, QMenu *editMenu, QStatusBar *statusBar,
                 UserPrompts &prompts);

    const translation::TranslationStates &states() const { return m_states; }

    // Returns what the status bar shows: "translated N of M · problems K"
    // while a source is open ("translated N of M · needs review K · reviewed
    // R · problems P" once a row has a mark), "needs review K · reviewed R"
    // for marked rows without a source, else an empty text; while a source is
    // open, followed by the count of each kind of check that finds rows
    // (" · spaces 2").
    QString statusText() const;

    // Uses settings for the checks beyond the tokens: every row's state
    // again.
    void setCheckSettings(const translation::CheckSettings &settings);

    // Opens the FXT file at path as the source. A failed read is reported
    // as Open reports it and changes nothing. markChanged: rows whose
    // remembered source text differs from the new one are marked needs
    // review (an undo step of its own). Returns whether it opened.
    bool openSource(const std::string &path, bool markChanged = true);
    // Closes the source: two columns again, and the document's remembered
    // source is forgotten.
    void closeSource();

    // Returns why row is marked, one finding a line; empty when it is not.
    QString rowReasons(int row) const;
    // The bytes of row's Source cell; nothing when it has none.
    std::optional<std::string_view> sourceText(int row) const;

    // Goes to the next (previous) row whose flags meet mask and says in the
    // status bar why it is marked; a beep when there is none. The keyboard
    // goes to the row's text in the table, unless it is in the widget given
    // to keepKeyboardIn, where it stays. Returns whether a row was found.
    bool stepTo(uint8_t mask, bool forward);
    // A step leaves the keyboard in widget (or its children) when it is
    // there (nullptr: in none).
    void keepKeyboardIn(QWidget *widget) { m_keyboardKeeper = widget; }
    // Returns what the status bar says of the row the last step reached,
    // empty once another row is current.
    QString stepReasonText() const;

    ~SourceColumn() override;
    // Stops following the document's states: the window calls it before
    // the document dies, which is before the window's children do.
    void leaveDocument();

    QAction *OpenSourceText1 = nullptr;
    QAction *CloseSourceText1 = nullptr;
    QAction *NextUntranslated1 = nullptr;
    QAction *PreviousUntranslated1 = nullptr;
    QAction *NextProblem1 = nullptr;
    QAction *PreviousProblem1 = nullptr;
    QAction *AddMissingEntries1 = nullptr;

signals:
    // A source was opened or closed: every row's state may differ.
    void sourceChanged();
    // The rows' marks changed (a command, an undo, another document).
    void rowMarksChanged();
    // The checks' settings changed: every row's checks may differ.
    void checksChanged();

protected:
    // Lets the steps' keys past the cell editor, which on some desktops
    // takes Ctrl+U for deleting its line.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Hears the document's changes of the rows' states.
    class StateFollower;

    void OpenSourceText1Click();
    void AddMissingEntries1Click();

    // Keeping the states in step with the model's changes.
    void cellsChanged(int firstRow, int lastRow);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void documentReplaced();
    void rowStatesChanged(const document::StateChanges &changes);
    // Rows first ... last were typed: those now translated remember the
    // source text they were translated from.
    void rememberSources(int first, int last);
    // Opens the source remembered for a document just opened.
    void reopenRememberedSource();

    QVariant mark(int row, int column, int role) const;
    void showProgress();
    // Says why the row the last step reached is marked, while it is the
    // current row.
    void showStepReason();
    void showColumns();
    void remember(const std::string &sourcePath);

    QMainWindow *m_window;
    document::OpenDocument &m_document;
    ContentModel *m_model;
    ContentTable *m_table;
    UserPrompts &m_prompts;
    QLabel *m_progress;
    QLabel *m_stepReason; // why the row a step reached is marked
    int m_stepRow = -1;   // that row, -1 when none
    QPointer<QWidget> m_keyboardKeeper;
    translation::TranslationStates m_states;
    std::string m_seenDocument; // the document whose remembered source was looked up
    bool m_reopenQueued = false;
    std::unique_ptr<StateFollower> m_stateFollower;
};

} // namespace quillet::ui
