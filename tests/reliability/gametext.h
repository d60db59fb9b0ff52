#pragma once

#include <cstddef>
#include <string>

namespace reliability {

// Returns a text in game codes of the given length that uses every glyph
// code 0x21..0xAF in turn from seed on, so that large files pass every
// conversion path.
inline std::string GameText(size_t length, size_t seed)
{
    std::string t(length, ' ');
    for (size_t i = 0; i < length; ++i)
        t[i] = static_cast<char>(0x21 + (seed + i) % (0xB0 - 0x21));
    return t;
}

} // namespace reliability
