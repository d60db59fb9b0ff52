#pragma once

// Suggestions for a row from the translation memory, and the translation a
// 100 % match gives (Fill From Memory).

#include "memory/fuzzymatch.h"
#include "memory/memoryindex.h"
#include "memory/memoryunits.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::memory {

// Matches below this are not offered.
constexpr int kMinimumPercent = 50;

struct Suggestion
{
    int percent = 0;
    std::string source;      // the memory's source text
    std::string translation; // what taking it puts in the row
    int origin = 0;          // the memory entry it came from, kDocumentOrigin for the document
    std::vector<TextSpan> differences; // of source, against the row's source text
};

// Returns the translation of memory unit i, or nothing when it has none to
// offer (a document row still untranslated, or the row asked about).
using TranslationOf = std::function<std::optional<std::string>(size_t unit)>;

// Returns up to count suggestions for a row whose source text is source,
// best first, each translation once (at its best match).
std::vector<Suggestion> Suggest(const MemoryIndex &index, const MemoryUnits &units, std::string_view source,
                                const TranslationOf &translationOf, size_t count = 3,
                                int minPercent = kMinimumPercent);

// Returns the translation of the first unit in the memory's order whose
// source is source and that has one; nothing when there is none.
std::optional<std::string> ExactTranslation(const MemoryIndex &index, const MemoryUnits &units,
                                            std::string_view source, const TranslationOf &translationOf);

} // namespace quillet::memory
