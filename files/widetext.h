#pragma once

// UTF-8 and UTF-16 for the wide-character calls of the Win32 API, shared by
// the Windows side of the file layer (file stamps included) and the Windows
// registry backend. Windows only.

#ifdef _WIN32

#include <string>

namespace quillet::files {

// Sets wide to utf8 in UTF-16. Returns false when utf8 is not valid UTF-8.
bool WideFromUtf8(const std::string &utf8, std::wstring &wide);

// Returns wide in UTF-8; "" when it cannot be converted.
std::string NarrowFromWide(const std::wstring &wide);

// Returns the value of the environment variable, a folder; "" when it is
// not set.
std::wstring EnvironmentFolder(const wchar_t *variable);

// Returns path as the system's wide calls take it: read as UTF-8 when it is
// valid UTF-8, otherwise as Windows-1251 (as older settings files hold
// paths). Never fails.
std::wstring WidePath(const std::string &path);

} // namespace quillet::files

#endif // _WIN32
