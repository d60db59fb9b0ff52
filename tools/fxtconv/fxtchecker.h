#pragma once

// The check of fxtconv: reads an FXT file as the editor would and lists what
// would be refused, lost or changed, line by line, without stopping.

#include "tools/fxtconv/linemessage.h"

#include <string_view>
#include <vector>

namespace quillet::fxtconv {

// One finding of the check. A note is no fault: a character the map
// writes with the glyph of its look-alike (a Cyrillic "о" written as the
// Latin "o"), which the game shows the same.
struct Finding
{
    LineMessage where;
    bool note = false;
    bool operator==(const Finding &) const = default;
};

// Returns the findings for the FXT bytes with the loaded font map, in line
// and column order; empty when nothing was found. Finds every duplicate
// name and "=" in a name, unknown tokens and a "~" left open, every
// character the font map cannot write (written as a space or a fallback
// glyph), and characters that a round trip through the map changes. Columns
// count bytes of the physical line.
std::vector<Finding> CheckFxt(std::string_view fxtBytes);

// Returns the findings for UTF-8 text in the text form, read as encode reads
// it, as CheckFxt does for an FXT file, plus everything encode refuses
// (every malformed sequence, character that Windows-1251 cannot hold and
// bad escape). Columns count characters of the physical line.
std::vector<Finding> CheckText(std::string_view utf8Bytes);

} // namespace quillet::fxtconv
