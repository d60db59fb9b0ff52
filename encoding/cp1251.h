#pragma once

// The Windows-1251 code page, the one place where its bytes meet Unicode:
// bytes to Qt text and back, to UTF-8 and back (with the position of the
// first character that cannot be written), and the code page's case rules.
// Everything is derived from the system's code page converter: the Win32
// one on Windows, Qt's elsewhere (cp1251backend.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Qt text stays out of the header, so the core that includes it keeps
// Qt's keywords (such as "slots") out of its own code.
class QString;

namespace quillet::encoding {

// Returns Windows-1251 bytes as text (in a build with Qt). Never fails:
// every byte has a character.
QString FromCp1251(std::string_view bytes);

// Returns text as Windows-1251 bytes, or nothing when a character of it has
// no place in that code page.
std::optional<std::string> ToCp1251(const QString &text);

// Returns Windows-1251 bytes as UTF-8, for messages.
std::string Cp1251ToUtf8(std::string_view text);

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

// Returns whether text is well-formed UTF-8 (no overlong forms, surrogates
// or code points above U+10FFFF). Never fails.
bool IsUtf8(std::string_view text);

// Returns a character of the code page for a message: the character in
// quotes and its code point, such as "Ь" (U+042C); control characters by
// code point only.
std::string DescribeCp1251Char(char ch);

// Returns ch upper-cased by the code page's rules: Latin a-z and every small
// Cyrillic letter whose capital the code page holds; other bytes unchanged.
char UpperCp1251(char ch);

// Returns the 256-byte table behind UpperCp1251, indexed by unsigned byte,
// for loops over many names.
const char *UpperCp1251Table();

// Returns text with every byte upper-cased as UpperCp1251 does.
std::string UpperCp1251(std::string_view text);

// Returns whether a and b are equal once upper-cased as UpperCp1251 does:
// how names compare.
bool EqualsIgnoringCaseCp1251(std::string_view a, std::string_view b);

// Returns a 64-bit hash of text upper-cased as UpperCp1251 does, so names
// equal without regard to case hash alike. Never fails.
uint64_t HashIgnoringCaseCp1251(std::string_view text);

} // namespace quillet::encoding
