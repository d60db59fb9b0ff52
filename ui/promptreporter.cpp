#include "promptreporter.h"

#include "userprompts.h"

void PromptReporter::showError(const std::string &message)
{
    UserPrompts::instance().error(m_parent, QString::fromStdString(message));
}

void PromptReporter::showMessage(const std::string &message)
{
    UserPrompts::instance().message(m_parent, QString::fromStdString(message));
}
