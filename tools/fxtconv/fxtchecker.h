#pragma once

// The check of fxtconv: reads an FXT file as the editor would and lists what
// would be refused, lost or changed, line by line, without stopping.

#include "linemessage.h"

#include <string_view>
#include <vector>

namespace fxtconv {

// Returns the findings for the FXT bytes with the loaded font map, in line
// order; empty when nothing was found. Finds duplicate names, "=" in names,
// tokens that are not among the 77 codes and "~" left open, characters the
// font map cannot write (written as a space or a fallback glyph), and texts
// that a round trip through the map changes. Columns count bytes of the
// physical line.
std::vector<LineMessage> CheckFxt(std::string_view fxtBytes);

// Returns the findings for UTF-8 text as encode reads it, as CheckFxt does
// for an FXT file, plus malformed UTF-8 and characters that Windows-1251
// cannot hold. Columns count characters of the physical line.
std::vector<LineMessage> CheckText(std::string_view utf8Bytes);

} // namespace fxtconv
