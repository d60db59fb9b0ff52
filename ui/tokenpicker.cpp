/*
 * Shows a list of token codes over a window and hands the chosen code to a TokenTarget. It works
 * in two modes, told apart by m_completing: open lists every code and gives the list the keyboard,
 * while complete lists the codes that begin with the typed text and leaves the keyboard in the
 * editor, whose keys come in through completionKey. Both modes go through showTokens, which
 * remembers the target, fills m_shown and places the list; chooseToken then passes the code on and
 * moves the focus. m_shown maps a row of the list to its index in TokenCodes and TokenHints, so it
 * must change together with the model.
 */
#include "ui/tokenpicker.h"

#include "text/tokens.h"
#include "ui/contentmodel.h"
#include "ui/contenttable.h"
#include "ui/designfont.h"
#include "ui/hintmanager.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QStringListModel>

#include <algorithm>

namespace quillet::ui {

namespace {

constexpr int kListWidth = 233;
constexpr int kListHeight = 81;
// Also set as the item height in the list's style sheet. showTokens computes the height of a short
// list from it, so the two must agree.
constexpr int kItemHeight = 13;

// The table's rule: the list opens at the caret of the current cell, and a
// token goes to the end of the current row's text.
class TableTarget : public TokenTarget
{
public:
    // focusAfter must not be null: the picker calls setFocus on it directly once the list is done.
    TableTarget(ContentTable *table, QWidget *focusAfter) : m_table(table), m_focusAfter(focusAfter) {}

    // The result is in the coordinates of the table's parent, because the table's own position is
    // added, so the list must be a child of that same widget.
    QPoint listPosition(QSize listSize) const override
    {
        // The caret's rectangle is padded on both sides; its middle is the caret.
        QLineEdit *editor = m_table->cellEditor();
        // Without an open cell editor there is no caret, and the list opens at the cell's left
        // edge.
        const int caretX = editor ? editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() : 0;
        const int h = m_table->fontMetrics().boundingRect(QStringLiteral("Xy")).height();
        // The current cell in the table's client coordinates (title row included).
        const QRect r = m_table->visualRect(m_table->currentIndex())
                            .translated(m_table->viewport()->mapTo(m_table, QPoint(0, 0)));
        const QPoint table = m_table->pos();
        // One text height below the top of the cell. With the cell at 200, the table at 30 and h
        // at 12 this gives 242.
        int top = r.top() + table.y() + h;
        const int left = r.left() + table.x() + caretX;
        const int gridRows = m_table->contentModel()->rowCount() + 1;
        const int gridIndex = m_table->currentRow() + 1;
        // Counts the title row too. With 20 rows gridRows is 21, so the list opens above from
        // gridIndex 17 on, which are the last four rows. A list 81 high then has its top at 200 +
        // 30 - 81 = 149.
        if (gridRows > 12 && gridIndex >= gridRows - 4)
            top = r.top() + table.y() - listSize.height(); // opens above the cell
        return {left, top};
    }

    void takeToken(const std::string &token) override
    {
        // Always the end of the row's text, never the name, wherever the caret was.
        m_table->contentModel()->appendToText(m_table->currentRow(), token);
    }

    QWidget *focusAfterList() const override { return m_focusAfter; }

private:
    ContentTable *m_table;
    QWidget *m_focusAfter;
};

} // namespace

TokenPicker::TokenPicker(QWidget *window, HintManager *hints)
    : QObject(window)
    , m_window(window)
    , m_hints(hints)
    , m_tokenModel(new QStringListModel(this))
{
    ListBox1 = new QListView(window);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setModel(m_tokenModel);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setUniformItemSizes(true);
    // Like a plain list box: long codes are cut at the edge, and the only
    // scroll bar is the vertical one.
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setFont(DesignFont(11, true));
    ListBox1->setStyleSheet(QStringLiteral("QListView::item { height: %1px; }").arg(kItemHeight));
    ListBox1->setFixedSize(kListWidth, kListHeight);
    // Moves must arrive without a pressed button, or the hint could not follow the pointer.
    ListBox1->setMouseTracking(true);
    ListBox1->viewport()->setMouseTracking(true);
    // Two filters are needed: key presses arrive at the list itself, mouse moves at its viewport.
    ListBox1->installEventFilter(this);
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListView::doubleClicked, this, &TokenPicker::ListBox1DblClick);
    ListBox1->hide();
}

