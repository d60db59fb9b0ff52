/*
 * Keeps, for each document row, its source row, flags, check bits and text hash, with totals that
 * are adjusted rather than recounted. A row is handled in a fixed order: computeRow finds match
 * and flags, count adds them to the totals, checkRow fills the check bits and hash, countChecks
 * adds those. To change a row, its old share is first taken back with sign -1, while the old
 * values still stand. Source rows of equal text form groups, through which a change to one row can
 * alter the checks of others. A new source needs its index and groups built before recompute.
 */
#include "translation/translationstates.h"

#include "encoding/cp1251.h"
#include "document/fxtfile.h"
#include "translation/translationcheck.h"

#include <algorithm>

namespace quillet::translation {

namespace {

uint64_t TextHash(std::string_view text)
{
    uint64_t h = 1469598103934665603ull;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    // Folding the high bits down matters because groupSourceTexts takes its starting slot from the
    // low bits.
    return (h ^ (h >> 29)) | 1; // never 0, which stands for no text
}

} // namespace

void TranslationStates::openSource(const std::string &path, const document::DocumentTable &document,
                                   files::IoLimits *limits)
{
    document::DocumentTable source;
    document::LoadFxtFile(path, source, limits); // throws before anything of ours changes
    setSource(std::move(source), path, document);
}

void TranslationStates::setSource(document::DocumentTable source, std::string path,
                                  const document::DocumentTable &document)
{
    m_source = std::move(source);
    m_path = std::move(path);
    m_open = true;
    // buildIndex and groupSourceTexts both stop early while m_open is false, so it is set before
    // them; recompute comes last because it fills the per-source and per-group entries they lay
    // out.
    buildIndex();
    groupSourceTexts();
    recompute(document);
}

void TranslationStates::closeSource(const document::DocumentTable &document)
{
    m_open = false;
    m_path.clear();
    m_source.clear();
    buildIndex();
    groupSourceTexts();
    recompute(document);
}

void TranslationStates::groupSourceTexts()
{
    m_groups.clear();
    m_sourceGroup.assign(static_cast<size_t>(m_source.rowCount()), -1);
    if (!m_open)
        return;
    // Open addressing over the first row of each text: the text's hash in
    // the high 32 bits, that row + 1 in the low ones.
    const int n = m_source.rowCount();
    // There are at least twice as many slots as rows, so a probe always meets an empty one and
    // ends; a power of two lets the mask wrap it. Five rows ask for 12 slots and get 16.
    std::vector<uint64_t> first(std::bit_ceil(static_cast<size_t>(n) * 2 + 2), 0);
    const size_t mask = first.size() - 1;
    for (int j = 0; j < n; ++j) {
        const document::RowView r = m_source.row(j);
        if (r.name.empty() || r.text.empty())
            continue;
        const uint64_t hash = TextHash(r.text);
        size_t at = hash & mask;
        int same = -1;
        for (; first[at]; at = (at + 1) & mask) {
            const int k = static_cast<int>(first[at] & 0xFFFFFFFFu) - 1;
            if ((first[at] >> 32) == (hash >> 32) && m_source.row(k).text == r.text) {
                same = k;
                break;
            }
        }
        if (same < 0) {
            first[at] = (hash >> 32 << 32) | (static_cast<uint64_t>(j) + 1);
            continue;
        }
        // A group is made only when a second row with the text turns up, and the first row joins
        // it then. Texts A, B, A, A give m_sourceGroup 0, -1, 0, 0 and a single group.
        int32_t &group = m_sourceGroup[static_cast<size_t>(same)];
        if (group < 0) {
            group = static_cast<int32_t>(m_groups.size());
            m_groups.emplace_back();
        }
        m_sourceGroup[static_cast<size_t>(j)] = group;
    }
}

void TranslationStates::setCheckSettings(const CheckSettings &settings, const document::DocumentTable &document)
{
    m_settings = settings;
    recompute(document);
}

uint16_t TranslationStates::checks(int row) const
{
    const size_t i = static_cast<size_t>(row);
    // Inconsistent is worked out on reading and not stored: it depends on the other rows of the
    // group, and one edit could otherwise mean rewriting the bits of them all.
    uint16_t bits = m_checks[i];
    if (m_settings.isOn(CheckKind::Inconsistent) && rowGroupDisagrees(i))
        bits |= CheckBit(CheckKind::Inconsistent);
    return bits;
}

std::vector<CheckFinding> TranslationStates::describeChecks(const document::DocumentTable &document, int row) const
{
    const uint16_t bits = checks(row);
    if (!bits)
        return {};
    const size_t i = static_cast<size_t>(row);
    RowContext context;
    // A set bit implies a match: checkRow leaves the bits 0 without one, and Inconsistent needs a
    // hash, which only matched rows get.
    context.source = m_source.row(m_match[i]).text;
    context.translation = document.row(row).text;
    context.settings = &m_settings;
    context.lookAlikes = &m_lookAlikes;
    context.reviewed = (m_flags[i] & ReviewedMark) != 0;
    if (bits & CheckBit(CheckKind::Inconsistent)) {
        const int g = groupOf(m_match[i]);
        // The row's own text is among the distinct ones, hence the - 1: three translations in the
        // group leave two others. Collecting the names takes a pass over all document rows.
        context.otherTranslations = static_cast<int>(m_groups[static_cast<size_t>(g)].translations.size()) - 1;
        for (size_t r = 0; r < m_textHash.size(); ++r)
            if (r != i && m_textHash[r] && m_textHash[r] != m_textHash[i] && groupOf(m_match[r]) == g)
                context.otherNames.push_back(document.row(static_cast<int>(r)).name);
    }
    return DescribeChecks(context, bits);
}

void TranslationStates::checkRow(const document::DocumentTable &document, size_t i)
{
    m_checks[i] = 0;
    if (!m_open)
        return;
    m_textHash[i] = 0;
    const int32_t match = m_match[i];
    if (match < 0 || (m_flags[i] & Untranslated))
        return; // nothing translated to check
    RowContext context;
    context.source = m_source.row(match).text;
    context.translation = document.row(static_cast<int>(i)).text;
    context.settings = &m_settings;
    context.lookAlikes = &m_lookAlikes;
    // A row the translator marked reviewed is spared the kinds a
    // translator may accept.
    context.reviewed = (m_flags[i] & ReviewedMark) != 0;
    m_checks[i] = FindChecks(context);
    // Only a match that belongs to a group gets a hash, so a non-zero hash tells the other methods
    // that groupOf gives a valid group.
    if (groupOf(match) >= 0)
        m_textHash[i] = TextHash(context.translation);
}

void TranslationStates::countChecks(size_t i, int sign)
{
    for (const CheckKindInfo &k : CheckKinds())
        if (m_checks[i] & CheckBit(k.kind))
            m_counts.checks[static_cast<size_t>(k.kind)] += sign;
    if (!m_open || !m_textHash[i])
        return;
    const int g = groupOf(m_match[i]);
    TextGroup &group = m_groups[static_cast<size_t>(g)];
    // One row can tip its whole group, so the difference in inconsistent rows is added, not just
    // sign. Two rows with text A count 0; a third with text B makes it 3, and taking that row back
    // subtracts 3 again.
    const int before = inconsistentRowsOf(g);
    group.translated += sign;
    auto same = std::find_if(group.translations.begin(), group.translations.end(),
                             [&](const std::pair<uint64_t, int> &t) { return t.first == m_textHash[i]; });
    if (same == group.translations.end())
        group.translations.emplace_back(m_textHash[i], sign);
    else if ((same->second += sign) == 0)
        group.translations.erase(same);
    if (m_settings.isOn(CheckKind::Inconsistent))
        m_counts.checks[static_cast<size_t>(CheckKind::Inconsistent)] += inconsistentRowsOf(g) - before;
}

bool TranslationStates::rowGroupDisagrees(size_t i) const
{
    if (!m_open || !m_textHash[i])
        return false;
    const int g = groupOf(m_match[i]);
    return g >= 0 && groupDisagrees(g);
}

void TranslationStates::buildIndex()
{
    m_matched.assign(static_cast<size_t>(m_source.rowCount()), 0);
    m_counts = {};
    m_names.clear();
    if (!m_open)
        return;
    m_names.build(m_source);
    m_counts.sourceEntries = m_names.named();
}

int TranslationStates::findSourceName(std::string_view name) const
{
    return m_open ? m_names.find(m_source, name) : -1;
}

int TranslationStates::documentRowOfSource(int sourceRow) const
{
    if (!m_open || sourceRow < 0 || sourceRow >= m_source.rowCount())
        return -1;
    // Rebuilt only on demand, so a run of edits pays nothing until someone asks. Where several
    // document rows match one source row, the first is kept.
    if (m_rowOfSourceStale) {
        m_rowOfSource.assign(static_cast<size_t>(m_source.rowCount()), -1);
        for (size_t r = 0; r < m_match.size(); ++r)
            if (m_match[r] >= 0 && m_rowOfSource[static_cast<size_t>(m_match[r])] < 0)
                m_rowOfSource[static_cast<size_t>(m_match[r])] = static_cast<int32_t>(r);
        m_rowOfSourceStale = false;
    }
    return m_rowOfSource[static_cast<size_t>(sourceRow)];
}

std::optional<std::string_view> TranslationStates::sourceTextOf(int row) const
{
    const int j = sourceRowOf(row);
    if (j < 0)
        return std::nullopt;
    return m_source.row(j).text;
}

int TranslationStates::findSourceNameNear(std::string_view name, int hint) const
{
    // Source names are unique, so the row at hint is the one when it has the name.
    if (!name.empty() && hint >= 0 && hint < m_source.rowCount()
        && encoding::EqualsIgnoringCaseCp1251(m_source.row(hint).name, name))
        return hint;
    return findSourceName(name);
}

void TranslationStates::computeRow(const document::DocumentTable &document, int row, int hint, uint8_t &flags,
                                   int32_t &match) const
{
    const document::RowView r = document.row(row);
    match = r.name.empty() ? -1 : findSourceNameNear(r.name, hint);
    const std::string_view sourceText = match < 0 ? std::string_view() : m_source.row(match).text;
    const uint8_t marks = m_rowStates && !r.name.empty() ? m_rowStates->marks(r.name) : 0;
    // A null pointer says that the source has no such entry, which RowFlagsOf treats differently
    // from an entry whose text is empty.
    flags = RowFlagsOf(r.name, r.text, match < 0 ? nullptr : &sourceText, m_open, marks);
}

void TranslationStates::count(uint8_t flags, int32_t match, int sign)
{
    if (match >= 0) {
        // Counting per source row lets only the first and the last document row of a name move
        // onlyInSource: with two such rows, removing one takes the count from 2 to 1 and changes
        // nothing else.
        uint8_t &m = m_matched[static_cast<size_t>(match)];
        if (sign > 0 && m++ == 0)
            --m_counts.onlyInSource;
        else if (sign < 0 && --m == 0)
            ++m_counts.onlyInSource;
        // Problem flags do not matter here: a matched row with wrong tokens can count both as
        // translated and as a problem.
        if (!(flags & (Untranslated | NeedsReviewMark)))
            m_counts.translated += sign;
    }
    if (flags & Untranslated)
        m_counts.untranslated += sign;
    if (flags & kProblemFlags)
        m_counts.problems += sign;
    if (flags & NeedsReviewMark)
        m_counts.needsReview += sign;
    if (flags & ReviewedMark)
        m_counts.reviewed += sign;
}

int TranslationStates::hintFor(int row) const
{
    // If the row above matched source row 7, source row 8 is tried first; with no match above, the
    // row's own index is.
    const int before = row > 0 ? sourceRowOf(row - 1) : -1;
    return before >= 0 ? before + 1 : row;
}

void TranslationStates::recompute(const document::DocumentTable &document)
{
    // sourceEntries comes from buildIndex and does not depend on the document, so it outlives the
    // reset. onlyInSource starts from it, and count lowers it when a source row meets its first
    // document row.
    const int sourceEntries = m_counts.sourceEntries;
    m_counts = {};
    m_counts.sourceEntries = sourceEntries;
    m_counts.onlyInSource = sourceEntries;
    std::fill(m_matched.begin(), m_matched.end(), 0);
    // The groups are emptied but not removed, since m_sourceGroup holds indices into them.
    for (TextGroup &group : m_groups)
        group = {};
    m_lookAlikes = encoding::CyrillicLookAlikes();
    const size_t n = static_cast<size_t>(document.rowCount());
    m_flags.resize(n);
    m_checks.assign(n, 0);
    // Without a source no row has a source row: the matches take no memory.
    m_match.resize(m_open ? n : 0);
    m_textHash.assign(m_open ? n : 0, 0);
    if (!m_open) {
        m_match.shrink_to_fit();
        m_textHash.shrink_to_fit();
    }
    // Ascending order matters: hintFor reads the match of row i - 1, which must already be this
    // pass's.
    for (size_t i = 0; i < n; ++i) {
        int32_t &match = matchOf(i);
        computeRow(document, static_cast<int>(i), hintFor(static_cast<int>(i)), m_flags[i], match);
        count(m_flags[i], match, +1);
        checkRow(document, i);
        countChecks(i, +1);
    }
    m_othersChanged = false;
    m_rowOfSourceStale = true;
}

void TranslationStates::rowChanged(const document::DocumentTable &document, int row)
{
    const size_t i = static_cast<size_t>(row);
    int32_t &match = matchOf(i);
    // The group the row leaves and the one it joins, and whether each
    // disagreed before the change.
    const int left = m_open && m_textHash[i] ? groupOf(match) : -1;
    const bool leftBefore = left >= 0 && groupDisagrees(left);
    const int32_t matchBefore = match;
    count(m_flags[i], match, -1);
    countChecks(i, -1);
    computeRow(document, row, hintFor(row), m_flags[i], match);
    if (match != matchBefore)
        m_rowOfSourceStale = true;
    count(m_flags[i], match, +1);
    checkRow(document, i);
    const int joined = m_open && m_textHash[i] ? groupOf(match) : -1;
    // A group other than left has not been touched yet, so its present state is the one before the
    // change. When the row stays in its group, it has already been taken out, so the state saved
    // at the start is used.
    const bool joinedBefore = joined == left ? leftBefore : joined >= 0 && groupDisagrees(joined);
    countChecks(i, +1);
    m_othersChanged = (left >= 0 && groupDisagrees(left) != leftBefore)
        || (joined >= 0 && groupDisagrees(joined) != joinedBefore);
}

void TranslationStates::rowInserted(const document::DocumentTable &document, int row)
{
    const size_t i = static_cast<size_t>(row);
    m_rowOfSourceStale = true;
    // The slots must exist before computeRow writes into them. Nothing is taken back first, since
    // these placeholder values were never counted.
    m_flags.insert(m_flags.begin() + static_cast<std::ptrdiff_t>(i), 0);
    m_checks.insert(m_checks.begin() + static_cast<std::ptrdiff_t>(i), 0);
    if (m_open) {
        m_match.insert(m_match.begin() + static_cast<std::ptrdiff_t>(i), -1);
        m_textHash.insert(m_textHash.begin() + static_cast<std::ptrdiff_t>(i), 0);
    }
    int32_t &match = matchOf(i);
    computeRow(document, row, hintFor(row), m_flags[i], match);
    count(m_flags[i], match, +1);
    checkRow(document, i);
    const int joined = m_open && m_textHash[i] ? groupOf(match) : -1;
    const bool joinedBefore = joined >= 0 && groupDisagrees(joined);
    countChecks(i, +1);
    m_othersChanged = joined >= 0 && groupDisagrees(joined) != joinedBefore;
}

void TranslationStates::rowRemoved(int row)
{
    const size_t i = static_cast<size_t>(row);
    const int left = m_open && m_textHash[i] ? groupOf(m_match[i]) : -1;
    const bool leftBefore = left >= 0 && groupDisagrees(left);
    m_rowOfSourceStale = true;
    // The row's share is taken back from the kept values alone, so no document is needed; the
    // entries are erased only after that.
    count(m_flags[i], matchOf(i), -1);
    countChecks(i, -1);
    m_othersChanged = left >= 0 && groupDisagrees(left) != leftBefore;
    m_flags.erase(m_flags.begin() + static_cast<std::ptrdiff_t>(i));
    m_checks.erase(m_checks.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_open) {
        m_match.erase(m_match.begin() + static_cast<std::ptrdiff_t>(i));
        m_textHash.erase(m_textHash.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

std::optional<std::vector<int>> TranslationStates::statesChanged(const document::DocumentTable &document,
                                                                 const document::StateChanges &changes)
{
    // A few changes are followed row by row; a great many, as a new pass.
    constexpr size_t kRowByRow = 4096;
    std::vector<int> rows;
    bool whole = changes.size() > kRowByRow || rowCount() != document.rowCount();
    // A change whose row does not hold its name is dropped when the document has no such name.
    // Duplicate from checkName means that some row does have it, at a position not known here, and
    // forces the whole pass.
    for (size_t i = 0; i < changes.size() && !whole; ++i) {
        const int row = changes.row(i);
        if (row >= 0 && row < document.rowCount()
            && encoding::EqualsIgnoringCaseCp1251(document.row(row).name, changes.name(i)))
            rows.push_back(row);
        else // no row has its name, or the hint missed it
            whole = document.checkName(changes.name(i)) == document::NameCheck::Duplicate;
    }
    if (whole) {
        recompute(document);
        return std::nullopt;
    }
    for (int row : rows)
        rowChanged(document, row);
    return rows;
}

int TranslationStates::step(int from, uint8_t mask, bool forward) const
{
    return stepWhere(from, forward, [&](int r) { return (m_flags[static_cast<size_t>(r)] & mask) != 0; });
}

int TranslationStates::stepChecks(int from, uint16_t mask, bool forward) const
{
    return stepWhere(from, forward, [&](int r) { return (checks(r) & mask) != 0; });
}

template <typename Has>
int TranslationStates::stepWhere(int from, bool forward, Has has) const
{
    const int n = static_cast<int>(m_flags.size());
    if (n == 0)
        return -1;
    // A start outside the rows is moved one step short of the first candidate: forward from n - 1
    // reaches row 0 first, backward from 0 reaches n - 1.
    if (from < 0 || from >= n)
        from = forward ? n - 1 : 0;
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the backward index from going negative: with 5 rows, from 1 and k 3 give
        // (1 - 3 + 5) % 5 = 3. At k = n the result is from itself, so it is tried last.
        const int r = forward ? (from + k) % n : (from - k % n + n) % n;
        if (has(r))
            return r;
    }
    return -1;
}

std::vector<int> TranslationStates::onlyInSourceRows() const
{
    std::vector<int> rows;
    for (int j = 0; j < m_source.rowCount(); ++j)
        if (!m_matched[static_cast<size_t>(j)] && !m_source.row(j).name.empty())
            rows.push_back(j);
    return rows;
}

std::vector<TranslationStates::Placement> TranslationStates::placeMissingRows() const
{
    if (!m_open)
        return {};
    // The document row of each source row the document has.
    std::vector<int32_t> documentRow(static_cast<size_t>(m_source.rowCount()), -1);
    for (size_t r = 0; r < m_match.size(); ++r)
        if (m_match[r] >= 0 && documentRow[static_cast<size_t>(m_match[r])] < 0)
            documentRow[static_cast<size_t>(m_match[r])] = static_cast<int32_t>(r);
    // Each missing row goes before the document row after its anchor.
    std::vector<Placement> placed;
    int before = 0;
    // With source A, B, C, D and document C, A, the missing B goes after A, at 2, and D after C,
    // at 1. Sorted, and shifted by the rows placed earlier, D takes 1 and B takes 3, which gives
    // C, D, A, B.
    for (int j = 0; j < m_source.rowCount(); ++j) {
        if (documentRow[static_cast<size_t>(j)] >= 0)
            before = documentRow[static_cast<size_t>(j)] + 1;
        else if (!m_matched[static_cast<size_t>(j)] && !m_source.row(j).name.empty())
            placed.push_back({before, j});
    }
    // In document order (a translation may order its rows otherwise than its
    // source), then as indices of the grown document.
    std::stable_sort(placed.begin(), placed.end(), [](const Placement &a, const Placement &b) { return a.at < b.at; });
    for (size_t i = 0; i < placed.size(); ++i)
        placed[i].at += static_cast<int>(i);
    return placed;
}

} // namespace quillet::translation
