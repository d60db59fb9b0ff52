/*
 * Completes a "~" token typed in the editor with the picker's list. The position of the "~",
 * m_start, ties the calls together: followTyping() sets it, narrow() tests the text between it and
 * the caret after each change, and close() or takeToken() puts it back to -1. This object goes to
 * the picker as the target that says where the list stands and takes the chosen token.
 */
#include "ui/panecompletion.h"

#include "ui/tokentextedit.h"

#include <QTextBlock>

namespace quillet::ui {

PaneCompletion::PaneCompletion(TokenTextEdit *editor, TokenPicker *picker)
    : m_editor(editor)
    , m_picker(picker)
{}

bool PaneCompletion::isOpen() const
{
    return m_start >= 0 && m_picker->isCompleting();
}

void PaneCompletion::followTyping(bool typedTilde)
{
    // A narrow() that fails has already closed the list and reset m_start, so the code below can
    // start afresh.
    if (m_start >= 0 && narrow())
        return;
    // Nothing begins with what was typed: a "~" typed now starts a token
    // of its own.
    if (typedTilde) {
        // The caret is already past the typed character: at position 6, the "~" stands at 5.
        m_start = m_editor->textCursor().position() - 1;
        narrow();
    }
}

void PaneCompletion::followCaret()
{
    if (m_start >= 0)
        narrow();
}

void PaneCompletion::close()
{
    if (m_start < 0)
        return;
    // Reset first, so that a nested close() returns at once.
    m_start = -1;
    m_picker->closeCompletion();
}

bool PaneCompletion::narrow()
{
    const QTextCursor caret = m_editor->textCursor();
    const int at = caret.position();
    const QString text = m_editor->rawText();
    // With m_start 5 and the caret at 8 this is the three characters from the "~" on. A caret at
    // or before the "~" gives an empty text, which fails the test below and closes the list.
    const QString typed = at > m_start && m_start < text.size() ? text.mid(m_start, at - m_start) : QString();
    if (caret.hasSelection() || !typed.startsWith(u'~') || typed.contains(u'\n') || typed.contains(u' ')
        || !m_picker->complete(*this, typed)) {
        close();
        return false;
    }
    return true;
}

QPoint PaneCompletion::listPosition(QSize listSize) const
{
    // Under the "~" the list completes, or above its line where the window
    // has no room below.
    QTextCursor tilde = m_editor->textCursor();
    tilde.setPosition(m_start);
    const QRect line = m_editor->cursorRect(tilde);
    QWidget *window = listWindow();
    const QPoint below = m_editor->viewport()->mapTo(window, line.bottomLeft() + QPoint(0, 1));
    if (below.y() + listSize.height() <= window->height())
        return below;
    const QPoint above = m_editor->viewport()->mapTo(window, line.topLeft());
    // A list taller than the room above starts at the window's top edge.
    return {above.x(), std::max(0, above.y() - listSize.height())};
}

void PaneCompletion::takeToken(const std::string &token)
{
    // Kept aside and reset before the insertion, so that a followCaret() it sets off does nothing.
    const int start = m_start;
    m_start = -1;
    QTextCursor cursor = m_editor->textCursor();
    const int at = cursor.position();
    // Selecting from the "~" to the caret makes insertText() replace what was typed.
    if (start >= 0 && start < at) {
        cursor.setPosition(start);
        cursor.setPosition(at, QTextCursor::KeepAnchor);
    }
    cursor.insertText(QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size())));
    m_editor->setTextCursor(cursor);
}

QWidget *PaneCompletion::focusAfterList() const
{
    return m_editor;
}

QWidget *PaneCompletion::listWindow() const
{
    return m_editor->window();
}

} // namespace quillet::ui
