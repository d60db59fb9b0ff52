// Feeds arbitrary bytes as "FONTS.dtf" to the font map and checks:
// - the map is exactly the 144 slots the file's first "SYMB=" line gives,
//   as a plain second reading of the line rules computes them;
// - every slot is a space or a byte of the input;
// - the glyph template is the fixed one, whatever the file;
// - both conversions keep the length of every text, and give for every byte
//   what a plain second conversion gives (its own fallback list and glyph
//   template, written out again), so a changed fallback is caught;
// - a character whose lowest slot p is not slot 95 comes back unchanged
//   from DisplayToGame then GameToDisplay (nothing typed is silently lost).

#include "encoding/gxt2rus.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/referencerules.h"

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace {

using quillet::fuzz::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    GXT2Rus::LoadFontMapFromBytes(bytes);

    const std::string &map = GXT2Rus::FontMap();
    check(map.size() == 144, "map has 144 slots");
    const std::string referenceMap = reference::FontMapOf(bytes);
    check(map == referenceMap, "map is what the first SYMB= line gives");
    for (char c : map)
        check(c == ' ' || bytes.find(c) != std::string_view::npos, "slot comes from the file");
    check(GXT2Rus::GlyphTemplate() == reference::GlyphTemplate(), "glyph template unchanged");

    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    check(GXT2Rus::GameToDisplay(allBytes) == reference::GameToDisplay(referenceMap, allBytes),
          "GameToDisplay gives what the reference conversion gives");
    check(GXT2Rus::DisplayToGame(allBytes) == reference::DisplayToGame(referenceMap, allBytes),
          "DisplayToGame gives what the reference conversion gives");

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
