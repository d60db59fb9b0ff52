#pragma once

// A second, deliberately plain reading of the FXT and settings-file rules
// and of the text conversions (fallback list and glyph template written out
// again), kept apart from the readers so that fuzzers and tests can compare the
// two. Slow and simple on purpose: character by character, no look-up
// tables.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace reference {

// Windows-1251 upper case: Latin a-z and every small Cyrillic letter of the
// code page become their capitals; every other byte stays.
inline char Upper(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 0x20);
    if (c >= 0xE0)
        return static_cast<char>(c - 0x20); // а..я
    switch (c) {
    case 0x83: return '\x81'; // ѓ
    case 0x90: return '\x80'; // ђ
    case 0x9A: return '\x8A'; // љ
    case 0x9C: return '\x8C'; // њ
    case 0x9D: return '\x8D'; // ќ
    case 0x9E: return '\x8E'; // ћ
    case 0x9F: return '\x8F'; // џ
    case 0xA2: return '\xA1'; // ў
    case 0xB3: return '\xB2'; // і
    case 0xB4: return '\xA5'; // ґ
    case 0xB8: return '\xA8'; // ё
    case 0xBA: return '\xAA'; // є
    case 0xBC: return '\xA3'; // ј
    case 0xBE: return '\xBD'; // ѕ
    case 0xBF: return '\xAF'; // ї
    default: return ch;
    }
}

inline std::string Upper(std::string_view text)
{
    std::string out;
    for (char c : text)
        out += Upper(c);
    return out;
}

// The lines of an FXT file: CR LF, CR or LF end a line; a NUL ends the text.
inline std::vector<std::string> FxtLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            continue;
        }
        line += c;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

inline bool IsStripped(char c)
{
    return c >= 0x01 && c <= 0x20;
}

inline std::string StripFxt(const std::string &line)
{
    size_t b = 0, e = line.size();
    while (b < e && IsStripped(line[b]))
        ++b;
    while (e > b && IsStripped(line[e - 1]))
        --e;
    return line.substr(b, e - b);
}

// An entry as it stands in the file: the name and the text in game codes.
struct Entry
{
    std::string name;
    std::string gameText;
    bool operator==(const Entry &) const = default;
};

inline std::vector<Entry> FxtEntries(std::string_view bytes)
{
    std::vector<Entry> entries;
    for (const std::string &raw : FxtLines(bytes)) {
        std::string line = StripFxt(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';'
            || (line.size() >= 2 && line[0] == '/' && line[1] == '/'))
            continue;
        size_t space = line.find(' ');
        if (space == std::string::npos)
            entries.push_back({"", line});
        else
            entries.push_back({line.substr(0, space), line.substr(space + 1)});
    }
    return entries;
}

enum class Stop { None, EqualsSign, Duplicate };

// What a reader must take from the entries: those before the first entry
// whose name the table refuses, and why it stopped.
struct Accepted
{
    std::vector<Entry> entries;
    Stop stop = Stop::None;
    std::string stopName;
};

inline Accepted AcceptedEntries(const std::vector<Entry> &entries)
{
    Accepted result;
    std::set<std::string> seen;
    for (const Entry &e : entries) {
        if (!e.name.empty()) {
            if (e.name.find('=') != std::string::npos) {
                result.stop = Stop::EqualsSign;
                result.stopName = e.name;
                return result;
            }
            if (!seen.insert(Upper(e.name)).second) {
                result.stop = Stop::Duplicate;
                result.stopName = e.name;
                return result;
            }
        }
        result.entries.push_back(e);
    }
    return result;
}

// The lines of a settings file ("FONTS.dtf", "QUILLET.ini"): LF ends a
// line, every CR is dropped, 0x1A ends the file, a last unended line counts.
inline std::vector<std::string> SettingsLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (char c : bytes) {
        if (c == '\x1A')
            break;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            continue;
        }
        open = true;
        if (c != '\r')
            line += c;
    }
    if (open)
        lines.push_back(line);
    return lines;
}

// The 144 font-map slots a "FONTS.dtf" gives: the first line starting with
// "SYMB=", trailing bytes up to 0x20 removed, padded or cut to 144.
inline std::string FontMapOf(std::string_view bytes)
{
    for (const std::string &line : SettingsLines(bytes)) {
        if (line.rfind("SYMB=", 0) != 0)
            continue;
        std::string rest = line.substr(5);
        while (!rest.empty() && static_cast<unsigned char>(rest.back()) <= 0x20)
            rest.pop_back();
        rest.resize(144, ' ');
        return rest;
    }
    return std::string(144, ' ');
}

