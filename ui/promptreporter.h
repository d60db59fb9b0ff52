#pragma once

#include "encoding/gxt2rus.h"

class QWidget;

namespace quillet::ui {

// Shows the font map's two messages with the program's message boxes.
class PromptReporter : public GXT2Rus::Reporter
{
public:
    // parent: the window the boxes belong to (may be nullptr).
    explicit PromptReporter(QWidget *parent)
        : m_parent(parent)
    {}

    void showError(const std::string &message) override;
    void showMessage(const std::string &message) override;

private:
    QWidget *m_parent;
};

} // namespace quillet::ui
