/*
 * Runs a live search over the document's table and shows the result as coloured cells, a counter
 * and, with the filter on, a reduced set of rows. search builds a matcher from the field and
 * options, runs m_search and picks the current match from the anchor, the place where looking
 * starts. The model's signals then keep the result in step: a single changed row is searched again
 * at once, moved rows shift the stored matches, and larger changes mark the search stale and queue
 * one refresh. Replacements are written through the model, so they come back by the same signals.
 * Painting asks cellBackground, which reads m_search and m_current.
 */
#include "ui/findbar.h"

#include "encoding/cp1251.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/cp1251validator.h"
#include "ui/rowfilterproxy.h"
#include "ui/typingkeys.h"
#include "ui/userprompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace quillet::ui {

using namespace quillet::document;

namespace {

const QColor kMatchColour(255, 240, 150);
const QColor kCurrentColour(255, 170, 70);

QToolButton *barButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // With TabFocus a click does not take the focus from the field being typed in, while Tab still
    // reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLineEdit *barField(QWidget *parent, const char *name, const QString &placeholder)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(placeholder);
    // Only what the document can hold can be found in it.
    field->setValidator(new Cp1251Validator(field, false));
    return field;
}

QCheckBox *barOption(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    box->setFocusPolicy(Qt::TabFocus);
    return box;
}

// Lays the widgets out in one line. The one at index stretchAt takes the spare width; with -1 a
// closing stretch takes it, and addOption counts on that stretch being the last item.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets, int stretchAt = -1)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    int i = 0;
    for (QWidget *w : widgets) {
        layout->addWidget(w, i == stretchAt ? 1 : 0);
        ++i;
    }
    if (stretchAt < 0)
        layout->addStretch(1);
    return box;
}

} // namespace

