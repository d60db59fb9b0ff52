#pragma once

// UTF-8 and UTF-16 for the wide-character calls of the Win32 API, shared by
// the Windows side of the file layer and the Windows registry backend.
// Windows only.

#ifdef _WIN32

#include <string>

namespace quillet::files {

// Sets wide to utf8 in UTF-16. Returns false when utf8 is not valid UTF-8.
bool WideFromUtf8(const std::string &utf8, std::wstring &wide);

// Returns wide in UTF-8; "" when it cannot be converted.
std::string NarrowFromWide(const std::wstring &wide);

} // namespace quillet::files

#endif // _WIN32
