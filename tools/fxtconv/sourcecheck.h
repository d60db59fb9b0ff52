#pragma once

// The check of a translation against its original (check --source): every
// row the editor's source column would mark, by the editor's own rules.

#include "document/rowstates.h"
#include "tools/fxtconv/linemessage.h"
#include "translation/checkkinds.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet::fxtconv {

// Returns the findings of the FXT bytes translation against the FXT bytes
// original, both read with the loaded font map: per row of the translation
// (at its line of translationName) an untranslated text, tokens missing or
// extra, a name the original lacks; per entry of the original (at its line
// of originalName) a name the translation lacks, and a name the original
// refuses (a duplicate, an "="). Names longer than the game reads are left
// to CheckFxt. Then, at the column where each is found, what the kinds of
// check that are on in settings find in each translated row (an
// inconsistent row names the rows whose translation differs). With the
// translation's states, a row marked needs review is a finding too, and a
// reviewed row's text may stay its source's and is spared the kinds of
// check a translator may accept. Sorted by file (the translation first)
// and line; empty when the two agree.
std::vector<FileMessage> CheckAgainstSource(std::string_view original, const std::string &originalName,
                                            std::string_view translation, const std::string &translationName,
                                            const translation::CheckSettings &settings = {},
                                            const document::RowStates *states = nullptr);

} // namespace quillet::fxtconv
