#pragma once

// Updating a translation to a new version of its source text. Against the
// old source (or, without it, the source texts the rows remember having
// been translated from):
//
// - a translated row whose source text changed is marked needs review and
//   remembers the text it was translated from, so the change can be shown;
// - a row still holding the old source text (left untranslated) takes the
//   new one;
// - an entry new in the source is added, untranslated with its text, after
//   the row of the entry before it in the new source (at the top when none
//   is before it);
// - an entry the new source lacks is gone: listed, and removed with its
//   state when asked;
// - a new entry whose text is the old text of exactly one gone translated
//   row is taken as that row renamed: it is added with the gone row's
//   translation and note, marked needs review;
// - every other translated row remembers its source text, so that the next
//   update needs no old source.
//
// The editor's File > "Update From New Source..." and fxtconv update both
// carry out an update planned here.

#include "document/documenttable.h"
#include "document/rowedits.h"
#include "document/rowstates.h"

#include <string>
#include <vector>

namespace quillet::translation {

class SourceUpdate
{
public:
    // Plans the update of document, with its states, from oldSource
    // (nullptr: the remembered source texts stand in for it) to newSource.
    // Reads the tables only while planning; none is kept.
    SourceUpdate(const document::DocumentTable &document, const document::RowStates &states,
                 const document::DocumentTable *oldSource, const document::DocumentTable &newSource);

    // The names (Windows-1251, as the document spells them) of the rows
    // whose source text changed, in document order; markedChanged() of them
    // are marked needs review, the others take the new text.
    const std::vector<std::string> &changed() const { return m_changed; }
    int markedChanged() const { return m_marked; }
    // The entries added, in the new source's order (its spelling).
    const std::vector<std::string> &added() const { return m_addedNames; }
    // Of those, the ones taken as a gone row renamed: (old name, new name).
    const std::vector<std::pair<std::string, std::string>> &renamed() const { return m_renamed; }
    // The rows whose entries the new source lacks, in document order.
    const std::vector<std::string> &gone() const { return m_goneNames; }
    // Returns whether the update changes nothing at all.
    bool changesNothing(bool removeGone) const;

    // Carries the update out on the document of edits (the one planned
    // for, unchanged since) as one undo step "Update From New Source",
    // removing the gone rows and their states when removeGone.
    void apply(document::RowEdits &edits, bool removeGone) const;

    // Returns what the update did, for the user (UTF-8): "2 rows changed
    // (marked needs review), 3 entries added (1 renamed), 1 entry gone
    // (removed)".
    std::string summary(bool removeGone) const;

private:
    struct Added
    {
        int sourceRow;
        std::string text;
    };
    // Where the added rows go in the document once the gone rows are (or
    // are not) removed: indices of the grown document, ascending, with the
    // rows in the same order.
    void placeAdded(bool removeGone, std::vector<int> &at, std::vector<document::Row> &rows) const;

    std::vector<std::string> m_changed;
    int m_marked = 0; // of the changed rows, those marked needs review
    std::vector<std::string> m_addedNames;
    std::vector<std::pair<std::string, std::string>> m_renamed;
    std::vector<std::string> m_goneNames;
    std::vector<int> m_goneRows;
    std::vector<std::pair<int, std::string>> m_texts; // rows left as the old source, with the new text
    document::StateChanges m_states;
    document::StateChanges m_goneStates; // the gone rows' states taken away
    std::vector<Added> m_added;
    std::vector<int32_t> m_documentRowOf; // per new source row: the document row of its name, or -1
};

} // namespace quillet::translation
