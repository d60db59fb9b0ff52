/*
 * Pairs the rows of two FXT files by name, ignoring case, and asks the glossary matcher about each
 * pair of texts; only the original's names enter the index.
 */
#include "tools/fxtconv/glossarycheck.h"

#include "tools/fxtconv/fxtrows.h"
#include "translation/glossary.h"

namespace quillet::fxtconv {

std::vector<LineMessage> CheckGlossary(std::string_view original, std::string_view translation,
                                       const translation::GlossaryMatcher &glossary)
{
    const std::vector<FxtRow> sources = ReadFxtRows(original).rows;
    NameRules names;
    names.reserve(sources.size());
    std::vector<size_t> sourceOf; // the row of each name taken, in the order taken
    // check returns nothing for a name it takes, so sourceOf grows in step with the places find
    // returns: rows "", A, B give {1, 2}, and B, at place 1, leads to row 2.
    for (size_t i = 0; i < sources.size(); ++i)
        if (!sources[i].name.empty() && !names.check(sources[i].line, sources[i].name, 1))
            sourceOf.push_back(i);
    std::vector<LineMessage> findings;
    for (const FxtRow &row : ReadFxtRows(translation).rows) {
        const std::optional<size_t> taken = names.find(row.name);
        if (!taken || row.name.empty())
            continue;
        if (const std::optional<int> miss = glossary.firstMiss(sources[sourceOf[*taken]].text, row.text))
            findings.push_back({row.line, row.textColumn, translation::GlossaryMissMessage(glossary.term(*miss))});
    }
    return findings;
}

} // namespace quillet::fxtconv