TokenPicker::~TokenPicker() = default;

void TokenPicker::attachTable(ContentTable *table, QWidget *focusAfter)
{
    m_tableTarget = std::make_unique<TableTarget>(table, focusAfter);
    // The target is looked up when the signal comes, so it must still be held by m_tableTarget
    // then.
    connect(table, &ContentTable::tokenAsked, this, [this] { open(*m_tableTarget); });
    connect(table, &ContentTable::cellClicked, this, &TokenPicker::ContentClick);
}

void TokenPicker::open(TokenTarget &target)
{
    // Must be cleared before showTokens, which would otherwise shrink the list to fit its rows as
    // for a completion.
    m_completing = false;
    ListBox1->setFocusPolicy(Qt::StrongFocus);
    std::vector<int> every(text::TokenCodes.size());
    for (size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<int>(i);
    // Placed before the list takes the focus, which closes the cell editor.
    showTokens(target, std::move(every));
    ListBox1->setFocus();
}

// Matches the typed text against the beginning of each code, case included, and returns whether
// anything is offered. An empty text matches every code. With no match an open completion is
// closed, while a list shown by open is left alone.
bool TokenPicker::complete(TokenTarget &target, const QString &typed)
{
    std::vector<int> matching;
    const std::string prefix = typed.toStdString();
    for (size_t i = 0; i < text::TokenCodes.size(); ++i) {
        const std::string_view code = text::TokenCodes[i];
        // A code listed twice is offered once: both copies write the same.
        const bool again = std::any_of(matching.begin(), matching.end(),
                                       [&](int j) { return text::TokenCodes[static_cast<size_t>(j)] == code; });
        if (code.starts_with(prefix) && !again)
            matching.push_back(static_cast<int>(i));
    }
    if (matching.empty()) {
        closeCompletion();
        return false;
    }
    m_completing = true;
    // The keyboard stays in the editor, also when the list is clicked.
    ListBox1->setFocusPolicy(Qt::NoFocus);
    showTokens(target, std::move(matching));
    return true;
}

bool TokenPicker::isCompleting() const
{
    return m_completing && ListBox1->isVisible();
}

// Returns true when the key was used for the list; on false the editor should treat it as its own.
// There is at least one row here, since complete shows no empty list, so the bounds given to clamp
// are valid.
bool TokenPicker::completionKey(const QKeyEvent *key)
{
    if (!isCompleting())
        return false;
    const int rows = m_tokenModel->rowCount();
    // Whole rows that fit the viewport: 79 pixels with rows of 13 make a page of 6. Both lower
    // bounds of 1 keep the division valid and the step from being zero.
    const int page = std::max(1, ListBox1->viewport()->height() / std::max(1, ListBox1->sizeHintForRow(0)));
    const int current = ListBox1->currentIndex().row();
    auto select = [&](int row) { ListBox1->setCurrentIndex(m_tokenModel->index(std::clamp(row, 0, rows - 1))); };
    // The keypad's Enter carries KeypadModifier, which must not count as a held key. Enter or Tab
    // with Shift or Ctrl goes back to the editor.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (key->key()) {
    case Qt::Key_Up:
        select(current - 1);
        return true;
    case Qt::Key_Down:
        select(current + 1);
        return true;
    case Qt::Key_PageUp:
        select(current - page);
        return true;
    case Qt::Key_PageDown:
        select(current + page);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        if (!plain)
            return false;
        chooseToken();
        return true;
    case Qt::Key_Escape:
        closeCompletion();
        return true;
    default:
        return false;
    }
}

// Does nothing for a list shown by open, so an editor may call it freely without closing that one.
void TokenPicker::closeCompletion()
{
    if (!m_completing)
        return;
    m_completing = false;
    PickedToken.clear();
    ListBox1->hide();
}

