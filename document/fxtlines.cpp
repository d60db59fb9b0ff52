#include "document/fxtlines.h"

namespace quillet::document {

namespace {

bool isStripped(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x01 && u <= 0x20;
}

} // namespace

FxtEntry ParseFxtLine(std::string_view rawLine)
{
    FxtEntry e;
    size_t begin = 0;
    size_t end = rawLine.size();
    while (begin < end && isStripped(rawLine[begin]))
        ++begin;
    while (end > begin && isStripped(rawLine[end - 1]))
        --end;
    std::string_view line = rawLine.substr(begin, end - begin);
    if (line.empty() || line[0] == '#' || line[0] == ';' || line.substr(0, 2) == "//")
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