// The recent-files entries a "QUILLET.ini" gives, in file order.
inline std::vector<std::string> RecentEntriesOf(std::string_view bytes)
{
    auto strip = [](std::string s) {
        size_t b = 0, e = s.size();
        while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
            ++b;
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
            --e;
        return s.substr(b, e - b);
    };
    std::vector<std::string> entries;
    for (const std::string &raw : SettingsLines(bytes)) {
        std::string line = strip(raw);
        if (line.rfind("FilePass=", 0) != 0)
            continue;
        std::string rest = strip(line.substr(9));
        if (!rest.empty())
            entries.push_back(rest);
    }
    return entries;
}

// The fixed fallback table of the conversions, written out again from the
// table of letters: (from, to) pairs, capital then small letter, read
// column by column, then the characters that stand for themselves. Ь and ь
// have none.
inline const std::vector<std::pair<unsigned char, char>> &Fallbacks()
{
    static const std::vector<std::pair<unsigned char, char>> table = [] {
        std::vector<std::pair<unsigned char, char>> t;
        const std::pair<int, char> capitals[] = {
            {0xC0, 'A'}, {0xC1, '6'}, {0xC2, 'B'}, {0xC3, 'F'}, {0xC4, 'D'},
            {0xC5, 'E'}, {0xC6, 'G'}, {0xC7, '3'}, {0xC8, 'N'}, {0xC9, 'N'},
            {0xCA, 'K'}, {0xCB, 'L'}, {0xCC, 'M'}, {0xCD, 'H'}, {0xCE, 'O'},
            {0xCF, 'Z'}, {0xD0, 'P'}, {0xD1, 'C'}, {0xD2, 'T'}, {0xD3, 'Y'},
            {0xD4, 'V'}, {0xD5, 'X'}, {0xD6, 'Q'}, {0xD7, '4'}, {0xD8, 'W'},
            {0xD9, 'W'}, {0xDA, 'J'}, {0xDB, 'S'}, {0xDE, 'U'}, {0xDF, 'R'},
        };
        for (auto [from, to] : capitals) {
            t.push_back({static_cast<unsigned char>(from), to});
            char small = (to >= 'A' && to <= 'Z') ? static_cast<char>(to - 'A' + 'a') : to;
            t.push_back({static_cast<unsigned char>(from + 0x20), small});
        }
        for (int c : {0x23, 0x40, 0x28, 0x29, 0x7B, 0x7D, 0x5B, 0x5D, 0x60, 0x5E, 0x7E,
                      0xA8, 0xB8, 0xB9, 0x7C, 0xDD, 0xFD, 0xAF, 0xBF, 0xB2, 0xB3, 0x5F})
            t.push_back({static_cast<unsigned char>(c), static_cast<char>(c)});
        return t;
    }();
    return table;
}

// The game code of each of the 144 glyph slots: 0x20..0x7D, then "(" in
// place of "~", then 0x7F..0xAF.
inline const std::string &GlyphTemplate()
{
    static const std::string t = [] {
        std::string s;
        for (int c = 0x20; c <= 0x7D; ++c)
            s += static_cast<char>(c);
        s += '(';
        for (int c = 0x7F; c <= 0xAF; ++c)
            s += static_cast<char>(c);
        return s;
    }();
    return t;
}

inline char Fallback(char ch)
{
    for (auto [from, to] : Fallbacks())
        if (static_cast<char>(from) == ch)
            return to;
    return ' ';
}

// Game codes to display text with the 144-slot map: a slot found in the
// template gives its map character (its own code when the slot is blank);
// any other byte takes its fallback or a space.
inline std::string GameToDisplay(const std::string &map, std::string_view text)
{
    std::string out;
    for (char ch : text) {
        size_t p = GlyphTemplate().find(ch);
        if (p == std::string::npos)
            out += Fallback(ch);
        else
            out += map[p] == ' ' ? ch : map[p];
    }
    return out;
}

// Display text to game codes: the lowest map slot holding the character
// gives its template code; otherwise the fallback or a space.
inline std::string DisplayToGame(const std::string &map, std::string_view text)
{
    std::string out;
    for (char ch : text) {
        size_t p = map.find(ch);
        out += p == std::string::npos ? Fallback(ch) : GlyphTemplate()[p];
    }
    return out;
}

} // namespace reference
