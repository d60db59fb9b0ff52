// The code page through the system's own converter, on Windows; with Qt
// also the bytes as Qt text, since Qt for Windows is built without ICU and
// has no converter of its own for this code page there.

#include "encoding/cp1251backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#ifdef QT_CORE_LIB
#include "encoding/cp1251.h"

#include <QString>
#endif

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

#ifdef QT_CORE_LIB

QString FromCp1251(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // One UTF-16 unit per byte: the code page is single-byte, and its one
    // unassigned byte (0x98) comes back as U+0098, as Qt's converter gives it.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    const int n = ::MultiByteToWideChar(kCodePage, 0, bytes.data(), static_cast<int>(bytes.size()),
                                        reinterpret_cast<wchar_t *>(text.data()), static_cast<int>(text.size()));
    text.resize(n);
    return text;
}

std::optional<std::string> ToCp1251(const QString &text)
{
    if (text.isEmpty())
        return std::string();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int units = static_cast<int>(text.size());
    // At most one byte per UTF-16 unit. No best fit: a character the code
    // page lacks (or a lone surrogate) refuses the whole text.
    std::string bytes(static_cast<size_t>(units), '\0');
    BOOL usedDefault = FALSE;
    const int n = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, units, bytes.data(), units,
                                        nullptr, &usedDefault);
    if (n != units || usedDefault)
        return std::nullopt;
    return bytes;
}

#endif // QT_CORE_LIB

} // namespace quillet::encoding