// The widgets are filled before the signals are connected, so that setting them up starts no
// search.
FindBar::FindBar(ContentModel *model, ContentTable *table, QWidget *window, UserPrompts &prompts)
    : QToolBar(window)
    , m_model(model)
    , m_table(table)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("FindBar"));
    setMovable(false);
    setFloatable(false);
    // Keeps the bar out of the main window's menu of toolbars, where it could be shown without
    // going through open.
    toggleViewAction()->setVisible(false);

    auto *body = new QWidget(this);
    m_findText = barField(body, "findText", QStringLiteral("Find"));
    m_replaceText = barField(body, "replaceText", QStringLiteral("Replace with"));
    m_nameText = barField(body, "nameText", QStringLiteral("Name"));
    m_status = new QLabel(body);
    m_status->setObjectName(QStringLiteral("findStatus"));
    // Room for six digits on each side, so the close button does not shift as the counter grows.
    m_status->setMinimumWidth(m_status->fontMetrics().horizontalAdvance(QStringLiteral("000000 of 000000")));
    m_nameStatus = new QLabel(body);
    m_nameStatus->setObjectName(QStringLiteral("nameStatus"));

    QToolButton *previous = barButton(body, "findPrevious", QStringLiteral("\u25B2"),
                                      QStringLiteral("Previous match (Shift+F3)"));
    QToolButton *next = barButton(body, "findNext", QStringLiteral("\u25BC"), QStringLiteral("Next match (F3)"));
    QToolButton *close = barButton(body, "findClose", QStringLiteral("\u2715"), QStringLiteral("Close (Esc)"));
    QToolButton *replace = barButton(body, "replaceOne", QStringLiteral("Replace"),
                                     QStringLiteral("Replace this match and go to the next"));
    QToolButton *all = barButton(body, "replaceAll", QStringLiteral("All"), QStringLiteral("Replace every match"));
    QToolButton *go = barButton(body, "goToName", QStringLiteral("Go"), QStringLiteral("Go to the row"));

    m_scope = new QComboBox(body);
    m_scope->setObjectName(QStringLiteral("findScope"));
    // The order must match the scopes array in options; setSourceTexts adds two more items behind
    // these, at 3 and 4.
    m_scope->addItems({QStringLiteral("Both"), QStringLiteral("Names"), QStringLiteral("Texts")});
    m_scope->setToolTip(QStringLiteral("Search names, texts or both; with a source text open, "
                                       "also the source, or all three"));
    m_scope->setFocusPolicy(Qt::TabFocus);
    m_matchCase = barOption(body, "matchCase", QStringLiteral("Case"), QStringLiteral("Match case"));
    m_wholeWords = barOption(body, "wholeWords", QStringLiteral("Words"), QStringLiteral("Whole words only"));
    m_regularExpression = barOption(body, "regularExpression", QStringLiteral("Regex"),
                                    QStringLiteral("Regular expression"));
    m_exactLetters = barOption(body, "exactLetters", QStringLiteral("Exact"),
                               QStringLiteral("Match letters exactly: Cyrillic and Latin look-alikes "
                                              "that the font writes alike are told apart"));
    m_replaceNames = barOption(body, "replaceNames", QStringLiteral("In names"),
                               QStringLiteral("Replace in names too"));
    m_filterRows = barOption(body, "filterRows", QStringLiteral("Filter"),
                             QStringLiteral("Show only the rows with a match"));

    m_findRow = row(body, {m_findText, previous, next, m_status, close}, 0);
    // Options that other parts add take a line of their own under the find
    // field, a few Tabs away from it, so the bar never needs more width than
    // its own options do.
    m_addedOptions = row(body, {});
    m_addedOptions->hide();
    m_optionsRow = new QWidget(body);
    auto *options = new QVBoxLayout(m_optionsRow);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(2);
    options->addWidget(row(m_optionsRow, {m_scope, m_matchCase, m_wholeWords, m_regularExpression, m_exactLetters,
                                          m_filterRows}));
    m_replaceRow = row(body, {m_replaceText, replace, all, m_replaceNames}, 0);
    m_nameRow = row(body, {new QLabel(QStringLiteral("Go to name:"), body), m_nameText, go, m_nameStatus}, 1);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_findRow);
    layout->addWidget(m_addedOptions);
    for (QWidget *w : {m_optionsRow, m_replaceRow, m_nameRow})
        layout->addWidget(w);
    addWidget(body);
    m_tabOrder = {m_findText, previous, next, close};
    // The place in the tab order where addOption puts its next widget: 4 here, straight after the
    // close button.
    m_addedAt = m_tabOrder.size();
    m_tabOrder.insert(m_tabOrder.end(), {m_scope, m_matchCase, m_wholeWords, m_regularExpression, m_exactLetters,
                                         m_filterRows, m_replaceText, replace, all, m_replaceNames, m_nameText, go});
    orderTabs();

    // The event filter gives the fields their handling of Enter, Escape, undo and redo.
    for (QLineEdit *field : {m_findText, m_replaceText, m_nameText})
        field->installEventFilter(this);
    connect(m_findText, &QLineEdit::textChanged, this, [this] { search(); });
    for (QCheckBox *box : {m_matchCase, m_wholeWords, m_regularExpression, m_exactLetters})
        connect(box, &QCheckBox::toggled, this, [this] {
            // A changed option can bring matches into cells that had none, so the next search must
            // be a full run instead of a narrowing one.
            m_canNarrow = false;
            search();
        });
    connect(m_scope, &QComboBox::currentIndexChanged, this, [this] {
        m_canNarrow = false;
        search();
    });
    // Exact letters are compared as the cells show them.
    connect(m_model, &ContentModel::lookAlikesChanged, this, [this] {
        if (!m_exactLetters->isChecked())
            return;
        m_canNarrow = false;
        search();
    });
    connect(m_filterRows, &QCheckBox::toggled, this, &FindBar::applyFilter);
    // Slots run in the order they were connected, so the filter is already on or off when
    // filterToggled reaches its listeners.
    connect(m_filterRows, &QCheckBox::toggled, this, &FindBar::filterToggled);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(close, &QToolButton::clicked, this, &FindBar::closeBar);
    connect(replace, &QToolButton::clicked, this, &FindBar::replaceCurrent);
    connect(all, &QToolButton::clicked, this, &FindBar::replaceAll);
    connect(go, &QToolButton::clicked, this, &FindBar::goToName);
    connect(m_model, &ContentModel::cellsEdited, this, &FindBar::cellsChanged);
    // Both ends are included: first 5 and last 7 give 7 - 5 + 1 = 3 rows inserted at 5, none
    // removed.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsMoved(first, 0, last - first + 1); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { rowsMoved(first, last - first + 1, 0); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &FindBar::documentChanged);
    // The filter's list of rows belongs to the table before the reset; refreshIfStale reads the
    // flag after its search and has the list made anew.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_filterPending = true; });

    // The shortcuts belong to the window, so F3 also works while the table has the focus. They
    // start disabled; open enables them for the search modes and closeBar disables them.
    m_nextKey = new QShortcut(QKeySequence(Qt::Key_F3), window, this, &FindBar::findNext);
    m_previousKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), window, this, &FindBar::findPrevious);
    m_nextKey->setEnabled(false);
    m_previousKey->setEnabled(false);

    // The function captures this bar, so it must not stay in the model after the bar is gone; the
    // EditCommands destructor replaces it with an empty one.
    m_model->setCellBackground([this](int r, int c) { return cellBackground(r, c); });
    hide();
}

