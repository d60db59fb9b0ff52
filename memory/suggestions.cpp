/*
 * Turns index matches into translations, which come from the caller's translationOf rather than
 * from the stored units, so a document row can answer with its current text. Both functions pass
 * over units that have nothing to offer and rely on the order the index returns.
 */
#include "memory/suggestions.h"

#include <algorithm>

namespace quillet::memory {

namespace {

// Candidates looked at for the few suggestions shown: rows of the
// document that are not translated yet fall away.
constexpr size_t kLookedAt = 64;

} // namespace

std::vector<Suggestion> Suggest(const MemoryIndex &index, const MemoryUnits &units, std::string_view source,
                                const TranslationOf &translationOf, size_t count, int minPercent)
{
    std::vector<Suggestion> found;
    for (const MemoryIndex::Match &m : index.lookup(units, source, minPercent, kLookedAt)) {
        // Tested before translationOf is called, so no translation is fetched in vain and a count
        // of 0 gives an empty list.
        if (found.size() == count)
            break;
        std::optional<std::string> translation = translationOf(m.unit);
        if (!translation || translation->empty())
            continue;
        // Matches come best first, so the one already kept rates at least as high.
        if (std::any_of(found.begin(), found.end(), [&](const Suggestion &s) { return s.translation == *translation; }))
            continue;
        Suggestion s;
        s.percent = m.percent;
        s.source = std::string(units.source(m.unit));
        s.translation = std::move(*translation);
        s.origin = units.origin(m.unit);
        // The spans are offsets into the memory's text, not the row's, and stay valid when s is
        // moved. A 100 % match has none.
        if (m.percent < 100)
            s.differences = DifferingSpans(s.source, source);
        found.push_back(std::move(s));
    }
    return found;
}

std::optional<std::string> ExactTranslation(const MemoryIndex &index, const MemoryUnits &units,
                                            std::string_view source, const TranslationOf &translationOf)
{
    // Units come in ascending order, so an untranslated first match just passes the turn to the
    // next.
    for (uint32_t i : index.exact(units, source)) {
        std::optional<std::string> translation = translationOf(i);
        if (translation && !translation->empty())
            return translation;
    }
    return std::nullopt;
}

} // namespace quillet::memory
