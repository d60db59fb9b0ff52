#pragma once

// Checking a translation against its original, row by row: whether a text
// is still untranslated, whether its tokens differ from the original's,
// and whether its name is too long for the game. The editor's source
// column and fxtconv's check --source both read rows through these calls,
// so they agree on every finding. Texts are Windows-1251 bytes in display
// form.

#include "document/rowstates.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::translation {

// A game text key holds 7 characters and its terminator; the game's loader
// reads at most 7.
constexpr size_t kMaxNameLength = 7;

// Returns whether name is longer than the game reads.
inline bool IsNameTooLong(std::string_view name) { return name.size() > kMaxNameLength; }

// What a row of the translation is, as bits; 0 for a row with nothing to
// say.
enum RowFlag : uint8_t {
    Untranslated = 1,   // the text is empty, or equal to the source text and not reviewed
    TokenProblem = 2,   // tokens missing or extra against the source text
    OnlyInDocument = 4, // a source is open and holds no entry of this name
    NameTooLong = 8,    // more than kMaxNameLength characters
    // The translator's marks of the row (document/rowstates.h), beside
    // what the checks find.
    NeedsReviewMark = 16,
    ReviewedMark = 32,
};

// The flags that make a row a problem (Next Problem, "problems K").
constexpr uint8_t kProblemFlags = TokenProblem | OnlyInDocument | NameTooLong;

// A reviewed row: the translator has looked at it and accepts it as it is.
// A reviewed row is never flagged with a kind of finding a translator may
// rightly accept: today a text left as its source (never Untranslated; an
// empty text still is); a check of such a kind (length, end punctuation)
// adds its flag to kAcceptedWhenReviewed, and computes its flags through
// AcceptingReview (or asks IsReviewed). Token and name problems are never
// accepted.
constexpr uint8_t kAcceptedWhenReviewed = 0;

// Returns whether a row with marks (RowMark bits, as RowStates::marks gives
// them for its name) is reviewed.
constexpr bool IsReviewed(uint8_t marks) { return (marks & document::Reviewed) != 0; }

// Returns findings less the kinds a reviewed row accepts, when marks say it
// is reviewed.
constexpr uint8_t AcceptingReview(uint8_t findings, uint8_t marks)
{
    return IsReviewed(marks) ? static_cast<uint8_t>(findings & ~kAcceptedWhenReviewed) : findings;
}

// Returns whether translation holds exactly the tokens of original, each
// kind as often (known and unknown tokens by their text, key tokens by
// their whole "~k~~NAME~", every unclosed "~" as one kind); order is not
// compared. The same answer as CompareTokens(...).empty(), faster.
bool SameTokens(std::string_view original, std::string_view translation);

// Returns the flags of a row named name with text. sourceText: the text of
// the source entry of the same name, nullptr when there is none;
// sourceOpen: whether a source is being compared at all (without one, only
// NameTooLong and the marks are found); marks: the row's RowMark bits, which
// come back as NeedsReviewMark and ReviewedMark. Rows with an empty name
// are never written and get 0.
uint8_t RowFlagsOf(std::string_view name, std::string_view text, const std::string_view *sourceText,
                   bool sourceOpen, uint8_t marks = 0);

// Returns what the flags of such a row mean, one UTF-8 sentence per
// finding, tokens named with their counts ("\"~n~\" missing: 1 in the
// source, 0 here"), and then its marks ("needs review"); empty when there
// is nothing to say.
std::vector<std::string> DescribeRow(std::string_view name, std::string_view text,
                                     const std::string_view *sourceText, bool sourceOpen, uint8_t marks = 0);

// The sentences for the marks.
inline constexpr const char *kNeedsReviewSaid = "needs review";
inline constexpr const char *kReviewedSaid = "reviewed";

// The sentence for a name longer than the game reads.
std::string NameTooLongMessage(std::string_view name);

// The sentence for a source entry the translation lacks.
std::string OnlyInSourceMessage(std::string_view name);

} // namespace quillet::translation
