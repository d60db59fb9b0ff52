#pragma once

// The source text a document is translated from, and every document row's
// state against it (see translationcheck.h), kept up to date row by row as
// the document changes, with the counts the status bar shows and the steps
// to the next untranslated or problem row. The source is read-only: it is
// read once and never written. Without a source only names that are too
// long are found.

#include "document/documenttable.h"
#include "document/rowstates.h"
#include "encoding/lookalikes.h"
#include "translation/checkkinds.h"
#include "translation/nameindex.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::files {
struct IoLimits;
}

namespace quillet::translation {

struct TranslationCounts
{
    int sourceEntries = 0;  // named entries of the source
    int translated = 0;     // of those, rows of the document neither untranslated nor needing review
    int untranslated = 0;   // rows of the document flagged Untranslated
    int problems = 0;       // rows of the document with any of kProblemFlags
    int onlyInSource = 0;   // source entries the document lacks
    std::array<int, kCheckKindCount> checks {}; // rows failing each kind that is on
    int needsReview = 0;    // rows of the document marked needs review
    int reviewed = 0;       // rows of the document marked reviewed
    bool operator==(const TranslationCounts &) const = default;
};

class TranslationStates
{
public:
    // Reads the FXT file at path as the source, by the same rules and font
    // map as any FXT file, and computes every row of document against it.
    // Throws PlatformError as LoadFxtFile does (a duplicate name included);
    // nothing is changed then, an open source included. The read spends
    // limits when given.
    void openSource(const std::string &path, const document::DocumentTable &document,
                    files::IoLimits *limits = nullptr);
    // Takes source as the source (for tests and benchmarks).
    void setSource(document::DocumentTable source, std::string path, const document::DocumentTable &document);
    // Forgets the source; only long names are found from now on.
    void closeSource(const document::DocumentTable &document);

    bool hasSource() const { return m_open; }
    const std::string &sourcePath() const { return m_path; }
    const document::DocumentTable &source() const { return m_source; }

    // Reads the rows' marks from states (not owned; it must outlive their
    // use, or be set back to nullptr); nullptr: no row has marks. Call
    // recompute afterwards.
    void setRowStates(const document::RowStates *states) { m_rowStates = states; }

    // Computes every row of document again (a document read or replaced).
    void recompute(const document::DocumentTable &document);
    // The cells of row changed (typed, replaced, undone).
    void rowChanged(const document::DocumentTable &document, int row);
    // A row was inserted at row / removed from row.
    void rowInserted(const document::DocumentTable &document, int row);
    void rowRemoved(int row);
    // The states of changes changed; each change's row says where its
    // name stands. Returns the rows whose flags it computed again, or
    // nothing when it computed every row again (many changes, or one whose
    // row did not hold its name).
    std::optional<std::vector<int>> statesChanged(const document::DocumentTable &document,
                                                  const document::StateChanges &changes);

    // Returns the number of document rows the states are kept for.
    int rowCount() const { return static_cast<int>(m_flags.size()); }
    // Returns the flags of document row row (RowFlag bits).
    uint8_t flags(int row) const { return m_flags[static_cast<size_t>(row)]; }
    // Returns the kinds of check (CheckBit bits) document row row fails.
    uint16_t checks(int row) const;
    // Returns the findings of row's checks in words.
    std::vector<CheckFinding> describeChecks(const document::DocumentTable &document, int row) const;
    // Whether the last change (rowChanged, rowInserted, rowRemoved) changed
    // the checks of rows other than its own (an inconsistency that came or
    // went for a whole group of rows).
    bool lastChangeReachedOtherRows() const { return m_othersChanged; }

    // The kinds that are on and the length share; setting them computes
    // every row again.
    const CheckSettings &checkSettings() const { return m_settings; }
    void setCheckSettings(const CheckSettings &settings, const document::DocumentTable &document);
    // Returns the source row of the same name as document row row, or -1.
    int sourceRowOf(int row) const { return m_open ? m_match[static_cast<size_t>(row)] : -1; }
    // Returns the document row whose name is that of source row
    // sourceRow, or -1 (found again after rows came or went).
    int documentRowOfSource(int sourceRow) const;
    // Returns the source text of document row row; nothing without one.
    std::optional<std::string_view> sourceTextOf(int row) const;
    // Returns the source row whose name equals name without regard to
    // case, or -1.
    int findSourceName(std::string_view name) const;

