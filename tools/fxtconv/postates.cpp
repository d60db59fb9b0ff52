#include "tools/fxtconv/postates.h"

namespace quillet::fxtconv {

using document::NeedsReview;
using document::Reviewed;

void PutRowState(PoOutMessage &out, std::string_view original, std::optional<std::string_view> translation,
                 const document::RowStateView &state, std::optional<std::string> previous)
{
    const bool leftAsSource = translation && *translation == original;
    out.fuzzy = (state.marks & NeedsReview) || (leftAsSource && !(state.marks & Reviewed));
    out.previousId.reset();
    if (previous && (state.marks & NeedsReview)) // gettext keeps a previous msgid for fuzzy messages
        out.previousId = std::move(previous);
    out.comment.clear();
    std::string_view note = state.note;
    while (!note.empty()) {
        const size_t end = note.find('\n');
        std::string_view line = note.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.comment.append(line);
        out.comment.push_back('\n');
        note = end == std::string_view::npos ? std::string_view() : note.substr(end + 1);
    }
    if (state.marks & Reviewed) {
        out.comment.append(kReviewedComment);
        out.comment.push_back('\n');
    }
}

MessageState StateOfMessage(std::string_view id, std::string_view str, bool fuzzy, bool hasPrevious,
                            std::string_view comments)
{
    MessageState s;
    bool reviewed = false;
    while (!comments.empty()) {
        const size_t end = comments.find('\n');
        const std::string_view line = comments.substr(0, end);
        comments = end == std::string_view::npos ? std::string_view() : comments.substr(end + 1);
        if (line == kReviewedComment) {
            reviewed = true;
            continue;
        }
        if (!s.note.empty())
            s.note.push_back('\n');
        s.note.append(line);
    }
    // A text left as its source that is not fuzzy was accepted so (export
    // writes it fuzzy unless reviewed).
    if (!fuzzy && !str.empty() && str == id)
        reviewed = true;
    if (fuzzy && (hasPrevious || str != id || reviewed))
        s.marks = NeedsReview;
    else if (reviewed)
        s.marks = Reviewed;
    // A message that is not fuzzy is a translation of its msgid, whatever
    // it was translated from before.
    if (fuzzy && hasPrevious)
        s.source = MessageState::Source::Previous;
    else if (!fuzzy && !str.empty() && (str != id || reviewed))
        s.source = MessageState::Source::Id;
    return s;
}

} // namespace quillet::fxtconv
