/*
 * Pairs the rows of an original and its translation by name and hands the pairs to the TMX writer.
 * Errors from both files are gathered first, and one is enough to stop the export with no bytes
 * and zero counts.
 */
#include "tools/fxtconv/tmxexport.h"

#include "memory/tmxwriter.h"
#include "tools/fxtconv/fxtrows.h"

namespace quillet::fxtconv {

TmxExportResult ExportTmx(std::string_view original, const std::string &originalName, std::string_view translation,
                          const std::string &translationName)
{
    TmxExportResult result;
    const FxtRows source = ReadFxtRows(original);
    const FxtRows rows = ReadFxtRows(translation);
    for (const LineMessage &m : source.errors)
        result.errors.push_back({originalName, m});
    for (const LineMessage &m : rows.errors)
        result.errors.push_back({translationName, m});
    if (!result.errors.empty())
        return result;
    std::vector<memory::TmxUnit> units;
    for (const FxtRow &row : source.rows) {
        if (row.name.empty())
            continue;
        const std::optional<size_t> at = rows.find(row.name);
        // A name the translation lacks is passed over silently; it counts neither as a unit nor as
        // skipped.
        if (!at)
            continue;
        const std::string &text = rows.rows[*at].text;
        if (!text.empty() && text != row.text)
            units.push_back({row.name, row.text, text});
    }
    result.bytes = memory::WriteTmx(units, memory::kSourceLanguage, memory::kTargetLanguage, &result.skipped);
    // WriteTmx must have set skipped by now: of 10 pairs with 2 skipped, 8 are counted as written.
    result.units = units.size() - result.skipped;
    return result;
}

} // namespace quillet::fxtconv
