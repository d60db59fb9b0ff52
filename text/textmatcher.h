#pragma once

// Finding text in the cells of the document: plain or regular-expression
// patterns, case, whole words, and look-alike letters. By default two
// characters match when the current font map writes them with the same game
// code, since a saved and reopened file cannot tell them apart (the Cyrillic
// "Р" comes back as the Latin "P"). Cells are Windows-1251 bytes; the
// pattern comes from the user as text.

#include <QRegularExpression>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::encoding {
class CyrillicLookAlikes;
}

namespace quillet::text {

// What a search looks at: names, texts, both of them, the source texts
// a translation is made from, or all three.
enum class SearchScope { Names, Texts, Both, Source, All };

struct SearchOptions
{
    SearchScope scope = SearchScope::Both;
    bool matchCase = false;
    bool wholeWords = false;
    bool regularExpression = false;
    bool exactLetters = false; // off: look-alike letters match
    // The cells are shown with Cyrillic look-alike letters (see
    // encoding/lookalikes.h): exact letters are compared as shown.
    bool shownWithLookAlikes = false;
    bool operator==(const SearchOptions &) const = default;
};

// A match in a cell: byte offset and length.
struct MatchSpan
{
    int start = 0;
    int length = 0;
    bool operator==(const MatchSpan &) const = default;
};

// Returns the bytes the current font map writes with the same game code as
// ch, ch included, in byte order. A character the map cannot write at all
// (it would be saved as a space) only matches itself.
std::string LookAlikes(char ch);

class TextMatcher
{
public:
    // A matcher that matches nothing.
    TextMatcher() = default;
    // Builds a matcher for pattern under the current font map. An empty
    // pattern, or one with a character Windows-1251 cannot hold, matches
    // nothing; a regular expression that does not compile is invalid.
    TextMatcher(const QString &pattern, const SearchOptions &options);

    const SearchOptions &options() const { return m_options; }
    const QString &pattern() const { return m_pattern; }

    // Returns whether every cell this matcher matches is also matched by
    // previous (a plain pattern typed further), so a search can look only
    // at the cells previous found.
    bool narrows(const TextMatcher &previous) const;
    bool searchesNames() const
    {
        return m_options.scope == SearchScope::Names || m_options.scope == SearchScope::Both
            || m_options.scope == SearchScope::All;
    }
    bool searchesTexts() const
    {
        return m_options.scope == SearchScope::Texts || m_options.scope == SearchScope::Both
            || m_options.scope == SearchScope::All;
    }
    bool searchesSource() const
    {
        return m_options.scope == SearchScope::Source || m_options.scope == SearchScope::All;
    }

    // Returns whether the matcher can match anything.
    bool isActive() const { return m_active; }
    // Returns false for a regular expression that does not compile.
    bool isValid() const { return m_errorString.isEmpty(); }
    // Returns why the regular expression does not compile; empty otherwise.
    const QString &errorString() const { return m_errorString; }

    // Returns every match in cell, in order and not overlapping.
    std::vector<MatchSpan> matches(std::string_view cell) const;
    // Returns the number of matches in cell.
    int count(std::string_view cell) const;

    // Returns the bytes that replace match in cell: replacement as it
    // stands, or for a regular expression with \1 ... \9 standing for its
    // captures and \\ for a backslash. Returns nothing when the result holds
    // a character Windows-1251 cannot hold.
    std::optional<std::string> replacementFor(std::string_view cell, const MatchSpan &match,
                                              const QString &replacement) const;

    // Replaces every match in cell, writing the new cell into out only when
    // something matched (out is otherwise left as it was), so one out serves
    // many cells. Returns the matches replaced, or -1 when a replacement
    // cannot be written in Windows-1251 (out is then unchanged).
    int replaceAllInto(std::string_view cell, const QString &replacement, std::string &out) const;

private:
    // Calls onMatch(span, regexMatch) for each match from byte from on, in
    // order and not overlapping, until it returns false. regexMatch is null
    // for a plain pattern. The cell is folded or decoded once.
    template <typename OnMatch>
    void scan(std::string_view cell, int from, OnMatch &&onMatch) const;
    bool isWholeWord(std::string_view cell, const MatchSpan &match) const;
    // The replacement's bytes, encoded once for many cells.
    const std::optional<std::string> &encodedReplacement(const QString &replacement) const;
    std::optional<std::string> expanded(const QRegularExpressionMatch &match, const QString &replacement) const;

    SearchOptions m_options;
    QString m_pattern;
    bool m_active = false;
    QString m_errorString;
    // Plain patterns: m_accept[k][b] says whether the cell byte b matches
    // pattern byte k, with case and look-alike letters as the options ask.
    std::string m_patternBytes;
    std::vector<std::array<unsigned char, 256>> m_accept;
    bool m_onlyItself = true; // every pattern byte matches only itself
    QRegularExpression m_regex;
    // The letters cells are shown with, when exact letters are compared as
    // shown; shared by the copies of one matcher.
    std::shared_ptr<const encoding::CyrillicLookAlikes> m_shownAs;
    mutable QString m_replacementText;
    mutable std::optional<std::string> m_replacementBytes;
    mutable bool m_replacementReady = false;
};

} // namespace quillet::text