// show and hide both pass through here. The find field's button stands for all three, so the loop
// runs only the first time.
void FindBar::setVisible(bool visible)
{
    // The fields' clear buttons are made when the bar first shows: the
    // style looks their image up in the desktop's icon themes, which would
    // cost a start-up that never opens the bar a fifth of its time.
    if (visible && !m_findText->isClearButtonEnabled())
        for (QLineEdit *field : {m_findText, m_replaceText, m_nameText})
            field->setClearButtonEnabled(true);
    QToolBar::setVisible(visible);
}

// Switches the rows to one mode, then shows the bar. Going between Find and Replace on an open bar
// keeps the result unless it is stale.
void FindBar::open(Mode mode)
{
    const bool names = mode == Mode::GoToName;
    // The search was cleared for Go to name; back in find it runs again.
    const bool wasNames = isVisible() && m_nameRow->isVisible() && !names;
    m_findRow->setVisible(!names);
    m_optionsRow->setVisible(!names);
    m_replaceRow->setVisible(mode == Mode::Replace);
    m_nameRow->setVisible(names);
    showAddedOptions();
    // Read before show, as it tells an opening from a change of mode.
    const bool wasOpen = isVisible();
    show();
    m_nextKey->setEnabled(!names);
    m_previousKey->setEnabled(!names);
    // On opening, looking starts at the table's current cell, or at row 0, column 0 when there is
    // none. A change of mode keeps the anchor that the last match left.
    if (!wasOpen) {
        m_anchorRow = std::max(0, m_table->currentRow());
        m_anchorColumn = m_table->currentIndex().isValid() ? m_table->currentIndex().column() : 0;
        m_anchorOffset = 0;
    }
    QLineEdit *field = names ? m_nameText : m_findText;
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
    // Go to name marks no cells, so the result is dropped and the repaint takes its colours away.
    if (names) {
        setStatus({});
        m_search.clear();
        m_current.reset();
        repaintCells();
    } else if (!wasOpen || m_stale || wasNames) {
        // The stored result is empty, out of date or from an earlier opening, so it cannot be
        // narrowed.
        m_canNarrow = false;
        search();
    }
    if (names)
        applyFilter(); // going to a name looks over the whole table
}

// Hiding comes first, so that handlers which test isVisible do nothing from here on. The repaint
// must follow the clearing, so that the cells lose their colours and listeners are told that no
// match is left.
void FindBar::closeBar()
{
    hide();
    m_nextKey->setEnabled(false);
    m_previousKey->setEnabled(false);
    m_search.clear();
    m_current.reset();
    m_canNarrow = false;
    takeFilterOff();
    repaintCells();
    m_table->setFocus(Qt::OtherFocusReason);
}

