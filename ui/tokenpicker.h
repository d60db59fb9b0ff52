#pragma once

// The token list: the game's 77 text tokens, offered where the user typed
// "~" in a text editor, with a hint for the token under the pointer. Enter,
// Space or a double click choose the selected token, Escape cancels; other
// keys are left to the list's own keys. Each editor says, through a
// TokenTarget, where the list opens and where a chosen token goes; a typed
// character selects the next token that begins with it, as a list box does
// (the token's letter after the "~", or a key token's name). The
// table is attached with its own rule (the token goes to the end of the
// row's text).

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

class QKeyEvent;
class QListView;
class QStringListModel;
class QWidget;

namespace quillet::ui {

class ContentTable;
class HintManager;
struct HintInfo;

// An editor that takes tokens from the list.
class TokenTarget
{
public:
    virtual ~TokenTarget() = default;
    // Returns the top-left corner of a list of listSize, in the client
    // coordinates of the picker's window; the picker keeps it off the
    // window's right edge.
    virtual QPoint listPosition(QSize listSize) const = 0;
    // Puts token (the code, such as "~n~") where the editor's rule says.
    virtual void takeToken(const std::string &token) = 0;
    // Returns the widget that gets the keyboard focus once a token was
    // chosen or the list cancelled with Escape.
    virtual QWidget *focusAfterList() const = 0;
    // Returns the window the list opens in (listPosition is in its client
    // coordinates); nullptr: the picker's window.
    virtual QWidget *listWindow() const { return nullptr; }
};

class TokenPicker : public QObject
{
    Q_OBJECT
public:
    // The list lies directly in window's client area, hidden; its hints are
    // shown by hints. Both must outlive the picker.
    TokenPicker(QWidget *window, HintManager *hints);
    ~TokenPicker() override;

    // Offers the tokens to table: "~" typed in a row that has a name opens
    // the list at the caret, below the cell (above it when the cell is one
    // of the last four of more than 12 grid rows); a chosen token is
    // appended to the end of that row's text, never to its name, and the
    // keyboard focus goes to focusAfter; the table's click closes the list.
    void attachTable(ContentTable *table, QWidget *focusAfter);

    // Opens the list for target, rebuilt, with its first item selected and
    // the keyboard focus. target must stay until the list is next opened.
    void open(TokenTarget &target);

    // Opens or narrows the list for target as a completion list: only the
    // tokens that begin with typed (a "~" and what followed it), each code
    // once, the first selected; the keyboard stays where it is. Closes the
    // list and returns false when no token begins with typed.
    bool complete(TokenTarget &target, const QString &typed);
    // Returns whether the list is open as a completion list.
    bool isCompleting() const;
    // A key the editor got while its completion list is open: Up, Down,
    // Page Up and Page Down move the selection, Enter and Tab choose, Escape
    // closes the list. Returns whether the key was the list's.
    bool completionKey(const QKeyEvent *key);
    // Closes a completion list without a token.
    void closeCompletion();

    // Start-up: no token is under the mouse yet, and the list's hints
    // replace the hint manager's own hook.
    void startHints();

    // Returns the list's row under the pointer, -1 when none.
    int hoveredToken() const { return HoverIndex; }

    // The list, a child of the window.
    QListView *ListBox1 = nullptr;

public slots:
    // The table's click event (a click in a cell, a move to another cell):
    // closes an open list without a token; the focus stays where it went.
    void ContentClick();
    void ListBox1DblClick();
    // key: the character typed in the list (kEnterKey, a space,
    // kEscapeKey, or any other). Returns whether the list chose or
    // cancelled on it; other characters are left to the list's own keys.
    bool ListBox1KeyPress(QChar key);
    // x, y: the pointer in the list's client coordinates.
    void ListBox1MouseMove(int x, int y);
    // The application's show-hint hook: places the token list's hints.
    void ApplicationShowHint(QString &hintText, bool &canShow, HintInfo &hintInfo);

public:
    // The characters ListBox1KeyPress receives for Enter and Escape (their
    // character codes, 13 and 27).
    static constexpr QChar kEnterKey {13};
    static constexpr QChar kEscapeKey {27};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseToken();
    void cancelTokenList();
    // Selects the next item after the current one, going round, that
    // begins with typed; returns whether typed is a character to look for.
    bool selectNextBeginningWith(QChar typed);
    // Shows the tokens of indexes (into TokenCodes) in the list, the first
    // selected, placed for target in its window.
    void showTokens(TokenTarget &target, std::vector<int> indexes);

    QWidget *m_window;
    QPointer<HintManager> m_hints;
    QStringListModel *m_tokenModel;
    std::unique_ptr<TokenTarget> m_tableTarget;
    TokenTarget *m_target = nullptr; // the editor the list was last opened for
    std::vector<int> m_shown;        // the token of each row of the list
    bool m_completing = false;       // open as a completion list

    int HoverIndex = -1;
    std::string HoverHint;
    std::string PickedToken;
};

} // namespace quillet::ui
