#pragma once

#include <stdexcept>
#include <string>

namespace quillet::files {

// An error that ends the command that raised it; the user interface shows
// what() as an error report. The message is UTF-8.
class CommandError : public std::runtime_error
{
public:
    explicit CommandError(const std::string &message)
        : std::runtime_error(message)
    {}
};

// The error that file and registry operations raise: the platform failed.
class PlatformError : public CommandError
{
public:
    explicit PlatformError(const std::string &message)
        : CommandError(message)
    {}
};

// Runs command; a CommandError from it goes to report with its message.
// Returns whether command ran to its end.
template<typename Command, typename Report>
bool ReportingErrors(Command &&command, Report &&report)
{
    try {
        command();
        return true;
    } catch (const CommandError &error) {
        report(std::string(error.what()));
        return false;
    }
}

} // namespace quillet::files
