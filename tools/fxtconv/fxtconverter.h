#pragma once

// The two conversions of fxtconv: an FXT file to UTF-8 "NAME text" lines,
// and such lines back to the FXT file the editor's Save writes. Both use the
// font map loaded in GXT2Rus.

#include "linemessage.h"

#include <string>
#include <string_view>
#include <vector>

namespace fxtconv {

struct DecodeResult
{
    std::string text;                  // UTF-8, one line per row, LF ends
    std::vector<LineMessage> errors;   // refused entries; text is then empty
    std::vector<LineMessage> warnings; // rows that will not encode back as they are
};

// Returns the rows of the FXT bytes, read by the editor's rules, as UTF-8
// lines: "NAME text", or the text alone for a row without a name. Every
// entry the editor would refuse (a duplicate name, "=" in a name) is an
// error with its line; the text is then empty.
DecodeResult DecodeFxt(std::string_view fxtBytes);

struct EncodeResult
{
    std::string fxt;                 // the FXT file's bytes
    std::vector<LineMessage> errors; // with any error, fxt is empty
};

// Returns the FXT file for UTF-8 "NAME text" lines read with the FXT line
// rules, as the editor's Save writes it. Malformed UTF-8, a character that
// Windows-1251 cannot hold, a duplicate name and "=" in a name are errors
// with line and column; the result then holds no bytes. A byte-order mark
// at the start is skipped.
EncodeResult EncodeText(std::string_view utf8Bytes);

} // namespace fxtconv
