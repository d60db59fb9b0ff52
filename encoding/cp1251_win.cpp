// The code page through the system's own converter, for a Windows build
// without Qt.

#include "encoding/cp1251backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace quillet::encoding {

namespace {

constexpr UINT kCodePage = 1251;

} // namespace

char32_t CodePageToUnicode(unsigned char byte)
{
    const char c = static_cast<char>(byte);
    wchar_t w[2] = {};
    const int n = ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, &c, 1, w, 2);
    return n == 1 ? static_cast<char32_t>(w[0]) : 0xFFFD;
}

int UnicodeToCodePage(char32_t cp)
{
    wchar_t w[2];
    int units = 1;
    if (cp >= 0x10000) {
        w[0] = static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        w[1] = static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        units = 2;
    } else {
        w[0] = static_cast<wchar_t>(cp);
    }
    char out[4];
    BOOL usedDefault = FALSE;
    // No best fit: a character the code page lacks is refused, never
    // written as a look-alike.
    const int n = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, w, units, out, sizeof out,
                                        nullptr, &usedDefault);
    if (n != 1 || usedDefault)
        return -1;
    return static_cast<unsigned char>(out[0]);
}

char32_t UnicodeUpper(char32_t cp)
{
    if (cp >= 0x10000)
        return cp;
    wchar_t w = static_cast<wchar_t>(cp);
    ::CharUpperBuffW(&w, 1);
    return static_cast<char32_t>(w);
}

std::string CodePageConverterName()
{
    return "Win32";
}

} // namespace quillet::encoding
