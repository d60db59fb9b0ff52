#pragma once

namespace quillet::encoding {

// Returns the value of the hexadecimal digit c (either case), -1 when c is
// no such digit.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace quillet::encoding