text::SearchOptions FindBar::options() const
{
    text::SearchOptions o;
    // In the order of the scope's items.
    constexpr text::SearchScope scopes[] = {text::SearchScope::Both, text::SearchScope::Names, text::SearchScope::Texts,
                                            text::SearchScope::Source, text::SearchScope::All};
    // The box holds three items, or five while source texts are set. With no item selected the
    // index is -1, which the clamp turns into 0, Both.
    o.scope = scopes[std::clamp(m_scope->currentIndex(), 0, static_cast<int>(std::size(scopes)) - 1)];
    o.shownWithLookAlikes = m_model->cyrillicLookAlikes();
    o.matchCase = m_matchCase->isChecked();
    o.wholeWords = m_wholeWords->isChecked();
    o.regularExpression = m_regularExpression->isChecked();
    o.exactLetters = m_exactLetters->isChecked();
    return o;
}

// Searches again from the field and options and moves the table to the match found from the
// anchor. Connected signals may call it at unsuitable times, so it returns at once while the bar
// is hidden or in Go to name; open calls it when the search comes back.
void FindBar::search()
{
    if (!isVisible() || m_nameRow->isVisible())
        return;
    // This run covers whatever a queued refresh was waiting for, so that refresh finds both flags
    // down and does nothing.
    m_stale = false;
    m_rowsMoved = false;
    const text::TextMatcher matcher(m_findText->text(), options());
    // A regular expression is often invalid while it is being typed, as "(" is. The old result is
    // cleared, so that no marks of the earlier pattern stay beside the message.
    if (!matcher.isValid()) {
        m_search.clear();
        m_current.reset();
        m_canNarrow = false;
        setStatus(QStringLiteral("Bad pattern: ") + matcher.errorString(), true);
        repaintCells();
        return;
    }
    if (m_canNarrow)
        m_search.runNarrowing(m_model->table(), matcher);
    else
        m_search.run(m_model->table(), matcher);
    // A completed run is a base from which the next pattern may narrow; changed options, rows or
    // documents lower the flag again.
    m_canNarrow = true;
    // showCurrent moves the anchor to each match it goes to. A pattern typed letter by letter is
    // thus looked for from the match already shown, not from the top of the table.
    m_current = m_search.firstFrom(m_anchorRow, m_anchorColumn, m_anchorOffset);
    // The filter is applied before the table moves, so that showCurrent goes to the cell among the
    // rows that will be on show.
    applyFilter();
    showCurrent(true);
}

// A row must pass every added test to be shown by the filter. Adding a test does not filter again
// by itself; the tests are next read in applyFilter.
void FindBar::addRowTest(RowTest test)
{
    m_rowTests.push_back(std::move(test));
}

void FindBar::addOption(QWidget *option)
{
    auto *layout = static_cast<QHBoxLayout *>(m_addedOptions->layout());
    option->setParent(m_addedOptions);
    layout->insertWidget(layout->count() - 1, option); // before the closing stretch
    option->installEventFilter(this);
    // The index grows with each option, so they are reached in the order added: with no field
    // options the first goes to 4 and the second to 5, both before the scope box.
    m_tabOrder.insert(m_tabOrder.begin() + static_cast<std::ptrdiff_t>(m_addedAt++), option);
    orderTabs();
    showAddedOptions();
}

// Puts the option directly behind the find field in both layout and tab order, so a later one
// stands before an earlier one.
void FindBar::addFieldOption(QWidget *option)
{
    auto *layout = static_cast<QHBoxLayout *>(m_findRow->layout());
    option->setParent(m_findRow);
    layout->insertWidget(layout->indexOf(m_findText) + 1, option);
    m_tabOrder.insert(std::find(m_tabOrder.begin(), m_tabOrder.end(), m_findText) + 1, option);
    // The insertion pushes the close button and what follows back by one, so the place for added
    // options moves too, from 4 to 5 the first time.
    ++m_addedAt;
    orderTabs();
}

