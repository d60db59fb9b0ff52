#pragma once

#include <stdexcept>
#include <string>

namespace quillet::files {

// The error that file and registry operations raise. It ends the command
// that called them; the user interface shows what() as the platform's error
// report. The message is UTF-8.
class PlatformError : public std::runtime_error
{
public:
    explicit PlatformError(const std::string &message)
        : std::runtime_error(message)
    {}
};

} // namespace quillet::files
