// Feeds arbitrary bytes as "FONTS.dtf" to the font map and checks:
// - the map is exactly the 144 slots the file's first "SYMB=" line gives,
//   as a plain second reading of the line rules computes them;
// - every slot is a space or a byte of the input;
// - the glyph template is untouched by any file;
// - both conversions keep the length of every text, and the look-up tables
//   agree with the search over the map and the fallback list for all bytes;
// - a character whose lowest slot p is not slot 95 comes back unchanged
//   from DisplayToGame then GameToDisplay (nothing typed is silently lost).

#include "gxt2rus.h"
#include "referencerules.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

std::string fixedTemplate()
{
    std::string t;
    for (int c = 0x20; c <= 0x7D; ++c)
        t += static_cast<char>(c);
    t += '(';
    for (int c = 0x7F; c <= 0xAF; ++c)
        t += static_cast<char>(c);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    GXT2Rus::LoadFontMapFromBytes(bytes);

    const std::string &map = GXT2Rus::FontMap();
    check(map.size() == 144, "map has 144 slots");
    check(map == reference::FontMapOf(bytes), "map is what the first SYMB= line gives");
    for (char c : map)
        check(c == ' ' || bytes.find(c) != std::string_view::npos, "slot comes from the file");
    static const std::string kTemplate = fixedTemplate();
    check(GXT2Rus::GlyphTemplate() == kTemplate, "glyph template unchanged");

    for (int b = 0; b < 256; ++b) {
        char ch = static_cast<char>(b);
        check(GXT2Rus::GameToDisplay(std::string_view(&ch, 1))[0] == GXT2Rus::SearchGameToDisplay(ch),
              "GameToDisplay table matches the search");
        check(GXT2Rus::DisplayToGame(std::string_view(&ch, 1))[0] == GXT2Rus::SearchDisplayToGame(ch),
              "DisplayToGame table matches the search");
    }

    check(GXT2Rus::GameToDisplay(bytes).size() == size, "GameToDisplay keeps length");
    check(GXT2Rus::DisplayToGame(bytes).size() == size, "DisplayToGame keeps length");

    for (size_t p = 0; p < map.size(); ++p) {
        if (map[p] == ' ' || p == 94 || map.find(map[p]) != p)
            continue;
        std::string one(1, map[p]);
        check(GXT2Rus::GameToDisplay(GXT2Rus::DisplayToGame(one)) == one,
              "a mapped character survives a write and a read");
    }
    return 0;
}