// setTabOrder links one pair of widgets, so after an insertion the whole chain is laid again, pair
// by pair.
void FindBar::orderTabs()
{
    for (size_t i = 1; i < m_tabOrder.size(); ++i)
        setTabOrder(m_tabOrder[i - 1], m_tabOrder[i]);
}

void FindBar::showAddedOptions()
{
    // They are options of the search, which Go to name shows none of.
    const QList<QWidget *> options = m_addedOptions->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // isHidden gives a widget's own setting. isVisible would also be false while the bar is
    // hidden, and open calls this before it shows the bar.
    m_addedOptions->setVisible(!m_optionsRow->isHidden()
                               && std::any_of(options.begin(), options.end(), [](QWidget *w) { return !w->isHidden(); }));
}

// Goes through the check box, so a change sets off the same slots as a click, and setting the
// state it already has does nothing.
void FindBar::setFilterOn(bool on)
{
    m_filterRows->setChecked(on);
}

bool FindBar::filterOn() const
{
    return m_filterRows->isChecked();
}

// Works out the rows to show and puts the proxy on the table, or takes it off when the box is
// unchecked, the bar hidden or Go to name open.
void FindBar::applyFilter()
{
    m_filterPending = false;
    if (!m_filterRows->isChecked() || !isVisible() || m_nameRow->isVisible()) {
        takeFilterOff();
        return;
    }
    std::vector<int> rows;
    // An empty field limits nothing: with 3 rows the list starts as 0, 1, 2 and only the row tests
    // shorten it.
    if (m_findText->text().isEmpty()) {
        rows.resize(static_cast<size_t>(m_model->rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
    } else {
        rows = m_search.matchingRows();
    }
    if (!m_rowTests.empty())
        std::erase_if(rows, [this](int row) {
            return !std::all_of(m_rowTests.begin(), m_rowTests.end(), [row](const RowTest &test) { return test(row); });
        });
    // The proxy is made on first use and given new rows on later runs, until takeFilterOff deletes
    // it.
    if (!m_filter)
        m_filter = new RowFilterProxy(m_model, this);
    m_filter->setShownRows(std::move(rows));
    m_table->setRowFilter(m_filter);
}

void FindBar::takeFilterOff()
{
    if (!m_filter)
        return;
    // The table must let go of the proxy before it is deleted.
    m_table->setRowFilter(nullptr);
    // Its rows would follow every row added or removed, shown or not.
    delete m_filter;
    m_filter = nullptr;
}

void FindBar::documentChanged()
{
    // The search refers to rows that moved or changed; it runs again once
    // the change is over, from the current match.
    m_canNarrow = false;
    if (!isVisible() || m_findText->text().isEmpty())
        return;
    m_stale = true;
    queueRefresh();
}

void FindBar::rowsMoved(int first, int removed, int inserted)
{
    m_canNarrow = false;
    // With a full search already due, adjusting the old result would be wasted work.
    if (!isVisible() || m_findText->text().isEmpty() || m_stale)
        return;
    // Only the rows added are searched; the others keep their matches and
    // move with them. Once the change is over the current match is found
    // again from where it was, as a new search from there would.
    if (removed > 0)
        m_search.rowsRemoved(first, removed);
    if (inserted > 0)
        m_search.rowsInserted(first, inserted);
    // Until the queued refresh runs, m_current may hold a row number from before the move.
    m_rowsMoved = true;
    queueRefresh();
}

// A zero timer fires when control is back in the event loop, so several changes made in one go
// share one refresh. The flag is lowered before the refresh, so that a change during it can queue
// another.
void FindBar::queueRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refreshIfStale();
    });
}

