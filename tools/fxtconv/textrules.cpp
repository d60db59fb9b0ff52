#include "tools/fxtconv/textrules.h"

#include "encoding/gxt2rus.h"

#include <cstdint>
#include <cstring>

namespace quillet::fxtconv {

namespace {

size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    return 2;
}

// The code page's byte for each character of two or three UTF-8 bytes
// that it holds, by code point (U+0080 ... U+FFFF); -1 for none.
const std::vector<int16_t> &byteOfCodePoint()
{
    static const std::vector<int16_t> table = [] {
        std::vector<int16_t> t(0x10000, -1);
        for (int b = 0; b < 0x80; ++b)
            t[b] = static_cast<int16_t>(b);
        for (int b = 255; b >= 0x80; --b) {
            char c = static_cast<char>(b);
            std::string u;
            encoding::AppendCp1251AsUtf8(u, std::string_view(&c, 1));
            auto at = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(u[k])); };
            unsigned cp = u.size() == 2 ? ((at(0) & 0x1F) << 6) | (at(1) & 0x3F)
                                        : ((at(0) & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F);
            t[cp] = static_cast<int16_t>(b);
        }
        return t;
    }();
    return table;
}

// The byte for each pair of UTF-8 bytes read as one 16-bit number (first
// byte low): for an ASCII first byte that byte, whatever follows; for a
// two-byte character the code page holds its byte; -1 for anything else.
const std::vector<int16_t> &byteOfPair()
{
    static const std::vector<int16_t> table = [] {
        const std::vector<int16_t> &byCodePoint = byteOfCodePoint();
        std::vector<int16_t> t(0x10000, -1);
        for (unsigned first = 0; first < 256; ++first) {
            for (unsigned second = 0; second < 256; ++second) {
                int16_t b = -1;
                if (first < 0x80)
                    b = static_cast<int16_t>(first);
                else if (first >= 0xC2 && first <= 0xDF && (second & 0xC0) == 0x80)
                    b = byCodePoint[((first & 0x1F) << 6) | (second & 0x3F)];
                t[first | second << 8] = b;
            }
        }
        return t;
    }();
    return table;
}

// Converts utf8 whole when it is made only of ASCII and well-formed two-
// byte characters the code page holds, as Russian texts are; returns false
// (out unchanged) for anything else. Each byte is looked at once with the
// byte after it, with no jump that depends on the text, and continuation
// bytes simply write nothing.
bool convertOneAndTwoByte(std::string_view utf8, std::string &out, const int16_t *pairs)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const size_t n = utf8.size();
    if (n == 0)
        return true;
    size_t at = out.size();
    out.resize(at + n + 1);
    char *o = out.data() + at;
    unsigned bad = 0;
    unsigned previousTwo = 0; // the byte before was a two-byte lead
    for (size_t i = 0; i < n; ++i) {
        unsigned c0 = p[i];
        unsigned c1 = i + 1 < n ? p[i + 1] : 0;
        unsigned cont = (c0 & 0xC0) == 0x80;
        int b = pairs[c0 | c1 << 8];
        // A continuation byte must follow a two-byte lead; any other byte
        // must start a pair the table knows.
        bad |= (cont & (previousTwo ^ 1)) | ((cont ^ 1) & (b < 0));
        *o = static_cast<char>(b);
        o += cont ^ 1;
        previousTwo = (c0 & 0xE0) == 0xC0;
    }
    if (bad) {
        out.resize(at);
        return false;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
}

// Converts the longest start of utf8 made of ASCII and of well-formed two-
// and three-byte sequences the code page holds; returns the bytes taken.
// What it stops at is left to the exact converter, which also explains it.
size_t convertFast(std::string_view utf8, std::string &out)
{
    const std::vector<int16_t> &table = byteOfCodePoint();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = p + utf8.size();
    size_t at = out.size();
    out.resize(at + utf8.size());
    char *o = out.data() + at;
    const auto *const begin = p;
    const int16_t *twoByte = table.data(); // U+0000 ... U+07FF: a small part, kept in cache
    while (p < end) {
        // ASCII and two-byte characters, the usual mix of Russian texts,
        // without a branch that depends on which of the two comes.
        while (end - p >= 2) {
            // Bit arithmetic rather than ?:, which compilers turn into jumps.
            unsigned c0 = p[0], c1 = p[1];
            unsigned two = (c0 & 0xE0) == 0xC0;         // 1 for a two-byte lead
            unsigned mask = 0u - two;
            unsigned index = c0 ^ (((((c0 & 0x1F) << 6) | (c1 & 0x3F)) ^ c0) & mask);
            unsigned validTwo = (c0 >= 0xC2) & ((c1 & 0xC0) == 0x80);
            unsigned validOne = c0 < 0x80;
            unsigned valid = (validTwo & two) | (validOne & (two ^ 1));
            int16_t b = twoByte[index];
            if (!(valid & (b >= 0)))
                break;
            *o++ = static_cast<char>(b);
            p += 1 + two;
        }
        if (p == end)
            break;
        unsigned c = *p;
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            ++p;
            continue;
        }
        unsigned cp;
        size_t n;
        if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            cp = ((c & 0x1F) << 6) | (p[1] & 0x3F);
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80
                   && (p[2] & 0xC0) == 0x80) {
            cp = ((c & 0x0F) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                break;
            n = 3;
        } else {
            break;
        }
        int16_t b = table[cp];
        if (b < 0)
            break;
        *o++ = static_cast<char>(b);
        p += n;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return static_cast<size_t>(p - begin);
}

} // namespace

bool Utf8ToCp1251Each(std::string_view utf8, std::string &out, std::vector<encoding::Utf8Problem> &problems)
{
    size_t before = problems.size();
    // Most texts convert whole on one of the fast paths.
    static const int16_t *const pairs = byteOfPair().data();
    if (convertOneAndTwoByte(utf8, out, pairs))
        return true;
    size_t fast = convertFast(utf8, out);
    if (fast == utf8.size())
        return true;
    // The rest from the first character it could not take; columns count on.
    int skipped = 0;
    for (size_t i = 0; i < fast; ++i)
        skipped += (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80;
    utf8.remove_prefix(fast);
    int columnBase = skipped;
    while (true) {
        size_t start = out.size();
        encoding::Utf8Problem problem;
        if (encoding::Utf8ToCp1251(utf8, out, &problem))
            break;
        // The characters before the problem were valid: step over them by
        // their lead bytes, then over the bad byte and its continuations.
        size_t at = 0;
        for (int k = 1; k < problem.column; ++k)
            at += utf8SequenceLength(static_cast<unsigned char>(utf8[at]));
        out.resize(start + static_cast<size_t>(problem.column - 1));
        out.push_back(' ');
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80)
            ++at;
        problem.column += columnBase;
        columnBase = problem.column;
        problems.push_back(std::move(problem));
        utf8.remove_prefix(at);
    }
    return problems.size() == before;
}

WritableChars::WritableChars()
{
    const std::string &map = GXT2Rus::FontMap();
    for (int b = 0; b < 256; ++b) {
        char ch = static_cast<char>(b);
        m_writable[b] = ch == ' ' || map.find(ch) != std::string::npos
                        || GXT2Rus::SearchDisplayToGame(ch) != ' ';
    }
}

std::string UnwritableMessage(char display)
{
    return encoding::DescribeCp1251Char(display) + " is not in the font map and has no fallback: "
                                         "it would be written as a space";
}

} // namespace quillet::fxtconv