    const TranslationCounts &counts() const { return m_counts; }

    // Returns the first row after from (before it when !forward) whose
    // flags meet mask, wrapping at the ends and coming back to from last;
    // -1 when no row does. from may be -1 (start at the first / last row).
    int step(int from, uint8_t mask, bool forward) const;
    // The same for the rows that fail any kind of check in mask.
    int stepChecks(int from, uint16_t mask, bool forward) const;

    // Returns the source rows whose names the document lacks, in source
    // order.
    std::vector<int> onlyInSourceRows() const;

    // A source row the document lacks, and the index it takes in the
    // document grown by all of them.
    struct Placement
    {
        int at;
        int sourceRow;
        bool operator==(const Placement &) const = default;
    };
    // Returns where the rows of onlyInSourceRows() go, ascending by at: each
    // right after the document row of the nearest source row before it that
    // the document has (before every row when there is none), those that
    // follow the same row in source order.
    std::vector<Placement> placeMissingRows() const;

private:
    void buildIndex();
    // Returns the source row named name, trying the source row hint first:
    // a translation mostly keeps the order of its source.
    int findSourceNameNear(std::string_view name, int hint) const;
    // Returns the hint for row: the source row after the previous row's.
    int hintFor(int row) const;
    void computeRow(const document::DocumentTable &document, int row, int hint, uint8_t &flags, int32_t &match) const;
    void count(uint8_t flags, int32_t match, int sign);
    // The checks of a row just computed, and their part of the counts.
    void checkRow(const document::DocumentTable &document, size_t i);
    void countChecks(size_t i, int sign);
    // Returns the first row after from meeting has, as step does.
    template <typename Has>
    int stepWhere(int from, bool forward, Has has) const;
    // Groups the source rows that share a text, for the consistency check.
    void groupSourceTexts();
    int groupOf(int32_t match) const { return match >= 0 ? m_sourceGroup[static_cast<size_t>(match)] : -1; }
    // Returns whether the rows of group g disagree, and how many of them are
    // translated (they count as inconsistent then).
    bool groupDisagrees(int g) const { return m_groups[static_cast<size_t>(g)].translations.size() > 1; }
    bool rowGroupDisagrees(size_t i) const;
    int inconsistentRowsOf(int g) const
    {
        return groupDisagrees(g) ? m_groups[static_cast<size_t>(g)].translated : 0;
    }
    // The source row kept for document row i; without a source, a slot
    // that always holds -1.
    int32_t &matchOf(size_t i) { return m_open ? m_match[i] : (m_noMatch = -1); }

    bool m_open = false;
    const document::RowStates *m_rowStates = nullptr;
    std::string m_path;
    document::DocumentTable m_source;
    NameIndex m_names; // of the source
    std::vector<uint8_t> m_matched;              // per source row: document rows of its name
    std::vector<uint8_t> m_flags;                // per document row
    std::vector<int32_t> m_match;                // per document row, while a source is open
    int32_t m_noMatch = -1;
    TranslationCounts m_counts;

    CheckSettings m_settings;
    encoding::CyrillicLookAlikes m_lookAlikes; // of the map when the rows were last computed
    std::vector<uint16_t> m_checks; // per document row: the kinds it fails, Inconsistent aside
    // Source rows of one text (groups of two and more): the hash of each
    // distinct text their translated document rows hold, with how many.
    struct TextGroup
    {
        std::vector<std::pair<uint64_t, int>> translations;
        int translated = 0;
    };
    std::vector<int32_t> m_sourceGroup; // per source row: its group, or -1
    std::vector<TextGroup> m_groups;
    std::vector<uint64_t> m_textHash; // per document row in a group and translated: its text's hash, else 0
    bool m_othersChanged = false;
    // Per source row, its document row; made when first asked for after
    // the rows moved.
    mutable std::vector<int32_t> m_rowOfSource;
    mutable bool m_rowOfSourceStale = true;
};

} // namespace quillet::translation
