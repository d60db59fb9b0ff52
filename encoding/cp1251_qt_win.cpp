// Windows-1251 bytes as Qt text and back through the system's converter:
// Qt for Windows is built without ICU, so Qt has no converter of its own
// for this code page there.

#include "encoding/cp1251.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <QString>

namespace quillet::encoding {

namespace {

constexpr UINT kCodePage = 1251;

} // namespace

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

} // namespace quillet::encoding
