#pragma once

// The line rules of FXT files, shared by the reader and by tools that need
// line numbers: splitting a file into physical lines, and taking an entry
// from a line.

#include <cstddef>
#include <string_view>

namespace quillet::document {

// Calls visit(number, line) for every physical line of bytes, numbered from
// 1. CR LF, CR and LF each end a line, a last line without a line end
// counts, and a NUL byte ends the text.
template<typename Visit>
void ForEachFxtLine(std::string_view bytes, Visit &&visit)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    int number = 0;
    size_t start = 0;
    while (start < bytes.size()) {
        // A plain loop: find_first_of is slow per byte.
        size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        visit(++number, bytes.substr(start, end - start));
        start = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
}

// An entry taken from one line. Offsets count bytes from the start of the
// raw line.
struct FxtEntry
{
    bool isEntry = false;        // false for a blank or comment line
    std::string_view content;    // the stripped line
    size_t contentOffset = 0;
    std::string_view name;       // empty for a line without a space
    std::string_view text;       // never empty for an entry
    size_t textOffset = 0;
};

// Returns the entry of a raw line: bytes 0x01 to 0x20 are stripped at both
// ends; blank lines and lines starting with "#", ";" or "//" are comments;
// the name ends at the first space and the rest is the text.
FxtEntry ParseFxtLine(std::string_view rawLine);

} // namespace quillet::document
