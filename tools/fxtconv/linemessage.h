#pragma once

#include <string>

namespace fxtconv {

// A message about one line of an input file: an error, a warning or a
// finding of the check. Line and column count from 1; column 0 means the
// message is about the whole line. The message is UTF-8.
struct LineMessage
{
    int line = 0;
    int column = 0;
    std::string message;
    bool operator==(const LineMessage &) const = default;
};

// Returns "FILE:LINE: message", with "column N: " before the message when
// the column is known.
inline std::string FormatLineMessage(const std::string &file, const LineMessage &m)
{
    std::string s = file + ":" + std::to_string(m.line) + ": ";
    if (m.column > 0)
        s += "column " + std::to_string(m.column) + ": ";
    return s + m.message;
}

} // namespace fxtconv
