#pragma once

// Rules for texts coming in from outside (UTF-8 text, PO catalogues): their
// conversion to Windows-1251 with every problem found, and what the loaded
// font map can write.

#include "encoding/cp1251.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet::fxtconv {

// Converts UTF-8 text to Windows-1251 into out (appended), one byte per
// character; a character that cannot be converted (malformed UTF-8 or
// outside the code page) becomes a space in out and a problem with its
// column (counted in characters from 1). Returns whether there was none.
bool Utf8ToCp1251Each(std::string_view utf8, std::string &out, std::vector<encoding::Utf8Problem> &problems);

// Which display characters the font map loaded when it is made can write:
// by a map slot or by a fallback glyph, not as a space for want of both (a
// space itself is writable).
class WritableChars
{
public:
    WritableChars();
    bool operator()(char display) const { return m_writable[static_cast<unsigned char>(display)]; }

private:
    bool m_writable[256] {};
};

// Returns the message for a display character that WritableChars refuses.
std::string UnwritableMessage(char display);

} // namespace quillet::fxtconv
