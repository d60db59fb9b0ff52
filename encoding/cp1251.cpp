/*
 * Converts between Windows-1251 and UTF-8, and upper-cases, compares and hashes text byte by byte.
 * Two lookup sets carry the work: tables() for the conversions and upperTable() for case. Each is
 * filled on first use from the converter in cp1251backend.h and is constant afterwards, so callers
 * need no set-up call. Decoding copies a ready UTF-8 string per byte; encoding goes through
 * decodeOne to a code point and from there to a byte.
 */
#include "encoding/cp1251.h"

#include "encoding/cp1251backend.h"

#include <array>
#include <cstdio>
#include <vector>

namespace quillet::encoding {

namespace {

// fromUnicode ends at the highest character the code page holds, so a code point must be checked
// against its size before it is used as an index.
struct Tables
{
    std::array<char32_t, 256> toUnicode {};
    std::array<std::string, 256> toUtf8;
    std::vector<int> fromUnicode; // code point -> byte, -1 for none
};

// Does not check cp, so callers pass real code points. U+0416 takes the two-byte branch: 0x416 >>
// 6 is 0x10, giving 0xD0, and the low six bits 0x16 give 0x96.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

Tables makeTables()
{
    Tables t;
    char32_t highest = 0;
    for (int b = 0; b < 256; ++b) {
        // Every byte of the code page decodes to one BMP character.
        const char32_t cp = CodePageToUnicode(static_cast<unsigned char>(b));
        t.toUnicode[b] = cp;
        appendUtf8(t.toUtf8[b], cp);
        // U+FFFD marks a byte without a character; counting it would stretch fromUnicode to 65534
        // entries.
        if (cp != 0xFFFD && cp > highest)
            highest = cp;
    }
    t.fromUnicode.assign(highest + 1, -1);
    // Runs downwards so that the lowest byte wins if two bytes decode to the same character.
    for (int b = 255; b >= 0; --b)
        if (t.toUnicode[b] != 0xFFFD)
            t.fromUnicode[t.toUnicode[b]] = b;
    return t;
}

const Tables &tables()
{
    static const Tables t = makeTables();
    return t;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Decodes one strictly valid UTF-8 sequence at text[i]. Returns its length,
// or 0 when the bytes there are malformed (overlong forms, surrogates and
// code points above U+10FFFF included).
size_t decodeOne(std::string_view text, size_t i, char32_t &cp)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = at(i);
    size_t left = text.size() - i;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        if (left < 2 || !isContinuation(at(i + 1)))
            return 0;
        cp = ((c & 0x1Fu) << 6) | (at(i + 1) & 0x3Fu);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2)))
            return 0;
        // After 0xE0 a second byte below 0xA0 would be an overlong form of something under U+0800;
        // after 0xED one above 0x9F would be a surrogate, as ED A0 80 is U+D800.
        if ((c == 0xE0 && at(i + 1) < 0xA0) || (c == 0xED && at(i + 1) > 0x9F))
            return 0;
        cp = ((c & 0x0Fu) << 12) | ((at(i + 1) & 0x3Fu) << 6) | (at(i + 2) & 0x3Fu);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2))
            || !isContinuation(at(i + 3)))
            return 0;
        // The same guard for four bytes: below 0x90 after 0xF0 is overlong, above 0x8F after 0xF4
        // passes U+10FFFF.
        if ((c == 0xF0 && at(i + 1) < 0x90) || (c == 0xF4 && at(i + 1) > 0x8F))
            return 0;
        cp = ((c & 0x07u) << 18) | ((at(i + 1) & 0x3Fu) << 12) | ((at(i + 2) & 0x3Fu) << 6)
             | (at(i + 3) & 0x3Fu);
        return 4;
    }
    return 0;
}

std::string codePoint(char32_t cp)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

using Table = std::array<char, 256>;

