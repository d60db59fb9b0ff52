/*
 * Plans how a translation follows a new version of its source, then carries the plan out. The
 * constructor matches rows by name in two passes: over the document, sorting its rows into
 * changed, untouched and gone, and over the new source, collecting entries the document lacks and
 * pairing them with gone rows of the same old text. The results are kept as row numbers, names and
 * state changes, which hold only while the document stays as planned. apply replays them in a
 * fixed order within one history group, and summary and changesNothing read the same lists.
 */
#include "translation/sourceupdate.h"

#include "translation/nameindex.h"

#include <algorithm>
#include <unordered_map>

namespace quillet::translation {

using document::NeedsReview;
using document::Reviewed;
using document::RowState;
using document::RowStateView;

namespace {

// A row the new source lacks, as a renamed entry may take it up.
struct GoneRow
{
    // The row number and views lead into the tables and states given to the constructor; the
    // struct serves only while it runs.
    int row;
    std::string_view name, text, note;
    std::optional<std::string_view> from; // the source text it was translated from
};

} // namespace

SourceUpdate::SourceUpdate(const document::DocumentTable &document, const document::RowStates &states,
                           const document::DocumentTable *oldSource, const document::DocumentTable &newSource)
{
    NameIndex newNames, oldNames;
    newNames.build(newSource);
    if (oldSource)
        oldNames.build(*oldSource);
    m_documentRowOf.assign(static_cast<size_t>(newSource.rowCount()), -1);
    // The gone translated rows by the text they were translated from.
    std::unordered_multimap<std::string_view, GoneRow> goneByText;

    for (int r = 0; r < document.rowCount(); ++r) {
        const document::RowView row = document.row(r);
        if (row.name.empty())
            continue;
        const RowStateView state = states.state(row.name);
        std::optional<std::string_view> oldText;
        if (oldSource) {
            const int i = oldNames.find(*oldSource, row.name);
            if (i >= 0)
                oldText = oldSource->row(i).text;
        }
        // What the row would hold were it untranslated, and what its
        // translation was made from.
        const std::optional<std::string_view> asSource = oldSource ? oldText : state.source;
        // The row's own remembered text comes before the old source, since a translation may be
        // older than that version: one made from "Sword" and not checked since is still compared
        // with "Sword".
        const std::optional<std::string_view> from = state.source ? state.source : oldText;
        // A reviewed row whose text equals the source, such as a name kept as it is, counts as
        // translated and is not overwritten.
        const bool leftAsSource = !row.text.empty() && asSource && row.text == *asSource && !(state.marks & Reviewed);
        const bool translated = !row.text.empty() && !leftAsSource;

        const int j = newNames.find(newSource, row.name);
        if (j < 0) {
            if (!asSource)
                continue; // never in a source: not gone from one
            // Rows are visited in ascending order, so this list is sorted, which the binary search
            // in placeAdded relies on.
            m_goneRows.push_back(r);
            m_goneNames.emplace_back(row.name);
            if (!state.isEmpty())
                m_goneStates.add(row.name, state, {}, r);
            // An empty source text is no evidence of a rename, as it would match any blank new
            // entry.
            if (translated && from && !from->empty())
                goneByText.emplace(*from, GoneRow {r, row.name, row.text, state.note, from});
            continue;
        }
        m_documentRowOf[static_cast<size_t>(j)] = r;
        const std::string_view newText = newSource.row(j).text;
        if (leftAsSource) {
            // Nothing was translated here, so "Sword" simply becomes "Long sword", listed as
            // changed but without a needs review mark.
            if (*asSource != newText) {
                m_texts.emplace_back(r, std::string(newText));
                m_changed.emplace_back(row.name);
            }
            continue;
        }
        if (!translated || !from)
            continue; // nothing typed yet, or no telling what it was made from
        RowState after = state.owned();
        const bool changed = *from != newText;
        if (changed)
            after.marks = static_cast<uint8_t>((after.marks & ~Reviewed) | NeedsReview);
        // A changed row keeps the text it was made from, so the difference can be shown; an
        // unchanged one takes the new text as its base for the next update.
        after.source = std::string(changed ? *from : newText);
        if (document::ViewOf(after) == state)
            continue; // marked so already (an update run again)
        m_states.add(row.name, state, document::ViewOf(after), r);
        if (changed) {
            m_changed.emplace_back(row.name);
            ++m_marked;
        }
    }

    for (int j = 0; j < newSource.rowCount(); ++j) {
        const document::RowView entry = newSource.row(j);
        if (entry.name.empty() || m_documentRowOf[static_cast<size_t>(j)] >= 0)
            continue;
        // Starts as untranslated, holding the source text, unless a gone row supplies a
        // translation below.
        Added added {j, std::string(entry.text)};
        const auto renamed = goneByText.find(entry.text);
        if (renamed != goneByText.end()) {
            const GoneRow &gone = renamed->second;
            added.text = gone.text;
            // Built from an empty state, so a "reviewed" mark on the gone row does not carry over
            // to the new name.
            RowState after;
            after.marks = NeedsReview;
            after.note = gone.note;
            after.source = std::string(*gone.from);
            m_states.add(entry.name, states.state(entry.name), document::ViewOf(after));
            m_renamed.emplace_back(gone.name, entry.name);
            // Taken out of the map so that one gone row is not handed to two new entries.
            goneByText.erase(renamed);
        }
        m_added.push_back(std::move(added));
        m_addedNames.emplace_back(entry.name);
    }
}

bool SourceUpdate::changesNothing(bool removeGone) const
{
    // m_goneStates needs no test of its own: a state is added there only along with a row in
    // m_goneRows.
    return m_states.empty() && m_texts.empty() && m_added.empty() && (!removeGone || m_goneRows.empty());
}

void SourceUpdate::placeAdded(bool removeGone, std::vector<int> &at, std::vector<document::Row> &rows) const
{
    // Each added entry goes after the document row of the nearest entry
    // before it in the new source, counted once the gone rows are out.
    auto place = [&](int documentRow) {
        if (!removeGone)
            return documentRow;
        // Counts the gone rows above this one: with rows 2 and 5 gone, document row 6 moves up to
        // 4.
        const auto before = std::lower_bound(m_goneRows.begin(), m_goneRows.end(), documentRow);
        return documentRow - static_cast<int>(before - m_goneRows.begin());
    };
    struct Placed
    {
        int at;
        size_t added;
    };
    std::vector<Placed> placed;
    placed.reserve(m_added.size());
    // Entries that come before any matched one keep 0 and so go to the top.
    int after = 0;
    size_t next = 0;
    for (size_t j = 0; j < m_documentRowOf.size() && next < m_added.size(); ++j) {
        // A matched entry moves the insertion point to just below its row. New entries that follow
        // one another share that point, and unnamed source rows, which are not in m_added, are
        // passed over.
        if (m_documentRowOf[j] >= 0)
            after = place(m_documentRowOf[j]) + 1;
        else if (m_added[next].sourceRow == static_cast<int>(j))
            placed.push_back({after, next++});
    }
    // In document order (a translation may order its rows otherwise than
    // its source), then as indices of the grown document.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) { return a.at < b.at; });
    at.clear();
    rows.clear();
    for (size_t i = 0; i < placed.size(); ++i) {
        // Each row inserted earlier pushes the later ones down by one, so points 3, 3, 5 become
        // rows 3, 4, 7. The stable sort kept the two at 3 in source order.
        at.push_back(placed[i].at + static_cast<int>(i));
        rows.push_back({m_addedNames[placed[i].added], m_added[placed[i].added].text});
    }
}

void SourceUpdate::apply(document::RowEdits &edits, bool removeGone) const
{
    auto group = edits.history().group("Update From New Source");
    if (!m_texts.empty())
        edits.changeCells(
            [this](document::DocumentTable &table) {
                document::CellChanges old;
                old.reserve(m_texts.size());
                for (const auto &[row, text] : m_texts) {
                    // The old text must be recorded before setText replaces it.
                    old.add(row, 1, table.row(row).text);
                    table.setText(row, text);
                }
                return old;
            },
            "Update Texts");
    // Texts and states go first because their row numbers are those of planning, which removing
    // rows would shift. States of renamed entries can be set before their rows exist, as they are
    // kept by name.
    edits.setStates(m_states, "Mark Changed Rows");
    if (removeGone) {
        edits.setStates(m_goneStates, "Forget Gone Entries");
        edits.removeRowsAt(m_goneRows, "Remove Gone Entries");
    }
    // Must get the same removeGone as the removal above, since the positions count on the gone
    // rows being out or still in.
    std::vector<int> at;
    std::vector<document::Row> rows;
    placeAdded(removeGone, at, rows);
    edits.placeRows(std::move(at), std::move(rows), "Add New Entries");
}

std::string SourceUpdate::summary(bool removeGone) const
{
    auto count = [](size_t n, const char *one, const char *many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string s = count(m_changed.size(), "row changed", "rows changed");
    // m_marked counts changed rows only; renamed entries are marked too but are reported with the
    // added ones.
    if (!m_changed.empty())
        s += " (" + std::to_string(m_marked) + " marked needs review)";
    s += ", " + count(m_added.size(), "entry added", "entries added");
    if (!m_renamed.empty())
        s += " (" + std::to_string(m_renamed.size()) + " renamed)";
    s += ", " + count(m_goneRows.size(), "entry gone", "entries gone");
    if (!m_goneRows.empty())
        s += removeGone ? " (removed)" : " (kept)";
    return s;
}

} // namespace quillet::translation
