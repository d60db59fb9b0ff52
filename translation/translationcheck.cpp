/*
 * Decides what is to be said of one row, as flag bits and as UTF-8 sentences. RowFlagsOf works
 * from the name, the two texts and the marks, and asks SameTokens whether the tokens agree;
 * DescribeRow calls RowFlagsOf and puts the bits it gets into words, so the two cannot differ. No
 * result is kept between calls: the one state is SameTokens' per-thread buffers, filled again by
 * each comparison that reaches them.
 */
#include "translation/translationcheck.h"

#include "encoding/cp1251.h"
#include "text/tokenreader.h"

#include <algorithm>

namespace quillet::translation {

namespace {

// Puts the kinds of the tokens of text into kinds, one entry per token, as
// CountTokens counts them; runs is room for the reading.
void TokenKinds(std::string_view text, std::vector<text::TokenRun> &runs, std::vector<std::string_view> &kinds)
{
    kinds.clear();
    text::ReadTokens(text, runs);
    for (const text::TokenRun &run : runs) {
        if (run.kind == text::RunKind::Unclosed)
            kinds.push_back("~");
        else if (run.kind != text::RunKind::Text)
            kinds.push_back(text::RunText(text, run));
    }
    // Once sorted, two lists are equal when each kind occurs as often in both, whatever the order:
    // "~r~ ~n~" and "~n~ ~r~" both give "~n~", "~r~".
    std::sort(kinds.begin(), kinds.end());
}

} // namespace

bool SameTokens(std::string_view original, std::string_view translation)
{
    if (original == translation)
        return true;
    const bool a = text::HasTokens(original);
    if (a != text::HasTokens(translation))
        return false;
    if (!a)
        return true;
    // Kept from call to call: a pass over a million rows allocates nothing.
    thread_local std::vector<text::TokenRun> runs;
    thread_local std::vector<std::string_view> left, right;
    TokenKinds(original, runs, left);
    TokenKinds(translation, runs, right);
    return left == right;
}

uint8_t RowFlagsOf(std::string_view name, std::string_view text, const std::string_view *sourceText,
                   bool sourceOpen, uint8_t marks)
{
    if (name.empty())
        return 0;
    uint8_t flags = IsNameTooLong(name) ? NameTooLong : 0;
    // Needs review wins when both marks are set, so a row comes back with at most one of the two
    // flags.
    if (marks & document::NeedsReview)
        flags |= NeedsReviewMark;
    else if (IsReviewed(marks))
        flags |= ReviewedMark;
    if (!sourceOpen)
        return flags;
    if (!sourceText)
        return flags | OnlyInDocument | (text.empty() ? Untranslated : 0);
    // Being equal to the source is forgiven here and not through kAcceptedWhenReviewed, because
    // that mask would clear the flag from an empty text too.
    if (text.empty() || (text == *sourceText && !IsReviewed(marks)))
        flags |= Untranslated;
    // An empty text is compared as well: against a source of "~n~" it gets Untranslated and
    // TokenProblem, 1 | 2 = 3.
    if (!SameTokens(*sourceText, text))
        flags |= TokenProblem;
    return AcceptingReview(flags, marks);
}

std::string NameTooLongMessage(std::string_view name)
{
    return "name \"" + encoding::Cp1251ToUtf8(name) + "\" is longer than the game reads (" + std::to_string(name.size())
        + " characters, at most " + std::to_string(kMaxNameLength) + ")";
}

std::string OnlyInSourceMessage(std::string_view name)
{
    return "\"" + encoding::Cp1251ToUtf8(name) + "\" is only in the source text";
}

std::vector<std::string> DescribeRow(std::string_view name, std::string_view text,
                                     const std::string_view *sourceText, bool sourceOpen, uint8_t marks)
{
    std::vector<std::string> said;
    const uint8_t flags = RowFlagsOf(name, text, sourceText, sourceOpen, marks);
    if (flags & NameTooLong)
        said.push_back(NameTooLongMessage(name));
    if (flags & OnlyInDocument)
        said.push_back("\"" + encoding::Cp1251ToUtf8(name) + "\" is not in the source text");
    if (flags & Untranslated)
        said.push_back(text.empty() ? "untranslated: the text is empty"
                                    : "untranslated: the text is the source text");
    if (flags & TokenProblem) {
        // TokenProblem is set only past the null test in RowFlagsOf, so sourceText points to a
        // text here.
        for (const text::TokenDifference &d : text::CompareTokens(*sourceText, text)) {
            const std::string token =
                d.token == "~" ? "\"~\" left open" : "\"" + encoding::Cp1251ToUtf8(d.token) + "\"";
            said.push_back(token + (d.found < d.expected ? " missing" : " extra") + ": "
                           + std::to_string(d.expected) + " in the source, " + std::to_string(d.found) + " here");
        }
    }
    if (flags & NeedsReviewMark)
        said.push_back(kNeedsReviewSaid);
    if (flags & ReviewedMark)
        said.push_back(kReviewedSaid);
    return said;
}

} // namespace quillet::translation
