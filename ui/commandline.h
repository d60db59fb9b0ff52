#pragma once

// The editor's command line: the one argument is a file to open, except
// "--help" and "--version", which print and exit instead.

#include <optional>
#include <string>
#include <vector>

namespace quillet::ui {

// Returns the text to print for "--help" or "--version" as the first
// argument (arguments[0] is the program), or std::nullopt when the window
// is to start: no argument, or a file name (a file called "--help" opens as
// "./--help"). Never fails.
std::optional<std::string> CommandLineReply(const std::vector<std::string> &arguments);

} // namespace quillet::ui
