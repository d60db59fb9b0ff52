#pragma once

#include <QLineEdit>

namespace quillet::ui {

// One box of the font table: at most one character, only characters that
// Windows-1251 holds. Optionally keeps its selection when it loses the
// focus, so the user still sees which box the dialog started in.
class FontsSlotEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit FontsSlotEdit(QWidget *parent = nullptr);

    // Makes the box keep (true) or drop (false, the default) its selection
    // when the focus moves to another control.
    void setKeepsSelection(bool keep);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_keepsSelection = false;
};

} // namespace quillet::ui
