/*
 * Builds the whole TMX document as one string in memory: a fixed header, one tu element per
 * accepted unit in the order given, then the closing tags. Each Windows-1251 text is checked,
 * turned into UTF-8 and escaped, in that order, before it reaches the output.
 */
#include "memory/tmxwriter.h"

#include "encoding/cp1251.h"

#include <algorithm>

namespace quillet::memory {

namespace {

bool xmlCarries(std::string_view text)
{
    // The test needs the unsigned value: where char is signed, a Cyrillic byte such as 0xC0 would
    // be negative and count as a control character.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
}

// Appends UTF-8 text escaped for XML content and attribute values; a
// carriage return as a reference, which a reader would otherwise turn into
// a line feed.
void appendEscaped(std::string &out, std::string_view utf8)
{
    // Going byte by byte is sound in UTF-8, since the bytes of a multi-byte character are 0x80 or
    // above and match none of the cases.
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
}

void appendCp1251(std::string &out, std::string_view cp1251)
{
    std::string utf8;
    encoding::AppendCp1251AsUtf8(utf8, cp1251);
    appendEscaped(out, utf8);
}

} // namespace

std::string WriteTmx(const std::vector<TmxUnit> &units, std::string_view sourceLanguage,
                     std::string_view targetLanguage, size_t *skipped)
{
    std::string out;
    out.reserve(256 + units.size() * 160);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE tmx SYSTEM \"tmx14.dtd\">\n"
           "<tmx version=\"1.4\">\n"
           "  <header creationtool=\"Quillet (Rus)\" creationtoolversion=\"1.0\" segtype=\"sentence\""
           " o-tmf=\"FXT\" adminlang=\"en\" srclang=\"";
    appendEscaped(out, sourceLanguage);
    out += "\" datatype=\"plaintext\"/>\n  <body>\n";
    size_t left = 0;
    for (const TmxUnit &u : units) {
        // The three texts are tested before anything is appended, so a refused unit leaves no
        // half-written element behind.
        if (!xmlCarries(u.name) || !xmlCarries(u.source) || !xmlCarries(u.translation)) {
            ++left;
            continue;
        }
        out += "    <tu tuid=\"";
        appendCp1251(out, u.name);
        out += "\">\n      <tuv xml:lang=\"";
        appendEscaped(out, sourceLanguage);
        out += "\"><seg>";
        appendCp1251(out, u.source);
        out += "</seg></tuv>\n      <tuv xml:lang=\"";
        appendEscaped(out, targetLanguage);
        out += "\"><seg>";
        appendCp1251(out, u.translation);
        out += "</seg></tuv>\n    </tu>\n";
    }
    out += "  </body>\n</tmx>\n";
    if (skipped)
        *skipped = left;
    return out;
}

} // namespace quillet::memory
