/*
 * Compares a translation with its original row by row and lists what differs as messages with file
 * and line. Both files are read into rows, and each translation row is looked up by name in the
 * original. Missing names, token differences and row states are reported first. The rows that
 * count as translated are then collected for the kinds of check, which need the whole set at once
 * to spot one source text translated in several ways. A last sort puts the findings in reading
 * order.
 */
#include "tools/fxtconv/sourcecheck.h"

#include "encoding/lookalikes.h"
#include "translation/translationcheck.h"
#include "tools/fxtconv/fxtrows.h"

#include <algorithm>
#include <unordered_map>

namespace quillet::fxtconv {

namespace {

// A translated row of the translation with its source text.
struct TranslatedRow
{
    // The pointer and the view borrow from the two FxtRows in CheckAgainstSource, which must stay
    // alive and unchanged while these are used.
    const FxtRow *row;
    std::string_view source;
    bool reviewed; // marked reviewed in the translation's states
};

// Appends what the kinds of check find in the translated rows, each at its
// line and column.
void addCheckFindings(const std::vector<TranslatedRow> &rows, const translation::CheckSettings &settings,
                      const std::string &translationName, std::vector<FileMessage> &findings)
{
    const encoding::CyrillicLookAlikes lookAlikes;
    // The rows of each source text, for the consistency check.
    std::unordered_map<std::string_view, std::vector<size_t>> bySource;
    // Indexes are grouped before any row is checked, since a row must be compared with later rows
    // as well as earlier ones.
    for (size_t i = 0; i < rows.size(); ++i)
        bySource[rows[i].source].push_back(i);
    for (size_t i = 0; i < rows.size(); ++i) {
        translation::RowContext context;
        context.source = rows[i].source;
        context.translation = rows[i].row->text;
        context.settings = &settings;
        context.lookAlikes = &lookAlikes;
        context.reviewed = rows[i].reviewed;
        std::vector<std::string_view> others;
        // The group includes the row itself, which the equal text skips. With one source
        // translated as A, A and B, the first row gets one other name and one other translation,
        // while the third gets two names but still one translation.
        for (size_t k : bySource[rows[i].source]) {
            const std::string_view text = rows[k].row->text;
            if (text == context.translation)
                continue;
            context.otherNames.push_back(rows[k].row->name);
            if (std::find(others.begin(), others.end(), text) == others.end())
                others.push_back(text);
        }
        context.otherTranslations = static_cast<int>(others.size());
        for (const translation::CheckFinding &f : translation::DescribeChecks(context, translation::FindChecks(context)))
            findings.push_back({translationName,
                                {rows[i].row->line, rows[i].row->textColumn + static_cast<int>(f.offset), f.words}});
    }
}

} // namespace

std::vector<FileMessage> CheckAgainstSource(std::string_view original, const std::string &originalName,
                                            std::string_view translation, const std::string &translationName,
                                            const translation::CheckSettings &settings,
                                            const document::RowStates *states)
{
    const FxtRows source = ReadFxtRows(original);
    std::vector<bool> matched(source.rows.size(), false);

    std::vector<FileMessage> findings;
    // The translation's refused names are CheckFxt's to report.
    const FxtRows rows = ReadFxtRows(translation);
    std::vector<TranslatedRow> translated;
    for (const FxtRow &row : rows.rows) {
        if (row.name.empty())
            continue;
        // Without a match sourceText stays empty and is not used: DescribeRow gets a null source
        // instead, and the row is left out of the further checks.
        std::optional<size_t> at = source.find(row.name);
        std::string_view sourceText;
        if (at) {
            matched[*at] = true;
            sourceText = source.rows[*at].text;
        }
        // DescribeRow's words are compared with this message to drop it, because CheckFxt reports
        // long names.
        const std::string tooLong = translation::NameTooLongMessage(row.name);
        const uint8_t marks = states ? states->marks(row.name) : 0;
        for (std::string &said : translation::DescribeRow(row.name, row.text, at ? &sourceText : nullptr, true, marks))
            if (said != tooLong && said != translation::kReviewedSaid) // reviewed is no finding
                findings.push_back({translationName, {row.line, 0, std::move(said)}});
        // An untranslated row would only repeat its source, so checking its spaces or numbers
        // against it would say nothing. The marks take part in deciding this.
        if (at && !(translation::RowFlagsOf(row.name, row.text, &sourceText, true, marks) & translation::Untranslated))
            translated.push_back({&row, sourceText, translation::IsReviewed(marks)});
    }
    addCheckFindings(translated, settings, translationName, findings);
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
