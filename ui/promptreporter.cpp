/*
 * Passes each message on to the matching box of m_prompts, reading its bytes as UTF-8.
 */
#include "ui/promptreporter.h"

#include "ui/userprompts.h"

namespace quillet::ui {

void PromptReporter::showError(const std::string &message)
{
    m_prompts.error(m_parent, QString::fromStdString(message));
}

void PromptReporter::showMessage(const std::string &message)
{
    m_prompts.message(m_parent, QString::fromStdString(message));
}

} // namespace quillet::ui
