/*
 * Takes the entry from a raw line: both ends are stripped, then the first space parts name from
 * text, so "A  b" gives the text " b", and offsets still count from the raw line's start.
 */
#include "document/fxtlines.h"

namespace quillet::document {

FxtEntry ParseFxtLine(std::string_view rawLine)
{
    FxtEntry e;
    size_t begin = 0;
    std::string_view line = StripFxtLine(rawLine, begin);
    if (line.empty() || IsFxtComment(line))
        return e;
    e.isEntry = true;
    e.content = line;
    e.contentOffset = begin;
    size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        e.text = line;
        e.textOffset = begin;
    } else {
        e.name = line.substr(0, space);
        e.text = line.substr(space + 1);
        e.textOffset = begin + space + 1;
    }
    return e;
}

} // namespace quillet::document