void FindBar::cellsChanged(int firstRow, int lastRow)
{
    if (!isVisible() || m_findText->text().isEmpty() || m_stale)
        return;
    // A span of rows is left to the queued full search.
    if (firstRow != lastRow) {
        documentChanged();
        return;
    }
    // One row changed (a keystroke, a Replace): only it is searched again.
    m_search.updateRow(firstRow);
    if (m_rowsMoved)
        return; // the current match is found again once the change is over
    // Looked up again from its own start, since the edit may have changed its length or number, or
    // removed it.
    if (m_current)
        m_current = m_search.firstFrom(m_current->row, m_current->column, m_current->span.start);
    showCurrent(false);
}

// Called by the timer, and directly by the find and replace methods, which need a valid match
// before control returns to the event loop. With nothing pending it returns at once.
void FindBar::refreshIfStale()
{
    if ((!m_stale && !m_rowsMoved) || !isVisible())
        return;
    // Looking resumes at the current match; without one the earlier anchor stays.
    if (m_current) {
        m_anchorRow = m_current->row;
        m_anchorColumn = m_current->column;
        m_anchorOffset = m_current->span.start;
    }
    // When rows only moved, m_search has been adjusted already, and just the current match has to
    // be found again.
    if (m_stale) {
        const text::TextMatcher matcher(m_findText->text(), options());
        m_search.run(m_model->table(), matcher);
    }
    m_stale = false;
    m_rowsMoved = false;
    m_canNarrow = true;
    m_current = m_search.firstFrom(m_anchorRow, m_anchorColumn, m_anchorOffset);
    if (m_filterPending)
        applyFilter(); // a new document: the filter had shown all of it
    // The user is editing: the marks follow, the table's cell stays.
    showCurrent(false);
}

void FindBar::findNext()
{
    if (!isVisible())
        return;
    refreshIfStale();
    // Without a current match there is nothing to step from, so looking starts at the anchor.
    m_current = m_current ? m_search.next(*m_current)
                          : m_search.firstFrom(m_anchorRow, m_anchorColumn, m_anchorOffset);
    showCurrent(true);
}

void FindBar::findPrevious()
{
    if (!isVisible())
        return;
    refreshIfStale();
    m_current = m_current ? m_search.previous(*m_current)
                          : m_search.firstFrom(m_anchorRow, m_anchorColumn, m_anchorOffset);
    if (m_current && !m_search.total())
        m_current.reset();
    showCurrent(true);
}

QColor FindBar::currentMatchColour()
{
    return kCurrentColour;
}

// Updates the counter and the colours. With moveTable it also goes to the match and makes it the
// new anchor; callers that follow an edit pass false, so that the user's cell is not left.
void FindBar::showCurrent(bool moveTable)
{
    if (m_findText->text().isEmpty())
        setStatus({});
    else if (!m_current)
        setStatus(QStringLiteral("No matches"), true);
    else
        setStatus(QStringLiteral("%1 of %2").arg(m_current->ordinal).arg(m_search.total()));
    if (m_current && moveTable) {
        m_anchorRow = m_current->row;
        m_anchorColumn = m_current->column;
        m_anchorOffset = m_current->span.start;
        // The copy stays usable if moving the table sets off a model change that replaces or
        // resets m_current.
        const search::FoundMatch match = *m_current;
        m_table->goToCell(match.row, match.column);
        m_table->scrollToCell(match.row, match.column);
        // Only an open editor can select the matched characters themselves; otherwise the cell's
        // colour alone shows the match.
        if (QLineEdit *editor = m_table->cellEditor())
            editor->setSelection(match.span.start, match.span.length);
    }
    repaintCells();
}