// Expects m_completing to be set already, since the height depends on it. target is kept by
// address and used when a token is chosen, so it must outlive the shown list.
void TokenPicker::showTokens(TokenTarget &target, std::vector<int> indexes)
{
    m_target = &target;
    // The model is refilled only when the tokens differ, which spares the work while typing leaves
    // the same matches.
    if (indexes != m_shown || m_tokenModel->rowCount() == 0) {
        QStringList codes;
        for (int i : indexes) {
            const std::string_view code = text::TokenCodes[static_cast<size_t>(i)];
            codes << QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
        }
        m_tokenModel->setStringList(codes);
        m_shown = std::move(indexes);
    }
    // A completion list is no higher than its tokens need.
    const int rows = m_tokenModel->rowCount();
    // The height is set before the target is asked for a position, because a list that opens
    // upwards subtracts it. Three tokens with a frame of 1 need 3 * 13 + 2 = 41 pixels; seven
    // would need 93 and are held at 81, where the list scrolls.
    ListBox1->setFixedHeight(m_completing ? std::min(kListHeight, rows * kItemHeight + 2 * ListBox1->frameWidth())
                                          : kListHeight);

    QWidget *host = target.listWindow() ? target.listWindow() : m_window;
    // setParent hides the widget, so it has to come before the show below.
    if (ListBox1->parentWidget() != host)
        ListBox1->setParent(host);
    QPoint at = target.listPosition(ListBox1->size());
    // Keeps the list inside the host's right side. In a host 800 wide the limit is 800 - 233 - 15
    // = 552, and a caret at 600 moves the list back to there.
    const int limit = host->frameGeometry().width() - ListBox1->width() - 15;
    if (at.x() >= limit)
        at.setX(limit);
    ListBox1->move(at);
    // The first row is selected each time, so Enter has a token to take at once.
    ListBox1->setCurrentIndex(m_tokenModel->index(0));
    ListBox1->show();
    ListBox1->raise();
}

// The hook keeps a plain pointer to this picker, so it must not be called once the picker is gone.
void TokenPicker::startHints()
{
    HoverIndex = -1;
    m_hints->setShowHintHook([this](QString &text, bool &canShow, HintInfo &info) {
        ApplicationShowHint(text, canShow, info);
    });
    m_hints->setShowsHints(ListBox1, true);
}

bool TokenPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        QChar ch = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ? kEnterKey
            : key->key() == Qt::Key_Escape                                    ? kEscapeKey
            : key->text().isEmpty()                                           ? QChar()
                                                                              : key->text().at(0);
        // Returning true keeps the key from the list. A key without text, such as an arrow,
        // becomes a null QChar that both methods refuse, so the list still moves its selection
        // with it.
        return ListBox1KeyPress(ch) || selectNextBeginningWith(ch);
    }
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseMove) {
        QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        ListBox1MouseMove(at.x(), at.y());
    }
    return QObject::eventFilter(watched, event);
}

// A click in the table dismisses the list in either mode without writing a token, and leaves the
// focus where the click put it.
void TokenPicker::ContentClick()
{
    if (!ListBox1->isVisible())
        return;
    PickedToken.clear();
    m_completing = false;
    ListBox1->hide();
}

void TokenPicker::ListBox1DblClick()
{
    chooseToken();
}

bool TokenPicker::ListBox1KeyPress(QChar key)
{
    if (key == kEnterKey || key == u' ') {
        chooseToken();
        return true;
    }
    if (key == kEscapeKey && ListBox1->isVisible()) {
        cancelTokenList();
        return true;
    }
    return false; // left to the list's own keys
}

