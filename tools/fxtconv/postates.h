#pragma once

// The rows' states (document/rowstates.h) in a PO catalogue, as translation
// tools keep them: needs review is "#, fuzzy", the source text a
// translation was made from is gettext's previous msgid ("#| msgid"), the
// note is the translator's comments ("# ..."), and reviewed is a comment
// line of ours, "# quillet: reviewed" (gettext's tools keep comments and
// drop flags they do not know). A text left as its source is written fuzzy
// unless reviewed, so gettext's statistics count what the editor counts.

#include "document/rowstates.h"
#include "tools/fxtconv/poadapter.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillet::fxtconv {

// The translator comment line that marks a message reviewed.
inline constexpr std::string_view kReviewedComment = "quillet: reviewed";

// Fills in the fuzzy flag, the previous msgid and the comment of out, a
// message whose msgid is original and msgstr translation (nothing when the
// translation lacks the entry), for a row of state. previous: the state's
// source text as the catalogue writes it (UTF-8), or nothing; it is written
// for a row that needs review.
void PutRowState(PoOutMessage &out, std::string_view original, std::optional<std::string_view> translation,
                 const document::RowStateView &state, std::optional<std::string> previous);

// What a message of the catalogue says of its row's state.
struct MessageState
{
    uint8_t marks = 0;
    std::string note; // UTF-8
    // Where the source text the translation was made from comes from:
    // the previous msgid, the msgid itself (a translation that is not
    // fuzzy is one of its msgid), or nowhere.
    enum class Source { None, Previous, Id } source = Source::None;
};

// Returns the state of the row a message gives: fuzzy is needs review (but
// for a text left as its source with no previous msgid and no mark of
// ours, which is how such a text is exported), our comment line is
// reviewed, and so is a text left as its source that is not fuzzy; the
// other comment lines are the note.
MessageState StateOfMessage(std::string_view id, std::string_view str, bool fuzzy, bool hasPrevious,
                            std::string_view comments);

} // namespace quillet::fxtconv
