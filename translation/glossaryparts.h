#pragma once

// What the two readers of glossary files share.

#include "translation/glossaryfile.h"

#include <string>
#include <string_view>

namespace quillet::translation {

// Throws GlossaryRefused for the file name at line: "Cannot read glossary
// "<name>": line N: <what>".
[[noreturn]] void RefuseGlossary(const std::string &name, int line, const std::string &what);

// Returns UTF-8 text as Windows-1251 bytes, its spaces at both ends
// dropped; refuses the file at line when a character cannot be held.
std::string GlossaryText(std::string_view utf8, const std::string &name, int line);

// Returns the glossary of a TBX file's bytes (glossarytbx.cpp).
Glossary ParseTbx(std::string_view bytes, const std::string &name);

} // namespace quillet::translation
