#pragma once

// The spelling check of an FXT file (check --spelling): every misspelt word
// of its texts, as the editor marks them.

#include "tools/fxtconv/linemessage.h"

#include <string_view>
#include <vector>

namespace quillet::spelling {
class SpellChecker;
}

namespace quillet::fxtconv {

// Returns a finding 'word "…"' (UTF-8, the word as the editor shows it) at
// the line and column of each misspelt word of the FXT bytes, read with the
// loaded font map, in file order; empty when there is none.
std::vector<LineMessage> CheckSpelling(std::string_view fxtBytes, spelling::SpellChecker &checker);

} // namespace quillet::fxtconv
