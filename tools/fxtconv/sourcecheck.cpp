#include "tools/fxtconv/sourcecheck.h"

#include "translation/translationcheck.h"
#include "tools/fxtconv/fxtrows.h"

#include <algorithm>

namespace quillet::fxtconv {

std::vector<FileMessage> CheckAgainstSource(std::string_view original, const std::string &originalName,
                                            std::string_view translation, const std::string &translationName)
{
    const FxtRows source = ReadFxtRows(original);
    std::vector<bool> matched(source.rows.size(), false);

    std::vector<FileMessage> findings;
    // The translation's refused names are CheckFxt's to report.
    const FxtRows rows = ReadFxtRows(translation);
    for (const FxtRow &row : rows.rows) {
        if (row.name.empty())
            continue;
        std::optional<size_t> at = source.find(row.name);
        std::string_view sourceText;
        if (at) {
            matched[*at] = true;
            sourceText = source.rows[*at].text;
        }
        const std::string tooLong = translation::NameTooLongMessage(row.name);
        for (std::string &said : translation::DescribeRow(row.name, row.text, at ? &sourceText : nullptr, true))
            if (said != tooLong)
                findings.push_back({translationName, {row.line, 0, std::move(said)}});
    }
    for (size_t i = 0; i < source.rows.size(); ++i)
        if (!source.rows[i].name.empty() && !matched[i])
            findings.push_back({originalName, {source.rows[i].line, 0,
                                               translation::OnlyInSourceMessage(source.rows[i].name)}});
    for (const LineMessage &m : source.errors)
        findings.push_back({originalName, m});
    std::stable_sort(findings.begin(), findings.end(), [&](const FileMessage &a, const FileMessage &b) {
        const bool aFirst = a.file == translationName, bFirst = b.file == translationName;
        if (aFirst != bFirst)
            return aFirst;
        return a.where.line < b.where.line;
    });
    return findings;
}

} // namespace quillet::fxtconv
