#pragma once

// What the fxtconv fuzz targets share: an input's own font map line or the
// shipped map, and the editor's Save of the FXT bytes that follow.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/platformerror.h"
#include "fuzz/fuzzsupport.h"

#include <string>
#include <string_view>

namespace quillet::fuzz {

#ifdef QUILLET_SHIPPED_FONTS
// Loads the font map of input: its first line when input starts with
// "SYMB=", the shipped map otherwise. Returns the FXT bytes after that
// line (all of input without one).
inline std::string_view LoadMapOfInput(std::string_view input)
{
    if (input.substr(0, 5) != "SYMB=") {
        GXT2Rus::LoadFontMapFromBytes(ShippedFontMap());
        return input;
    }
    const size_t end = input.find('\n');
    GXT2Rus::LoadFontMapFromBytes(input.substr(0, end == std::string_view::npos ? input.size() : end + 1));
    return end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
}
#endif

// The editor's Save after it opened bytes into saved. Returns false when it
// refuses them.
inline bool EditorSave(std::string_view bytes, std::string &saved)
{
    document::DocumentTable table;
    try {
        document::ReadFxtBytes(bytes, table);
    } catch (const document::NameRefused &) {
        return false;
    }
    saved = document::FxtFileBytes(table);
    return true;
}

} // namespace quillet::fuzz
