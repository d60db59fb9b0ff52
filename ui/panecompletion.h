#pragma once

// The token list as the translation editor's completion list: "~" typed
// there opens the list at the "~", each further character narrows it to
// the tokens that begin with what was typed since, and a chosen token takes
// the place of what was typed, at the caret, which stays in the editor.
// Escape closes the list and keeps the characters, so a token can also be
// typed by hand.

#include "ui/tokenpicker.h"

namespace quillet::ui {

class TokenTextEdit;

class PaneCompletion : public TokenTarget
{
public:
    // Offers picker's tokens to editor; both must outlive it.
    PaneCompletion(TokenTextEdit *editor, TokenPicker *picker);

    // The editor's text was changed by typing; typedTilde: what was typed
    // ends in a "~" just before the caret. Opens, narrows or closes the list.
    void followTyping(bool typedTilde);
    // The caret moved: the list narrows to what lies between its "~" and
    // the caret, and closes when the caret left that stretch.
    void followCaret();
    // Closes the list without a token.
    void close();
    // Returns whether the list is open for the editor.
    bool isOpen() const;

    QPoint listPosition(QSize listSize) const override;
    void takeToken(const std::string &token) override;
    QWidget *focusAfterList() const override;
    QWidget *listWindow() const override;

private:
    // Shows the tokens that begin with the text from the "~" to the caret;
    // returns false (and forgets the "~") when none does.
    bool narrow();

    TokenTextEdit *m_editor;
    TokenPicker *m_picker;
    int m_start = -1; // where the "~" the list completes stands, -1 for none
};

} // namespace quillet::ui
