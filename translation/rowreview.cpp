/*
 * Works out what a command would change in the rows' marks, notes and remembered source texts,
 * without applying it. A row's number leads to its name in the document, the name to its state,
 * and a copy of that state is edited and paired with the one before. The toggles and the note
 * share one loop for this, while the two functions that compare source texts run their own and
 * record only rows that need a change. Setting one of the two review marks here clears the other.
 */
#include "translation/rowreview.h"

#include "translation/translationcheck.h"

namespace quillet::translation {

using document::NeedsReview;
using document::Reviewed;
using document::RowState;
using document::StateChanges;

namespace {

// Returns whether every named row of rows has mark.
bool allHave(const document::DocumentTable &document, const document::RowStates &states, std::span<const int> rows,
             uint8_t mark)
{
    // Stays false when no row has a name, so an empty selection does not count as fully marked.
    bool any = false;
    for (int row : rows) {
        const std::string_view name = document.row(row).name;
        if (name.empty())
            continue;
        // One named row without the mark settles it: with two rows marked and one not, the toggle
        // marks all three rather than clearing two.
        if (!(states.marks(name) & mark))
            return false;
        any = true;
    }
    return any;
}

// Adds row going from its state to after.
void addChange(StateChanges &changes, const document::DocumentTable &document, const document::RowStates &states,
               int row, const RowState &after)
{
    const std::string_view name = document.row(row).name;
    changes.add(name, states.state(name), document::ViewOf(after), row);
}

// Makes the row remember its text in the open source, when it has one.
void rememberSource(RowState &state, const TranslationStates &translation, int row)
{
    if (const std::optional<std::string_view> text = translation.sourceTextOf(row))
        state.source = std::string(*text);
}

// Returns the change of every named row of rows by change (state, row).
template<typename Change>
StateChanges changeEach(const document::DocumentTable &document, const document::RowStates &states,
                        std::span<const int> rows, Change &&change)
{
    StateChanges changes;
    for (int row : rows) {
        const std::string_view name = document.row(row).name;
        if (name.empty())
            continue;
        // An owned copy is edited, so states still holds the old state when addChange looks it up
        // as the "before" side.
        RowState state = states.state(name).owned();
        change(state, row);
        addChange(changes, document, states, row, state);
    }
    return changes;
}

} // namespace

StateChanges ToggleReviewed(const document::DocumentTable &document, const document::RowStates &states,
                            const TranslationStates &translation, std::span<const int> rows)
{
    // Decided once for the whole selection, before any row is handled, so all its rows go the same
    // way.
    const bool off = allHave(document, states, rows, Reviewed);
    return changeEach(document, states, rows, [&](RowState &state, int row) {
        if (off) {
            state.marks &= static_cast<uint8_t>(~Reviewed);
            return;
        }
        // The source text is remembered together with the mark, so ChangedSources can later tell
        // that the text has moved on since this review.
        state.marks = static_cast<uint8_t>((state.marks & ~NeedsReview) | Reviewed);
        rememberSource(state, translation, row);
    });
}

StateChanges ToggleNeedsReview(const document::DocumentTable &document, const document::RowStates &states,
                               const TranslationStates &translation, std::span<const int> rows)
{
    const bool off = allHave(document, states, rows, NeedsReview);
    return changeEach(document, states, rows, [&](RowState &state, int row) {
        if (off) {
            state.marks &= static_cast<uint8_t>(~NeedsReview);
            // Without this, the row would keep its older remembered text, and ChangedSources would
            // mark it again for a difference already looked at.
            rememberSource(state, translation, row);
            return;
        }
        // The remembered source is left alone here: the row still waits to be checked against the
        // text it was made from.
        state.marks = static_cast<uint8_t>((state.marks & ~Reviewed) | NeedsReview);
    });
}

StateChanges NoteChange(const document::DocumentTable &document, const document::RowStates &states, int row,
                        std::string_view note)
{
    // A one-row list lets the shared loop do the work; a row without a name gives an empty change.
    const int one[] = {row};
    return changeEach(document, states, one, [&](RowState &state, int) { state.note = note; });
}

StateChanges SourcesOfTranslatedRows(const document::DocumentTable &document, const document::RowStates &states,
                                     const TranslationStates &translation, std::span<const int> rows)
{
    StateChanges changes;
    if (!translation.hasSource())
        return changes;
    for (int row : rows) {
        // The document may have more rows than translation covers, so the number is checked before
        // it is used there.
        if (row >= translation.rowCount())
            continue;
        const uint8_t flags = translation.flags(row);
        const std::optional<std::string_view> source = translation.sourceTextOf(row);
        if (!source || (flags & (Untranslated | NeedsReviewMark)))
            continue;
        const std::string_view name = document.row(row).name;
        const document::RowStateView now = states.state(name);
        // Equal texts are not recorded, so typing again in a row that is up to date adds no
        // change. A row that remembers nothing compares unequal and gets its first source.
        if (now.source == source)
            continue;
        RowState after = now.owned();
        after.source = std::string(*source);
        addChange(changes, document, states, row, after);
    }
    return changes;
}

StateChanges ChangedSources(const document::DocumentTable &document, const document::RowStates &states,
                            const TranslationStates &translation)
{
    StateChanges changes;
    // Without any states there is no remembered text to compare with.
    if (!translation.hasSource() || states.isEmpty())
        return changes;
    for (int row = 0; row < document.rowCount() && row < translation.rowCount(); ++row) {
        const std::string_view name = document.row(row).name;
        if (name.empty())
            continue;
        const document::RowStateView now = states.state(name);
        const std::optional<std::string_view> source = translation.sourceTextOf(row);
        // A row needs both texts to be judged. Skipping those already marked means a second run,
        // after the changes are applied, finds nothing more.
        if (!now.source || !source || *now.source == *source || (now.marks & NeedsReview))
            continue;
        RowState after = now.owned();
        // Remembering "Sword" while the source says "Long sword", a reviewed row becomes needs
        // review and still remembers "Sword".
        after.marks = static_cast<uint8_t>((after.marks & ~Reviewed) | NeedsReview);
        addChange(changes, document, states, row, after);
    }
    return changes;
}

} // namespace quillet::translation