bool TokenPicker::selectNextBeginningWith(QChar typed)
{
    // Control characters and spaces are refused here, so that the list or ListBox1KeyPress can
    // deal with them.
    if (!typed.isPrint() || typed.isSpace())
        return false;
    if (typed.unicode() > 0x7E)
        return true; // the codes are ASCII: nothing begins with it
    const char wanted = static_cast<char>(typed.toLower().unicode());
    // Every code begins with "~": what a token begins with is its letter,
    // and a key token ("~k~~NAME~") its name as well.
    auto beginsWith = [wanted](std::string_view code) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        // Typing "~" matches every code and so simply steps to the next row.
        if (wanted == '~' || (code.size() > 1 && lower(code[1]) == wanted))
            return true;
        return code.starts_with("~k~~") && code.size() > 4 && lower(code[4]) == wanted;
    };
    // The rows shown, which a completion list narrows to a few.
    const int count = static_cast<int>(m_shown.size());
    const int from = ListBox1->currentIndex().isValid() ? ListBox1->currentIndex().row() : -1;
    // Starts after the current row and wraps round, trying the current row last: with 5 rows and
    // row 3 selected the order is 4, 0, 1, 2, 3. Typing a letter again thus walks through its
    // tokens. With no selection, from is -1 and the search starts at row 0; with no rows the loop
    // does not run, so there is no division by zero.
    for (int step = 1; step <= count; ++step) {
        const int row = (from + step) % count;
        if (beginsWith(text::TokenCodes[static_cast<size_t>(m_shown[static_cast<size_t>(row)])])) {
            ListBox1->setCurrentIndex(m_tokenModel->index(row));
            ListBox1->scrollTo(m_tokenModel->index(row));
            break;
        }
    }
    return true; // nothing begins with it: the selection stays
}

void TokenPicker::ListBox1MouseMove(int x, int y)
{
    const QPoint at(x, y);
    // While a button is held, moves also arrive from outside the viewport, and these count as
    // being over no item.
    const QModelIndex item = ListBox1->viewport()->rect().contains(at) ? ListBox1->indexAt(at) : QModelIndex();
    const int index = item.isValid() ? item.row() : -1;
    // Moves within one item change nothing; otherwise each of them would cancel the hint before it
    // could appear.
    if (index == HoverIndex)
        return;
    HoverIndex = index;
    if (m_hints)
        m_hints->cancelHint();
    // Goes through m_shown, because row 0 of a completion list can be any token. The text is
    // stored here and read later by ApplicationShowHint.
    HoverHint = index < 0 || static_cast<size_t>(index) >= m_shown.size()
                    ? std::string()
                    : std::string(text::TokenHints[static_cast<size_t>(m_shown[static_cast<size_t>(index)])]);
}

void TokenPicker::ApplicationShowHint(QString &hintText, bool &, HintInfo &hintInfo)
{
    // The hook is also asked about hints of other controls, which keep their own text and
    // position.
    if (!qobject_cast<QListView *>(hintInfo.control))
        return;
    // An item spans the list's width, whatever the length of its code.
    const QRect item = ListBox1->visualRect(m_tokenModel->index(HoverIndex));
    // Measured from the right edge and the top of the item: in a viewport 231 wide, an item at y
    // 26 gives (81, 23), which is then turned into screen coordinates.
    const QPoint corner(ListBox1->viewport()->width() - 150, item.y() - 3);
    hintInfo.position = ListBox1->viewport()->mapToGlobal(corner);
    hintText = QString::fromLatin1(HoverHint.data(), static_cast<qsizetype>(HoverHint.size()));
}

// Gives the selected code to the target and then the focus to the widget the target names. Without
// a selection or a target it only closes the list, and the focus is not set.
void TokenPicker::chooseToken()
{
    const QModelIndex selected = ListBox1->currentIndex();
    if (m_tokenModel->rowCount() > 0 && selected.isValid() && m_target) {
        PickedToken = selected.data().toString().toStdString();
        if (m_completing) {
            // Closed first: the token changes the editor, which would
            // otherwise narrow the list again.
            m_completing = false;
            ListBox1->hide();
        }
        // PickedToken is filled before this call and keeps the code afterwards; the ways out that
        // choose nothing clear it instead.
        m_target->takeToken(PickedToken);
        m_target->focusAfterList()->setFocus();
    }
    m_completing = false;
    ListBox1->hide();
}

void TokenPicker::cancelTokenList()
{
    PickedToken.clear();
    ListBox1->hide();
    // Set after hiding, because Qt passes the focus on by itself when a focused widget is hidden,
    // and this call must have the last word.
    if (m_target)
        m_target->focusAfterList()->setFocus();
}

} // namespace quillet::ui