void FindBar::replaceCurrent()
{
    // The row and span are about to be written to, so pending changes must be taken in first.
    refreshIfStale();
    // With no current match, the first press only looks for one and replaces nothing.
    if (!m_current) {
        findNext();
        return;
    }
    // A copy, because the model's signals during the replacement change m_current.
    const search::FoundMatch match = *m_current;
    if ((match.column == search::kNameColumn && !m_replaceNames->isChecked()) || match.column == search::kSourceColumn) {
        findNext(); // names are replaced only when asked, the source never
        return;
    }
    // The search counts the changed row again as the model tells of it.
    search::ReplaceOutcome outcome;
    // The function given does the writing while the model runs it and hands back the changes;
    // outcome keeps the refusals to be read afterwards.
    m_model->replaceCells(
        [&](document::DocumentTable &table) {
            outcome = search::ReplaceMatch(table, m_search.matcher(), match, m_replaceText->text());
            return std::move(outcome.changes);
        },
        QStringLiteral("Replace"));
    // A refused name is reported and the search does not move on.
    if (outcome.refusedNames) {
        m_prompts.platformError(window(), QString::fromStdString(outcome.firstRefusal));
        return;
    }
    const int replacedLength = [&] {
        auto bytes = m_search.matcher().replacementFor(m_model->cellBytes(match.row, match.column), match.span,
                                                        m_replaceText->text());
        return bytes ? static_cast<int>(bytes->size()) : 0;
    }();
    // Look on after the text just put in.
    refreshIfStale();
    m_current = m_search.firstFrom(match.row, match.column, match.span.start + replacedLength);
    showCurrent(true);
}

void FindBar::replaceAll()
{
    const text::TextMatcher matcher(m_findText->text(), options());
    if (!matcher.isActive())
        return;
    // While the search is current for this pattern, only the changed rows
    // need counting again afterwards.
    const bool current = !m_stale && m_search.matcher().isActive() && m_search.matcher().pattern() == matcher.pattern()
                      && m_search.matcher().options() == matcher.options();
    search::ReplaceOutcome outcome;
    std::vector<int> changedRows;
    m_model->replaceCells(
        [&](document::DocumentTable &table) {
            outcome = search::ReplaceAll(table, matcher, m_replaceText->text(), m_replaceNames->isChecked());
            // The row numbers are copied out before the changes are moved to the model, since they
            // must not be read from outcome after that.
            changedRows.resize(outcome.changes.size());
            for (size_t i = 0; i < changedRows.size(); ++i)
                changedRows[i] = outcome.changes.row(i);
            return std::move(outcome.changes);
        },
        QStringLiteral("Replace All"));
    const int replaced = outcome.replaced;
    const int refused = outcome.refusedNames;
    const std::string &refusal = outcome.firstRefusal;
    // Signals sent during the replacement may have raised these flags. The update or full run
    // below covers those changes, so a queued refresh has nothing left to do.
    m_stale = false;
    m_rowsMoved = false;
    if (current)
        m_search.updateRows(std::move(changedRows));
    else
        m_search.run(m_model->table(), matcher);
    m_current = m_search.firstFrom(m_anchorRow, m_anchorColumn, m_anchorOffset);
    showCurrent(false);
    // Must come after showCurrent, which writes the match counter to the same label.
    setStatus(replaced == 1 ? QStringLiteral("1 replaced") : QStringLiteral("%1 replaced").arg(replaced));
    // One message covers the refused names, giving their number and the first reason.
    if (refused > 0) {
        const QString count = refused == 1 ? QStringLiteral("1 name was left as it was: ")
                                           : QStringLiteral("%1 names were left as they were: ").arg(refused);
        m_prompts.message(window(), count + QString::fromStdString(refusal));
    }
}

void FindBar::goToName()
{
    const QString name = m_nameText->text();
    // Names are looked up by their Windows-1251 bytes. The field's validator refuses characters
    // that have none; a failed conversion would fall back to an empty name.
    const int row = search::FindNameRow(m_model->table(), encoding::ToCp1251(name).value_or(std::string()));
    if (row < 0) {
        setStatus(QStringLiteral("No name \"%1\"").arg(name), true);
        return;
    }
    // Reached only when the row exists; after a failed lookup the bar stays open with its message.
    // Closing also gives the table the focus before it moves.
    closeBar();
    // The row's text, which is what one goes there to change; typing in the
    // name would rename the entry.
    m_table->goToCell(row, ContentModel::TextColumn);
    m_table->scrollToCell(row, ContentModel::TextColumn, QAbstractItemView::PositionAtCenter);
}

