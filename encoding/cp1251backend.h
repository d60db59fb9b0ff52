#pragma once

// The code page converter under encoding/cp1251.h: on Windows the system's
// own (cp1251_win.cpp; Qt for Windows has no Windows-1251 converter), else
// Qt's (cp1251_qt.cpp). Both must give the same answer for every byte and
// character.

#include <string>

namespace quillet::encoding {

// Returns the character of a Windows-1251 byte, or U+FFFD when the code page
// has none for it. Never fails.
char32_t CodePageToUnicode(unsigned char byte);

// Returns the Windows-1251 byte that writes cp, or -1 when the code page
// cannot write it (no best-fit replacements). Never fails.
int UnicodeToCodePage(char32_t cp);

// Returns the simple (one-to-one) upper-case mapping of cp; cp itself when
// it has none. Never fails.
char32_t UnicodeUpper(char32_t cp);

// Returns the name of the converter, for test reports ("Qt", "Win32").
std::string CodePageConverterName();

} // namespace quillet::encoding
