#include "text/textmatcher.h"

#include "encoding/cp1251.h"
#include "encoding/cp1251backend.h"
#include "encoding/gxt2rus.h"
#include "encoding/lookalikes.h"

#include <algorithm>
#include <bitset>

namespace quillet::text {

namespace {

// Windows-1251 bytes as UTF-16, and which bytes are letters, digits or "_".
struct CodePage
{
    std::array<char16_t, 256> unicode {};
    std::array<bool, 256> wordChar {};
    CodePage()
    {
        for (int b = 0; b < 256; ++b) {
            // Every byte of the code page is one character of the BMP.
            const QChar ch(static_cast<char16_t>(encoding::CodePageToUnicode(static_cast<unsigned char>(b))));
            unicode[b] = ch.unicode();
            wordChar[b] = ch != QChar(0xFFFD) && (ch.isLetterOrNumber() || ch == u'_');
        }
    }
};

const CodePage &codePage()
{
    static const CodePage page;
    return page;
}

unsigned char byteOf(char c)
{
    return static_cast<unsigned char>(c);
}

QString decoded(std::string_view bytes)
{
    const CodePage &page = codePage();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = QChar(page.unicode[byteOf(bytes[i])]);
    return text;
}

// The game code the current map writes for each byte, or a key of the byte
// itself when the map cannot write it (DisplayToGame would give a space).
std::array<int, 256> gameKeys()
{
    std::array<int, 256> keys {};
    for (int b = 0; b < 256; ++b) {
        const char ch = static_cast<char>(b);
        const char game = GXT2Rus::DisplayToGame(std::string_view(&ch, 1))[0];
        keys[b] = (game != ' ' || ch == ' ') ? 0x100 | byteOf(game) : b;
    }
    return keys;
}

// Which bytes of a cell match a byte of a pattern under the current map.
// With look-alikes, a byte matches what the map writes with its game code;
// without Match case, with the code of one of its case forms. The links do
// not chain further: where "Я" is written as "ц" is, "Ц" does not match
// "Я" (it is only a case form of a look-alike).
class LetterSets
{
public:
    using Set = std::bitset<256>;

    LetterSets(bool lookAlike, bool foldCase)
        : m_lookAlike(lookAlike)
        , m_foldCase(foldCase)
    {
        const std::array<int, 256> keys = gameKeys();
        const char *upper = encoding::UpperCp1251Table();
        std::array<Set, 512> byKey {};
        std::array<Set, 256> byUpper {};
        for (int b = 0; b < 256; ++b) {
            byKey[static_cast<size_t>(keys[b])].set(static_cast<size_t>(b));
            byUpper[byteOf(upper[b])].set(static_cast<size_t>(b));
        }
        for (int b = 0; b < 256; ++b) {
            m_sameCode[b] = byKey[static_cast<size_t>(keys[b])];
            m_caseForms[b] = byUpper[byteOf(upper[b])];
        }
    }

