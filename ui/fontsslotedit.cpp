/*
 * Limits a box to one validated character and can restore its selection after focus leaves.
 */
#include "ui/fontsslotedit.h"

#include "ui/fontscharvalidator.h"

namespace quillet::ui {

FontsSlotEdit::FontsSlotEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(1);
    setValidator(new FontsCharValidator(this));
}

void FontsSlotEdit::setKeepsSelection(bool keep)
{
    m_keepsSelection = keep;
}

void FontsSlotEdit::focusOutEvent(QFocusEvent *event)
{
    // Read before the base handler, which may deselect; the start is -1 without a selection.
    const int start = selectionStart();
    const int length = selectedText().size();
    QLineEdit::focusOutEvent(event);
    if (m_keepsSelection && start >= 0 && !hasSelectedText())
        setSelection(start, length);
}

} // namespace quillet::ui
