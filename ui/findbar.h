#pragma once

// The find bar under the document table: find as you type with the matches
// marked in the cells and "N of M" counted, next and previous with
// wrap-around, Replace and Replace All, and Go to name. It is not modal:
// the table stays editable while it is open, and the search follows the
// document's changes.
//
// Its Filter toggle shows only the rows with a match (a RowFilterProxy on
// the table, taken off when the toggle is off or the bar closes). The rows
// are worked out when the search is run by the user (typing, an option, the
// toggle, a new document); edits keep the shown rows as they are. Further
// row predicates join the filter through addRowTest: a row is shown when it
// holds a match (or the find field is empty) and passes every test; their
// own toggles join the options through addOption.

#include "search/documentsearch.h"

#include <QColor>
#include <QToolBar>

#include <functional>
#include <optional>
#include <vector>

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
class RowFilterProxy;
class UserPrompts;

class FindBar : public QToolBar
{
    Q_OBJECT
public:
    enum class Mode { Find, Replace, GoToName };

    // Searches the document of model, shown in table; the F3 keys work
    // everywhere in window while the bar is open. Refusals and counts are
    // shown through prompts, which must outlive the bar.
    FindBar(ContentModel *model, ContentTable *table, QWidget *window, UserPrompts &prompts);

    // Shows the bar in mode, with the focus in its field.
    void open(Mode mode);
    void setVisible(bool visible) override;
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

    // A test of a document row that the filter also asks for.
    using RowTest = std::function<bool(int row)>;
    // Adds test to the filter; it takes part from the next time the filter
    // is applied (see applyFilter).
    void addRowTest(RowTest test);
    // Puts option on a line under the search options, shown while one of
    // its options is; the bar takes it over.
    void addOption(QWidget *option);
    // Puts a narrow option on the find field's line, right after the field
    // (which gives it the room), for when the line of added options is full.
    void addFieldOption(QWidget *option);
    // Turns the filter on or off (as its toggle does).
    void setFilterOn(bool on);
    bool filterOn() const;
    // Works out the shown rows again from the current search and the row
    // tests, when the filter is on and the bar open; takes the filter off
    // the table otherwise.
    void applyFilter();

    // Returns what the bar says: "N of M", "No matches", a pattern error or
    // the outcome of the last command.
    QString statusText() const;

    // Gives the scope the source texts of a translation, texts (nullptr:
    // none): while it is given the scope offers "Source" and "All" (names,
    // texts and source) besides the others, and the search runs again.
    void setSourceTexts(search::DocumentSearch::SourceTexts texts);

    // The colour of the current match's mark.
    static QColor currentMatchColour();

signals:
    // The Filter toggle was turned on or off, by the user or setFilterOn.
    void filterToggled(bool on);
    // The current match is now in column's cell of row (the name, the text
    // or the source), length characters from start; row -1 when there is
    // none.
    void matchShown(int row, int column, int start, int length);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    text::SearchOptions options() const;
    // Runs the search again: narrowing while only the pattern grew, over the
    // whole document otherwise; the current match is the first one at or
    // after the anchor.
    void search();
    void documentChanged();
    // Rows removed at first and rows inserted there.
    void rowsMoved(int first, int removed, int inserted);
    void queueRefresh();
    void cellsChanged(int firstRow, int lastRow);
    void refreshIfStale();
    void showCurrent(bool moveTable);
    void setStatus(const QString &text, bool problem = false);
    // Shows every row again and lets the filter go.
    void takeFilterOff();
    void repaintCells();
    // Shows the line of added options while one of them is shown.
    void showAddedOptions();
    // Makes Tab go through the bar's controls in the order they show.
    void orderTabs();

    ContentModel *m_model;
    ContentTable *m_table;
    UserPrompts &m_prompts;
    QWidget *m_findRow;
    QWidget *m_optionsRow;
    QWidget *m_addedOptions; // the options addOption added, on a line of their own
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
    QCheckBox *m_filterRows;
    QLabel *m_status;     // beside the find field
    QLabel *m_nameStatus; // beside the name field
    // The controls in the order they show, Tab's order; the added options
    // go in at m_addedAt.
    std::vector<QWidget *> m_tabOrder;
    size_t m_addedAt = 0;
    QShortcut *m_nextKey;
    QShortcut *m_previousKey;

    RowFilterProxy *m_filter = nullptr; // only while the filter is on the table
    std::vector<RowTest> m_rowTests;
    bool m_filterPending = false; // a new document: apply once searched

    search::DocumentSearch m_search;
    std::optional<search::FoundMatch> m_current;
    // Where find as you type looks from: the cell current when the bar
    // opened, then the last match gone to.
    int m_anchorRow = 0;
    int m_anchorColumn = 0;
    int m_anchorOffset = 0;
    bool m_stale = false;    // the search is to run again over the whole document
    bool m_rowsMoved = false; // rows added or removed: the current match is found again
    bool m_refreshQueued = false;
    bool m_canNarrow = false;
};

} // namespace quillet::ui