// Offers the Source and All scopes while texts is set and withdraws them otherwise. Three items
// are fixed, so a count above 3 means that the two are already there.
void FindBar::setSourceTexts(search::DocumentSearch::SourceTexts texts)
{
    const bool offered = m_scope->count() > 3;
    if (texts && !offered) {
        m_scope->addItems({QStringLiteral("Source"), QStringLiteral("All")});
    } else if (!texts && offered) {
        const QSignalBlocker quiet(m_scope); // searched once below
        // A scope about to be withdrawn falls back to Both.
        if (m_scope->currentIndex() >= 3)
            m_scope->setCurrentIndex(0);
        // Removed from the back: taking 3 first would move All to 3, and index 4 would then name
        // nothing.
        m_scope->removeItem(4);
        m_scope->removeItem(3);
    }
    m_search.setSourceTexts(std::move(texts));
    // The last result may rest on the earlier source texts, so it cannot be narrowed.
    m_canNarrow = false;
    if (isVisible() && !m_nameRow->isVisible())
        search();
}

// The current match's colour goes before that of the other matches, and an empty QVariant means no
// mark. The answer is worked out when asked for, so a change of m_current or m_search shows only
// after a repaint.
QVariant FindBar::cellBackground(int row, int column) const
{
    if (m_current && m_current->row == row && m_current->column == column)
        return kCurrentColour;
    if (m_search.countIn(row, column) > 0)
        return kMatchColour;
    return {};
}

QString FindBar::statusText() const
{
    return m_nameRow->isVisible() ? m_nameStatus->text() : m_status->text();
}

// Writes to the label of the mode on show, so open switches the rows and shows the bar before it
// clears the status. The empty style sheet takes off the red of an earlier problem.
void FindBar::setStatus(const QString &text, bool problem)
{
    QLabel *label = m_nameRow->isVisible() ? m_nameStatus : m_status;
    label->setText(text);
    label->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

// Also tells listeners which match is current; row -1 stands for none.
void FindBar::repaintCells()
{
    m_table->viewport()->update();
    if (m_current)
        emit matchShown(m_current->row, m_current->column, m_current->span.start, m_current->span.length);
    else
        emit matchShown(-1, 0, 0, 0);
}

// Sees the events of the three fields and of widgets added through addOption. Returning true ends
// an event here; the rest go on to the base class.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        && watched->parent() == m_addedOptions)
        showAddedOptions(); // the line of added options shows while one of them does
    // Undo and redo go to the field while it has typing of its own to take
    // back, and to the document's history after that.
    if (event->type() == QEvent::ShortcutOverride) {
        // An added option need not be a line edit, so the cast may give null.
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (field && LeavesUndoToDocument(field, static_cast<QKeyEvent *>(event))) {
            // An ignored ShortcutOverride lets Qt go on to the matching shortcut instead of giving
            // the key to the field.
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (qobject_cast<QLineEdit *>(watched) && PassWithoutCharacter(watched, key))
            return true; // not typed into the field
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter acts by the widget it is pressed in: the name field goes to the row, the
        // replacement field replaces, and the others step to the next match, or with Shift to the
        // previous one.
        if (enter) {
            if (watched == m_nameText)
                goToName();
            else if (watched == m_replaceText)
                replaceCurrent();
            else if (key->modifiers() & Qt::ShiftModifier)
                findPrevious();
            else
                findNext();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeBar();
            return true;
        }
    }
    return QToolBar::eventFilter(watched, event);
}

// Catches Escape from widgets without the event filter, such as the bar's buttons and check boxes,
// which pass unused keys up to their parents.
void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeBar();
        return;
    }
    QToolBar::keyPressEvent(event);
}

} // namespace quillet::ui
