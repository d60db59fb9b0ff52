#pragma once

// The translator's commands on the rows' states (document/rowstates.h), as
// the changes they make: marking rows reviewed or needing review, a note,
// and the source text a translation is remembered to be made from. The
// caller hands each change to the row edits (RowEdits::setStates, a step of
// the history, or noteStates for bookkeeping), so undo, Modified and the
// observers follow as for any edit.

#include "document/documenttable.h"
#include "document/rowstates.h"
#include "translation/translationstates.h"

#include <span>
#include <string_view>

namespace quillet::translation {

// Returns the change that toggles "reviewed" on the document rows rows
// (rows without a name are left out): when every one of them is reviewed,
// the mark comes off; otherwise each is marked reviewed, "needs review"
// comes off, and while a source is open the row remembers its source text
// as the one its translation was made from.
document::StateChanges ToggleReviewed(const document::DocumentTable &document, const document::RowStates &states,
                                      const TranslationStates &translation, std::span<const int> rows);

// Returns the change that toggles "needs review" on the document rows
// rows: when every one of them needs review, the mark comes off and, while
// a source is open, the row remembers its source text (the translator has
// looked at it against that text); otherwise each is marked needs review
// and "reviewed" comes off.
document::StateChanges ToggleNeedsReview(const document::DocumentTable &document, const document::RowStates &states,
                                         const TranslationStates &translation, std::span<const int> rows);

// Returns the change that gives document row row the note (UTF-8;
// an empty note takes it away).
document::StateChanges NoteChange(const document::DocumentTable &document, const document::RowStates &states, int row,
                                  std::string_view note);

// Returns the bookkeeping after the texts of rows were typed: each row now
// translated against the open source (not untranslated), not marked needs
// review, remembers its source text as the one its translation was made
// from. Empty without a source.
document::StateChanges SourcesOfTranslatedRows(const document::DocumentTable &document,
                                               const document::RowStates &states,
                                               const TranslationStates &translation, std::span<const int> rows);

// Returns the change that marks needs review each row whose remembered
// source text differs from its text in the open source (a new version of
// the source opened without the old one): "reviewed" comes off, and the
// remembered text stays, to show what changed. Rows already marked are
// left as they are.
document::StateChanges ChangedSources(const document::DocumentTable &document, const document::RowStates &states,
                                      const TranslationStates &translation);

} // namespace quillet::translation
