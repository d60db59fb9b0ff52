#pragma once

#include "encoding/gxt2rus.h"

class QWidget;

namespace quillet::ui {

class UserPrompts;

// Shows the font map's two messages with the program's message boxes.
class PromptReporter : public GXT2Rus::Reporter
{
public:
    // prompts: the boxes to show them with (must outlive this object);
    // parent: the window the boxes belong to (may be nullptr).
    PromptReporter(UserPrompts &prompts, QWidget *parent)
        : m_prompts(prompts)
        , m_parent(parent)
    {}

    void showError(const std::string &message) override;
    void showMessage(const std::string &message) override;

private:
    UserPrompts &m_prompts;
    QWidget *m_parent;
};

} // namespace quillet::ui
