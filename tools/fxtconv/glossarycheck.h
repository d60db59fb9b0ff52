#pragma once

// The glossary check of a translation (check --source A --glossary G): each
// row whose source text holds a glossary term while its translation holds
// none of the forms of the agreed translation.

#include "tools/fxtconv/linemessage.h"

#include <string_view>
#include <vector>

namespace quillet::translation {
class GlossaryMatcher;
}

namespace quillet::fxtconv {

// Returns a finding 'glossary: "TERM" is translated as "AGREED"' at the
// line and text column of each row of the FXT bytes translation whose row
// of the same name in the FXT bytes original holds a term of glossary that
// the translation's text misses, both read with the loaded font map, in
// file order; empty when every term is translated as agreed.
std::vector<LineMessage> CheckGlossary(std::string_view original, std::string_view translation,
                                       const translation::GlossaryMatcher &glossary);

} // namespace quillet::fxtconv