    // Returns x and, without Match case, its case forms: what the pattern
    // byte matches before look-alikes.
    Set base(unsigned char x) const
    {
        if (!m_foldCase) {
            Set one;
            one.set(x);
            return one;
        }
        return m_caseForms[x];
    }
    bool foldsCase() const { return m_foldCase; }
    // Returns every byte that matches x.
    Set of(unsigned char x) const
    {
        const Set forms = base(x);
        if (!m_lookAlike)
            return forms;
        Set all;
        for (size_t c = 0; c < 256; ++c)
            if (forms.test(c))
                all |= m_sameCode[c];
        return all;
    }

private:
    bool m_lookAlike;
    bool m_foldCase;
    std::array<Set, 256> m_sameCode {};
    std::array<Set, 256> m_caseForms {};
};

bool isRegexSpecial(QChar c)
{
    return !c.isLetterOrNumber() && c != u'_';
}

void appendEscaped(QString &out, QChar c)
{
    if (isRegexSpecial(c))
        out += u'\\';
    out += c;
}

// Returns the byte of c, when Windows-1251 holds it.
std::optional<unsigned char> byteOfChar(QChar c)
{
    std::optional<std::string> byte = encoding::ToCp1251(QString(c));
    if (!byte || byte->size() != 1)
        return std::nullopt;
    return byteOf((*byte)[0]);
}

// Returns the bytes of set as class members, escaped where the class needs it.
QString members(const LetterSets::Set &set)
{
    QString out;
    for (size_t b = 0; b < 256; ++b)
        if (set.test(b))
            appendEscaped(out, QChar(codePage().unicode[b]));
    return out;
}

// Returns the bytes that c matches beyond what the regular expression's
// own case rule gives it; none when c has no look-alikes.
LetterSets::Set extrasOf(QChar c, const LetterSets &sets)
{
    const std::optional<unsigned char> b = byteOfChar(c);
    if (!b)
        return {};
    const LetterSets::Set all = sets.of(*b);
    return all == sets.base(*b) ? LetterSets::Set() : all;
}

// A class of exactly the bytes of set. When the expression is case-blind,
// the class is not: set holds the case forms that match already. With Match
// case it is a plain class, so a "(?i)" of the user's own still holds.
QString exactClass(const LetterSets::Set &set, bool caseBlind)
{
    const QString cls = u'[' + members(set) + u']';
    return caseBlind ? QStringLiteral("(?-i:") + cls + u')' : cls;
}

// Index just past the first character of stops at or after i, or the end.
qsizetype skipThrough(const QString &p, qsizetype i, QStringView stops)
{
    while (i < p.size() && !stops.contains(p[i]))
        ++i;
    return std::min(i + 1, p.size());
}

// Index just past the escape that starts at i (a backslash): "\Q...\E",
// "\x{...}" and the like whole, else the backslash and one character.
qsizetype escapeEnd(const QString &p, qsizetype i)
{
    qsizetype end = std::min(i + 2, p.size());
    if (i + 1 < p.size()) {
        const QChar kind = p[i + 1];
        if (kind == u'Q') {
            qsizetype close = p.indexOf(QStringLiteral("\\E"), i + 2);
            end = close < 0 ? p.size() : close + 2;
        } else if (QStringView(u"xpPNkgo").contains(kind) && end < p.size() && p[end] == u'{') {
            end = skipThrough(p, end, u"}");
        }
    }
    return end;
}

// Returns the character an escape of one character stands for as it is
// ("\(" is "("), or nothing for escapes with a meaning of their own.
std::optional<QChar> literalEscape(const QString &p, qsizetype i)
{
    if (i + 1 < p.size() && escapeEnd(p, i) == i + 2 && !p[i + 1].isLetterOrNumber())
        return p[i + 1];
    return std::nullopt;
}

// Rewrites a regular expression so that each literal character, escaped or
// not, also matches its look-alikes (LetterSets): outside a class it becomes
// a class of them, a class gets them as an alternative (or, negated, as a
// look-ahead it must not match). Ranges, escapes with a meaning,
// quantifiers and group headers are copied as they stand.
QString withLookAlikes(const QString &p, const LetterSets &sets)
{
    QString out;
    auto literal = [&](QChar c, QStringView asWritten) {
        const LetterSets::Set extras = extrasOf(c, sets);
        if (extras.none())
            out += asWritten;
        else
            out += exactClass(extras, sets.foldsCase());
    };
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p[i];
        if (c == u'\\') {
            const qsizetype end = escapeEnd(p, i);
            if (const std::optional<QChar> same = literalEscape(p, i)) {
                literal(*same, QStringView(p).mid(i, end - i));
            } else if (p.mid(i, 2) == u"\\Q") {
                const qsizetype close = p.indexOf(QStringLiteral("\\E"), i + 2);
                for (QChar quoted : p.mid(i + 2, (close < 0 ? p.size() : close) - i - 2)) {
                    QString escaped;
                    appendEscaped(escaped, quoted);
                    literal(quoted, escaped);
                }
            } else {
                out += p.mid(i, end - i);
            }
            i = end;
            continue;
        }
        if (c == u'[') {
            // A class: copied as it stands, its literal members' look-alikes
            // gathered on the way.
            qsizetype j = i + 1;
            const bool negated = j < p.size() && p[j] == u'^';
            if (negated)
                ++j;
            LetterSets::Set extras;
            bool first = true;
            while (j < p.size() && (first || p[j] != u']')) {
                first = false;
                if (p[j] == u'[' && j + 1 < p.size() && p[j + 1] == u':') {
                    const qsizetype close = p.indexOf(QStringLiteral(":]"), j + 2);
                    j = close < 0 ? p.size() : close + 2;
                    continue;
                }
                const qsizetype atomEnd = p[j] == u'\\' ? escapeEnd(p, j) : j + 1;
                if (atomEnd + 1 < p.size() && p[atomEnd] == u'-' && p[atomEnd + 1] != u']') {
                    // A range keeps its own ends.
                    j = p[atomEnd + 1] == u'\\' ? escapeEnd(p, atomEnd + 1) : atomEnd + 2;
                    continue;
                }
                const std::optional<QChar> member = p[j] == u'\\' ? literalEscape(p, j) : std::optional<QChar>(p[j]);
                if (member)
                    extras |= extrasOf(*member, sets);
                j = atomEnd;
            }
            j = std::min(j + 1, p.size());
            const QString cls = p.mid(i, j - i);
            if (extras.none())
                out += cls;
            else if (negated)
                out += QStringLiteral("(?:(?!") + exactClass(extras, sets.foldsCase()) + u')' + cls + u')';
            else
                out += QStringLiteral("(?:") + cls + u'|' + exactClass(extras, sets.foldsCase()) + u')';
            i = j;
            continue;
        }
        if (c == u'{') {
            qsizetype end = skipThrough(p, i, u"}");
            out += p.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'(' && i + 1 < p.size() && p[i + 1] == u'?') {
            qsizetype end = skipThrough(p, i + 2, u":)=!>");
            out += p.mid(i, end - i);
            i = end;
            continue;
        }
        literal(c, QStringView(p).mid(i, 1));
        ++i;
    }
    return out;
}

} // namespace

