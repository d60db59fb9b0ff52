#pragma once

// The translator's editing pane: the current row of the table with its
// source text above and its translation below, written with the keyboard.
//
// From the top: the row's name; the source part (the source text, read
// only, wrapped, its tokens marked, selectable and copyable; hidden while no
// source text is open); the translation editor, with room beside it for
// side lists; under it the row's problems in words, as its tooltip in the
// table says them, and the lengths of source and translation. Every change
// in the editor is a change of the row at once, through the same row edits
// as the table's cell editor: one undo step per visit. Names are edited in
// the table only.
//
// Other parts join the pane where they belong: addSourcePart (under the
// source text, shown with it), addSideList (beside the editor, one under
// the other) and addUnderEditor (between the editor and the problems).

#include <QColor>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QKeyEvent;
class QLabel;
class QVBoxLayout;

namespace quillet::ui {

class ContentModel;
class ContentTable;
class PaneCompletion;
class SourceColumn;
class TokenPicker;
class TokenTextEdit;

class TranslationPane : public QWidget
{
    Q_OBJECT
public:
    // Follows table's current row, its states and source through source,
    // and offers picker's tokens at the caret; all must outlive the pane.
    TranslationPane(ContentTable *table, SourceColumn *source, TokenPicker *picker, QWidget *parent = nullptr);
    ~TranslationPane() override;

    // The keys of the pane's commands, and the one that takes the keyboard
    // between the table and the pane.
    static QKeySequence nextToDoKey() { return QKeySequence(Qt::ALT | Qt::Key_Down); }
    static QKeySequence previousToDoKey() { return QKeySequence(Qt::ALT | Qt::Key_Up); }
    static QKeySequence copySourceKey() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C); }
    static QKeySequence switchKey() { return QKeySequence(Qt::Key_F6); }
    // Returns the pane's keys, one a line, as its tooltip lists them.
    static QString keysText();

    TokenTextEdit *editor() const { return m_editor; }
    TokenTextEdit *sourceView() const { return m_sourceView; }
    // Returns the model row shown, -1 for none.
    int row() const { return m_row; }
    // Returns the row's problems as shown, one a line; empty when none.
    QString problemsText() const;
    // Returns the lengths as shown ("Source 64 · Translation 58").
    QString lengthsText() const;

    void addSourcePart(QWidget *part);
    void addSideList(QWidget *list);
    void addUnderEditor(QWidget *part);

    // Shows the table's current row as the document holds it; nothing
    // while the pane is hidden (it catches up when shown).
    void refresh();
    // Marks a match of the find bar: start and length in characters of
    // column's cell (the text or the source) of row; row -1 for none.
    void markMatch(int row, int column, int start, int length, const QColor &colour);
    // Gives the keyboard to the editor.
    void focusEditor();

    // The pane's own commands (their keys work while the keyboard is in
    // the pane).
    QAction *NextToDo1 = nullptr;     // the next row untranslated or with a problem
    QAction *PreviousToDo1 = nullptr; // the previous one
    QAction *CopySource1 = nullptr;   // the source text into the translation

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showTranslation(bool newRow);
    void showSource();
    void showFindings();
    void textEdited();
    bool editorKey(QKeyEvent *key);
    bool overridesShortcut(QKeyEvent *key) const;
    void goToNextRow();
    void copySourceText();

    ContentTable *m_table;
    ContentModel *m_model;
    SourceColumn *m_source;
    TokenPicker *m_picker;
    QLabel *m_name;
    QWidget *m_sourcePart;
    QVBoxLayout *m_sourceParts;
    TokenTextEdit *m_sourceView;
    TokenTextEdit *m_editor;
    QWidget *m_side;
    QVBoxLayout *m_sideLists;
    QVBoxLayout *m_underEditor;
    QLabel *m_problems;
    QLabel *m_lengths;
    std::unique_ptr<PaneCompletion> m_completion;

    int m_row = -2;           // the row shown; -2 before the first refresh
    QString m_shownText;      // what the editor holds, as last stored or loaded
    int m_lastCaret = 0;      // the caret after the last accepted change
    bool m_loading = false;   // the editor is given the row's text
    bool m_storing = false;   // the editor's text is being stored
    bool m_typedTilde = false;
};

} // namespace quillet::ui
