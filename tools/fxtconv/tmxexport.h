#pragma once

// tmx export: an original FXT file and its translation as a TMX 1.4b
// translation memory for other tools.

#include "tools/fxtconv/linemessage.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet::fxtconv {

struct TmxExportResult
{
    std::string bytes;               // the TMX document, UTF-8
    std::vector<FileMessage> errors; // entries the editor refuses; nothing to write then
    size_t units = 0;                // translation units written
    size_t skipped = 0;              // translated entries XML cannot carry
};

// Returns the TMX of the FXT bytes original and translation, both read with
// the loaded font map: one unit per named entry of the original, in its
// order, whose name the translation has (in any case) with a text that is
// neither empty nor the original's; the name is the unit's id, the
// original's text the "en" segment and the translation's the "ru" one.
TmxExportResult ExportTmx(std::string_view original, const std::string &originalName, std::string_view translation,
                          const std::string &translationName);

} // namespace quillet::fxtconv
