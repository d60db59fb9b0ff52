#pragma once

#include <string>

namespace quillet::fxtconv {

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

// A message about a line of a named file, for commands that read several.
struct FileMessage
{
    std::string file;
    LineMessage where;
    bool operator==(const FileMessage &) const = default;
};

// Returns "FILE:LINE: message", with "column N: " before the message when
// the column is known, or "FILE: message" when the line is not (0).
inline std::string FormatLineMessage(const std::string &file, const LineMessage &m)
{
    std::string s = file + ":";
    if (m.line > 0)
        s += std::to_string(m.line) + ":";
    s += " ";
    if (m.column > 0)
        s += "column " + std::to_string(m.column) + ": ";
    return s + m.message;
}

} // namespace quillet::fxtconv
