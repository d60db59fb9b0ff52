#pragma once

// The one place where the window turns the core's Windows-1251 bytes into
// Qt text and back.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Returns Windows-1251 bytes as text. Never fails: every byte has a character.
QString FromCp1251(std::string_view bytes);

// Returns text as Windows-1251 bytes, or nothing when a character of it has
// no place in that code page.
std::optional<std::string> ToCp1251(const QString &text);