// Maps every byte through Unicode's upper-case mapping and back; a letter
// whose capital the code page cannot hold keeps its own byte.
Table makeUpperTable()
{
    Table table {};
    for (int b = 0; b < 256; ++b) {
        table[b] = static_cast<char>(b);
        const char32_t cp = CodePageToUnicode(static_cast<unsigned char>(b));
        const char32_t upper = UnicodeUpper(cp);
        if (cp == 0xFFFD || upper == cp)
            continue;
        // Byte 0xE0 is U+0430, its capital is U+0410, and that comes back as byte 0xC0.
        const int back = UnicodeToCodePage(upper);
        if (back >= 0)
            table[b] = static_cast<char>(back);
    }
    return table;
}

const Table &upperTable()
{
    static const Table table = makeUpperTable();
    return table;
}

} // namespace

void AppendCp1251AsUtf8(std::string &out, std::string_view text)
{
    const Tables &t = tables();
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        // ASCII bytes are the same in both encodings, so they skip the string lookup.
        if (u < 0x80)
            out.push_back(c);
        else
            out.append(t.toUtf8[u]);
    }
}

// Appends to out without clearing it, and problem may be null when the caller needs no reason.
bool Utf8ToCp1251(std::string_view text, std::string &out, Utf8Problem *problem)
{
    const Tables &t = tables();
    int column = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Counts characters, not bytes: in "Жa" followed by a bad byte, the problem is at column 3
        // though its byte offset is 3 from zero.
        ++column;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        char32_t cp = 0;
        size_t n = decodeOne(text, i, cp);
        if (n == 0) {
            if (problem) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "0x%02X", c);
                *problem = {column, std::string("malformed UTF-8 (byte ") + buf + ")"};
            }
            return false;
        }
        int byte = cp < t.fromUnicode.size() ? t.fromUnicode[cp] : -1;
        if (byte < 0) {
            if (problem) {
                std::string ch;
                appendUtf8(ch, cp);
                *problem = {column, "\"" + ch + "\" (" + codePoint(cp)
                                        + ") cannot be written in Windows-1251"};
            }
            return false;
        }
        out.push_back(static_cast<char>(byte));
        i += n;
    }
    return true;
}

bool IsUtf8(std::string_view text)
{
    char32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t n = static_cast<unsigned char>(text[i]) < 0x80 ? 1 : decodeOne(text, i, cp);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string DescribeCp1251Char(char ch)
{
    const Tables &t = tables();
    unsigned char u = static_cast<unsigned char>(ch);
    char32_t cp = t.toUnicode[u];
    // Control characters would be invisible or break up the message if quoted.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        return codePoint(cp);
    std::string s = "\"";
    s += t.toUtf8[u];
    return s + "\" (" + codePoint(cp) + ")";
}


char UpperCp1251(char ch)
{
    return upperTable()[static_cast<unsigned char>(ch)];
}

// The table is a static, so the pointer stays valid while the program runs; it has no terminator.
const char *UpperCp1251Table()
{
    return upperTable().data();
}

std::string UpperCp1251(std::string_view text)
{
    const Table &table = upperTable();
    std::string result(text);
    for (char &c : result)
        c = table[static_cast<unsigned char>(c)];
    return result;
}

bool EqualsIgnoringCaseCp1251(std::string_view a, std::string_view b)
{
    // Upper-casing maps one byte to one byte, so texts of different lengths cannot match.
    if (a.size() != b.size())
        return false;
    const Table &table = upperTable();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && table[static_cast<unsigned char>(a[i])] != table[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

uint64_t HashIgnoringCaseCp1251(std::string_view text)
{
    const Table &table = upperTable();
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (char c : text) {
        h ^= static_cast<unsigned char>(table[static_cast<unsigned char>(c)]);
        h *= 1099511628211ull;
    }
    // Multiplication carries bits only upwards; the shift brings high bits back into the low ones.
    return h ^ (h >> 29);
}

std::string Cp1251ToUtf8(std::string_view text)
{
    std::string out;
    // Only a lower bound, since a Cyrillic letter becomes two bytes and out may still grow.
    out.reserve(text.size());
    AppendCp1251AsUtf8(out, text);
    return out;
}

} // namespace quillet::encoding
