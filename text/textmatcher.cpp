#include "text/textmatcher.h"

#include "encoding/cp1251.h"
#include "encoding/cp1251backend.h"
#include "encoding/gxt2rus.h"


#include <algorithm>
#include <numeric>

namespace quillet::document {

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
            const QChar ch(static_cast<char16_t>(CodePageToUnicode(static_cast<unsigned char>(b))));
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

// Union of byte classes; every byte ends up naming the smallest byte of its
// class.
struct ByteClasses
{
    std::array<unsigned char, 256> parent {};
    ByteClasses() { std::iota(parent.begin(), parent.end(), 0); }
    unsigned char root(unsigned char b)
    {
        while (parent[b] != b)
            b = parent[b] = parent[parent[b]];
        return b;
    }
    void join(unsigned char a, unsigned char b)
    {
        a = root(a);
        b = root(b);
        if (a != b)
            parent[std::max(a, b)] = std::min(a, b);
    }
    std::array<unsigned char, 256> table()
    {
        std::array<unsigned char, 256> t {};
        for (int b = 0; b < 256; ++b)
            t[b] = root(static_cast<unsigned char>(b));
        return t;
    }
};

std::array<unsigned char, 256> foldTable(bool lookAlike, bool foldCase)
{
    ByteClasses classes;
    if (lookAlike) {
        const std::array<int, 256> keys = gameKeys();
        std::array<int, 512> first;
        first.fill(-1);
        for (int b = 0; b < 256; ++b) {
            int &seen = first[static_cast<size_t>(keys[b])];
            if (seen < 0)
                seen = b;
            else
                classes.join(static_cast<unsigned char>(seen), static_cast<unsigned char>(b));
        }
    }
    if (foldCase)
        for (int b = 0; b < 256; ++b)
            classes.join(static_cast<unsigned char>(b), byteOf(UpperCp1251(static_cast<char>(b))));
    return classes.table();
}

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

// The look-alikes of c other than c itself, as text; empty when c has none
// or is not a Windows-1251 character.
QString othersOf(QChar c, const std::array<std::string, 256> &alikes)
{
    std::optional<std::string> byte = ToCp1251(QString(c));
    if (!byte || byte->size() != 1)
        return {};
    QString others;
    for (char b : alikes[byteOf((*byte)[0])])
        if (QChar(codePage().unicode[byteOf(b)]) != c)
            others += QChar(codePage().unicode[byteOf(b)]);
    return others;
}

// Index just past the first character of stops at or after i, or the end.
qsizetype skipThrough(const QString &p, qsizetype i, QStringView stops)
{
    while (i < p.size() && !stops.contains(p[i]))
        ++i;
    return std::min(i + 1, p.size());
}

// Rewrites a regular expression so that each literal character also matches
// its look-alikes: outside a class it becomes a class of them, inside a
// class they are added. Escapes, ranges, quantifiers and group headers are
// copied as they stand.
QString withLookAlikes(const QString &p)
{
    const std::array<int, 256> keys = gameKeys();
    std::array<std::string, 256> alikes;
    for (int b = 0; b < 256; ++b)
        for (int other = 0; other < 256; ++other)
            if (keys[other] == keys[b])
                alikes[b].push_back(static_cast<char>(other));
    QString out;
    bool inClass = false;
    qsizetype i = 0;
    while (i < p.size()) {
        const QChar c = p[i];
        if (c == u'\\') {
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
            out += p.mid(i, end - i);
            i = end;
            continue;
        }
        if (inClass) {
            if (c == u']') {
                inClass = false;
                out += c;
                ++i;
            } else if (c == u'[' && i + 1 < p.size() && p[i + 1] == u':') {
                qsizetype close = p.indexOf(QStringLiteral(":]"), i + 2);
                qsizetype end = close < 0 ? p.size() : close + 2;
                out += p.mid(i, end - i);
                i = end;
            } else if (i + 2 < p.size() && p[i + 1] == u'-' && p[i + 2] != u']') {
                out += p.mid(i, 3); // a range keeps its own ends
                i += 3;
            } else {
                out += c;
                for (QChar other : othersOf(c, alikes))
                    appendEscaped(out, other);
                ++i;
            }
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            ++i;
            if (i < p.size() && p[i] == u'^')
                out += p[i++];
            if (i < p.size() && p[i] == u']') {
                out += p[i++]; // a "]" first in a class is a member
            }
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
        const QString others = othersOf(c, alikes);
        if (others.isEmpty()) {
            out += c;
        } else {
            out += u'[';
            appendEscaped(out, c);
            for (QChar other : others)
                appendEscaped(out, other);
            out += u']';
        }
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
    if (options.regularExpression) {
        QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
        if (!options.matchCase)
            flags |= QRegularExpression::CaseInsensitiveOption;
        m_regex = QRegularExpression(options.exactLetters ? pattern : withLookAlikes(pattern), flags);
        if (!m_regex.isValid()) {
            m_errorString = m_regex.errorString();
            return;
        }
        m_active = true;
        return;
    }
    std::optional<std::string> bytes = ToCp1251(pattern);
    if (!bytes)
        return;
    m_fold = foldTable(!options.exactLetters, !options.matchCase);
    m_foldIsIdentity = true;
    for (int b = 0; b < 256; ++b)
        m_foldIsIdentity = m_foldIsIdentity && m_fold[b] == b;
    m_foldedPattern = std::move(*bytes);
    for (char &c : m_foldedPattern)
        c = static_cast<char>(m_fold[byteOf(c)]);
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
    const size_t length = m_foldedPattern.size();
    if (cell.size() < length)
        return;
    auto report = [&](size_t at) {
        MatchSpan match {static_cast<int>(at), static_cast<int>(length)};
        if (m_options.wholeWords && !isWholeWord(cell, match))
            return 1; // not a match: look on from the next byte
        return onMatch(match, static_cast<const QRegularExpressionMatch *>(nullptr)) ? 2 : 0;
    };
    size_t at = static_cast<size_t>(from);
    if (m_foldIsIdentity) {
        while ((at = cell.find(m_foldedPattern, at)) != std::string_view::npos) {
            const int next = report(at);
            if (next == 0)
                return;
            at += next == 2 ? length : 1;
        }
        return;
    }
    // Each byte is folded as it is compared, so no folded copy is made.
    const unsigned char first = byteOf(m_foldedPattern[0]);
    const unsigned char *data = reinterpret_cast<const unsigned char *>(cell.data());
    const unsigned char *pattern = reinterpret_cast<const unsigned char *>(m_foldedPattern.data());
    const size_t last = cell.size() - length;
    while (at <= last) {
        if (m_fold[data[at]] != first) {
            ++at;
            continue;
        }
        size_t k = 1;
        while (k < length && m_fold[data[at + k]] == pattern[k])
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
        m_replacementBytes = ToCp1251(replacement);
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
    return ToCp1251(result);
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

} // namespace quillet::document
