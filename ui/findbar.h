#pragma once

// The find bar under the document table: find as you type with the matches
// marked in the cells and "N of M" counted, next and previous with
// wrap-around, Replace and Replace All, and Go to name. It is not modal:
// the table stays editable while it is open, and the search follows the
// document's changes.

#include "document/documentsearch.h"

#include <QToolBar>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QShortcut;
class QToolButton;
class QWidget;

namespace quillet::ui {

class ContentModel;
class ContentTable;

class FindBar : public QToolBar
{
    Q_OBJECT
public:
    enum class Mode { Find, Replace, GoToName };

    // Searches the document of model, shown in table; the F3 keys work
    // everywhere in window while the bar is open.
    FindBar(ContentModel *model, ContentTable *table, QWidget *window);

    // Shows the bar in mode, with the focus in its field.
    void open(Mode mode);
    // Hides the bar, takes the marks off the cells and gives the focus
    // back to the table.
    void closeBar();

    void findNext();
    void findPrevious();
    // Replaces the current match and goes to the next one.
    void replaceCurrent();
    void replaceAll();
    // Goes to the row named in the field, or says that it is not there.
    void goToName();

    // Returns the background of a cell: marked when it holds a match, more
    // strongly for the current match; nothing otherwise.
    QVariant cellBackground(int row, int column) const;

    // Returns what the bar says: "N of M", "No matches", a pattern error or
    // the outcome of the last command.
    QString statusText() const;
    // Returns the current match, if any.
    const std::optional<document::FoundMatch> &currentMatch() const { return m_current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    document::SearchOptions options() const;
    // Runs the search again: narrowing while only the pattern grew, over the
    // whole document otherwise; the current match is the first one at or
    // after the anchor.
    void search();
    void documentChanged();
    void cellsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void refreshIfStale();
    void showCurrent(bool moveTable);
    void setStatus(const QString &text, bool problem = false);
    void repaintCells();

    ContentModel *m_model;
    ContentTable *m_table;
    QWidget *m_findRow;
    QWidget *m_optionsRow;
    QWidget *m_replaceRow;
    QWidget *m_nameRow;
    QLineEdit *m_findText;
    QLineEdit *m_replaceText;
    QLineEdit *m_nameText;
    QComboBox *m_scope;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWords;
    QCheckBox *m_regularExpression;
    QCheckBox *m_exactLetters;
    QCheckBox *m_replaceNames;
    QLabel *m_status;     // beside the find field
    QLabel *m_nameStatus; // beside the name field
    QShortcut *m_nextKey;
    QShortcut *m_previousKey;

    document::DocumentSearch m_search;
    std::optional<document::FoundMatch> m_current;
    // Where find as you type looks from: the cell current when the bar
    // opened, then the last match gone to.
    int m_anchorRow = 0;
    int m_anchorColumn = 0;
    int m_anchorOffset = 0;
    bool m_stale = false;
    bool m_refreshQueued = false;
    bool m_canNarrow = false;
};

} // namespace quillet::ui