std::string LookAlikes(char ch)
{
    const std::array<int, 256> keys = gameKeys();
    std::string result;
    for (int b = 0; b < 256; ++b)
        if (keys[b] == keys[byteOf(ch)])
            result.push_back(static_cast<char>(b));
    return result;
}

TextMatcher::TextMatcher(const QString &pattern, const SearchOptions &options)
    : m_options(options)
    , m_pattern(pattern)
{
    if (pattern.isEmpty())
        return;
    if (options.exactLetters && options.shownWithLookAlikes)
        m_shownAs = std::make_shared<const encoding::CyrillicLookAlikes>();
    if (options.regularExpression) {
        QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
        if (!options.matchCase)
            flags |= QRegularExpression::CaseInsensitiveOption;
        m_regex = QRegularExpression(
            options.exactLetters ? pattern : withLookAlikes(pattern, LetterSets(true, !options.matchCase)), flags);
        if (!m_regex.isValid()) {
            m_errorString = m_regex.errorString();
            return;
        }
        m_active = true;
        return;
    }
    std::optional<std::string> bytes = encoding::ToCp1251(pattern);
    if (!bytes)
        return;
    const LetterSets sets(!options.exactLetters, !options.matchCase);
    m_patternBytes = std::move(*bytes);
    m_accept.resize(m_patternBytes.size());
    for (size_t k = 0; k < m_patternBytes.size(); ++k) {
        const LetterSets::Set matching = sets.of(byteOf(m_patternBytes[k]));
        m_onlyItself = m_onlyItself && matching.count() == 1;
        for (size_t b = 0; b < 256; ++b)
            m_accept[k][b] = matching.test(b);
    }
    m_active = true;
}

bool TextMatcher::narrows(const TextMatcher &previous) const
{
    // Whole words and regular expressions can match where a shorter
    // pattern did not ("ab" is a whole word in "ab c", "a" is not).
    return m_active && previous.m_active && m_options == previous.m_options && !m_options.regularExpression
        && !m_options.wholeWords && m_pattern.startsWith(previous.m_pattern);
}

template <typename OnMatch>
void TextMatcher::scan(std::string_view cell, int from, OnMatch &&onMatch) const
{
    if (!m_active || from < 0 || static_cast<size_t>(from) > cell.size())
        return;
    if (m_shownAs) {
        // The letters as the user reads them; each is one byte, so the
        // spans found are the stored cell's too.
        thread_local std::string shown;
        shown.assign(cell);
        m_shownAs->apply(shown);
        cell = shown;
    }
    if (m_options.regularExpression) {
        const QString text = decoded(cell);
        qsizetype at = from;
        while (at <= text.size()) {
            QRegularExpressionMatch m = m_regex.match(text, at);
            if (!m.hasMatch())
                return;
            MatchSpan match {static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength())};
            // An empty match marks no text: skip it, as a find over cells
            // would otherwise stop on every cell.
            if (match.length > 0 && (!m_options.wholeWords || isWholeWord(cell, match))) {
                if (!onMatch(match, &m))
                    return;
                at = match.start + match.length;
            } else {
                at = m.capturedStart() + 1;
            }
        }
        return;
    }
    const size_t length = m_patternBytes.size();
    if (cell.size() < length)
        return;
    auto report = [&](size_t at) {
        MatchSpan match {static_cast<int>(at), static_cast<int>(length)};
        if (m_options.wholeWords && !isWholeWord(cell, match))
            return 1; // not a match: look on from the next byte
        return onMatch(match, static_cast<const QRegularExpressionMatch *>(nullptr)) ? 2 : 0;
    };
    size_t at = static_cast<size_t>(from);
    if (m_onlyItself) {
        while ((at = cell.find(m_patternBytes, at)) != std::string_view::npos) {
            const int next = report(at);
            if (next == 0)
                return;
            at += next == 2 ? length : 1;
        }
        return;
    }
    // Each cell byte is looked up in the table of the pattern byte it faces.
    const unsigned char *data = reinterpret_cast<const unsigned char *>(cell.data());
    const std::array<unsigned char, 256> &first = m_accept[0];
    const size_t last = cell.size() - length;
    while (at <= last) {
        if (!first[data[at]]) {
            ++at;
            continue;
        }
        size_t k = 1;
        while (k < length && m_accept[k][data[at + k]])
            ++k;
        if (k < length) {
            ++at;
            continue;
        }
        const int next = report(at);
        if (next == 0)
            return;
        at += next == 2 ? length : 1;
    }
}

