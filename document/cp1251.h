#pragma once

// Case rules and display of the Windows-1251 code page, derived once from
// Unicode through Qt's code page converter.

#include <string>
#include <string_view>

namespace quillet {

// Returns ch upper-cased by the code page's rules: Latin a-z and every small
// Cyrillic letter whose capital the code page holds; other bytes unchanged.
char UpperCp1251(char ch);

// Returns the 256-byte table behind UpperCp1251, indexed by unsigned byte,
// for loops over many names.
const char *UpperCp1251Table();

// Returns text with every byte upper-cased as UpperCp1251 does.
std::string UpperCp1251(std::string_view text);

// Returns Windows-1251 bytes as UTF-8, for messages.
std::string Cp1251ToUtf8(std::string_view text);

} // namespace quillet
