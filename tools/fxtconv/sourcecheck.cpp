#include "tools/fxtconv/sourcecheck.h"

#include "document/fxtlines.h"
#include "document/translationcheck.h"
#include "encoding/gxt2rus.h"
#include "tools/fxtconv/fxtrows.h"

#include <algorithm>

namespace quillet::fxtconv {

namespace {

struct Entry
{
    int line;
    std::string name;
    std::string text; // display form
};

// Reads the named entries of FXT bytes, each name once; refusals go to
// refused.
std::vector<Entry> ReadEntries(std::string_view bytes, NameRules &names, std::vector<LineMessage> &refused)
{
    std::vector<Entry> entries;
    document::ForEachFxtLine(bytes, [&](int number, std::string_view raw) {
        document::FxtEntry e = document::ParseFxtLine(raw);
        if (!e.isEntry || e.name.empty())
            return;
        if (auto refusal = names.check(number, e.name, static_cast<int>(e.contentOffset) + 1)) {
            refused.push_back(std::move(*refusal));
            return;
        }
        entries.push_back({number, std::string(e.name), GXT2Rus::GameToDisplay(std::string(e.text))});
    });
    return entries;
}

} // namespace

std::vector<FileMessage> CheckAgainstSource(std::string_view original, const std::string &originalName,
                                            std::string_view translation, const std::string &translationName)
{
    NameRules sourceNames;
    std::vector<LineMessage> sourceRefused;
    const std::vector<Entry> source = ReadEntries(original, sourceNames, sourceRefused);
    std::vector<bool> matched(source.size(), false);

    std::vector<FileMessage> findings;
    NameRules translationNames;
    std::vector<LineMessage> translationRefused; // CheckFxt reports these
    for (const Entry &row : ReadEntries(translation, translationNames, translationRefused)) {
        std::optional<size_t> at = sourceNames.find(row.name);
        std::string_view sourceText;
        if (at) {
            matched[*at] = true;
            sourceText = source[*at].text;
        }
        const std::string tooLong = document::NameTooLongMessage(row.name);
        for (std::string &said : document::DescribeRow(row.name, row.text, at ? &sourceText : nullptr, true))
            if (said != tooLong)
                findings.push_back({translationName, {row.line, 0, std::move(said)}});
    }
    for (size_t i = 0; i < source.size(); ++i)
        if (!matched[i])
            findings.push_back({originalName, {source[i].line, 0,
                                               document::OnlyInSourceMessage(source[i].name)}});
    for (LineMessage &m : sourceRefused)
        findings.push_back({originalName, std::move(m)});
    std::stable_sort(findings.begin(), findings.end(), [&](const FileMessage &a, const FileMessage &b) {
        const bool aFirst = a.file == translationName, bFirst = b.file == translationName;
        if (aFirst != bFirst)
            return aFirst;
        return a.where.line < b.where.line;
    });
    return findings;
}

} // namespace quillet::fxtconv