bool TextMatcher::isWholeWord(std::string_view cell, const MatchSpan &match) const
{
    const auto &word = codePage().wordChar;
    const size_t end = static_cast<size_t>(match.start + match.length);
    const bool before = match.start > 0 && word[byteOf(cell[static_cast<size_t>(match.start - 1)])];
    const bool after = end < cell.size() && word[byteOf(cell[end])];
    return !before && !after;
}

std::vector<MatchSpan> TextMatcher::matches(std::string_view cell) const
{
    std::vector<MatchSpan> found;
    scan(cell, 0, [&](const MatchSpan &m, const QRegularExpressionMatch *) {
        found.push_back(m);
        return true;
    });
    return found;
}

int TextMatcher::count(std::string_view cell) const
{
    int n = 0;
    scan(cell, 0, [&](const MatchSpan &, const QRegularExpressionMatch *) {
        ++n;
        return true;
    });
    return n;
}

const std::optional<std::string> &TextMatcher::encodedReplacement(const QString &replacement) const
{
    if (!m_replacementReady || replacement != m_replacementText) {
        m_replacementText = replacement;
        m_replacementBytes = encoding::ToCp1251(replacement);
        m_replacementReady = true;
    }
    return m_replacementBytes;
}

std::optional<std::string> TextMatcher::expanded(const QRegularExpressionMatch &match,
                                                 const QString &replacement) const
{
    QString result;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == u'\\' && i + 1 < replacement.size()) {
            const QChar next = replacement[i + 1];
            if (next.isDigit() && next != u'0') {
                result += match.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == u'\\') {
                result += next;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return encoding::ToCp1251(result);
}

std::optional<std::string> TextMatcher::replacementFor(std::string_view cell, const MatchSpan &match,
                                                       const QString &replacement) const
{
    if (!m_options.regularExpression)
        return encodedReplacement(replacement);
    std::optional<std::string> result;
    scan(cell, match.start, [&](const MatchSpan &m, const QRegularExpressionMatch *regexMatch) {
        if (m == match)
            result = expanded(*regexMatch, replacement);
        return false;
    });
    return result;
}

int TextMatcher::replaceAllInto(std::string_view cell, const QString &replacement, std::string &out) const
{
    const std::optional<std::string> &plain = encodedReplacement(replacement);
    if (!m_options.regularExpression && !plain)
        return -1;
    int n = 0;
    size_t copied = 0;
    bool writable = true;
    // out is built in place, so a caller that passes the same string for
    // every cell allocates only when a cell is longer than any before it.
    const std::string keep = m_options.regularExpression ? out : std::string();
    scan(cell, 0, [&](const MatchSpan &m, const QRegularExpressionMatch *regexMatch) {
        std::optional<std::string> with;
        if (regexMatch)
            with = expanded(*regexMatch, replacement);
        const std::string *bytes = regexMatch ? (with ? &*with : nullptr) : &*plain;
        if (!bytes) {
            writable = false;
            return false;
        }
        if (n == 0)
            out.clear();
        out.append(cell.substr(copied, static_cast<size_t>(m.start) - copied));
        out += *bytes;
        copied = static_cast<size_t>(m.start + m.length);
        ++n;
        return true;
    });
    if (!writable) {
        out = keep;
        return -1;
    }
    if (n > 0)
        out.append(cell.substr(copied));
    return n;
}

} // namespace quillet::text
