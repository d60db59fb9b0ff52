#pragma once

// UTF-8 <-> Windows-1251 for whole texts, with the position of the first
// character that cannot be converted. The code page itself comes from Qt's
// converter; the tables are built once.

#include <string>
#include <string_view>

namespace fxtconv {

// Appends the Windows-1251 bytes of text to out as UTF-8. Never fails: every
// byte of the code page has a character.
void AppendCp1251AsUtf8(std::string &out, std::string_view text);

// Why a UTF-8 text could not become Windows-1251.
struct Utf8Problem
{
    int column = 0;       // 1-based, counted in characters
    std::string message;  // UTF-8, names the character or the bytes
};

// Converts UTF-8 text to Windows-1251 into out. Returns true on success;
// false, with problem filled in, at the first malformed UTF-8 sequence or
// the first character the code page cannot hold (out is then incomplete).
bool Utf8ToCp1251(std::string_view text, std::string &out, Utf8Problem *problem);

// Returns how many characters the valid UTF-8 text holds.
int Utf8Length(std::string_view text);

// Returns a character of the code page for a message: the character in
// quotes and its code point, such as "Ь" (U+042C); control characters by
// code point only.
std::string DescribeCp1251Char(char ch);

} // namespace fxtconv
