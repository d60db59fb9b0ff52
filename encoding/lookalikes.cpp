/*
 * Finds which Latin letters the current font map writes with the same game code as their Cyrillic
 * twins, and swaps them inside words that hold a Cyrillic letter. The constructor asks
 * GXT2Rus::SearchDisplayToGame about both letters of each pair in a fixed table and keeps the
 * matches in m_use, which apply then reads. An object made before a font map is loaded therefore
 * keeps the answers of the old map.
 */
#include "encoding/lookalikes.h"

#include "encoding/gxt2rus.h"

#include <array>

namespace quillet::encoding {

namespace {

// Latin letter -> its Cyrillic look-alike, by unsigned byte; 0 for none.
constexpr std::array<char, 256> makeLookAlikes()
{
    std::array<char, 256> t {};
    const char pairs[][2] = {
        {'A', '\xC0'}, {'B', '\xC2'}, {'C', '\xD1'}, {'E', '\xC5'}, {'H', '\xCD'},
        {'K', '\xCA'}, {'M', '\xCC'}, {'O', '\xCE'}, {'P', '\xD0'}, {'T', '\xD2'},
        {'X', '\xD5'}, {'Y', '\xD3'}, {'a', '\xE0'}, {'c', '\xF1'}, {'e', '\xE5'},
        {'o', '\xEE'}, {'p', '\xF0'}, {'x', '\xF5'}, {'y', '\xF3'},
    };
    for (const auto &p : pairs)
        t[static_cast<unsigned char>(p[0])] = p[1];
    return t;
}

constexpr std::array<char, 256> kLookAlikes = makeLookAlikes();

bool isLatinLetter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

} // namespace

char CyrillicLookAlike(char latin)
{
    return kLookAlikes[static_cast<unsigned char>(latin)];
}

bool AreLookAlikes(char a, char b)
{
    // The tests against 0 keep a zero byte from pairing with a letter that has no twin: for 'D'
    // the table gives 0, which would equal a b of 0.
    return (CyrillicLookAlike(a) != 0 && CyrillicLookAlike(a) == b)
           || (CyrillicLookAlike(b) != 0 && CyrillicLookAlike(b) == a);
}

bool IsCyrillicLetter(char ch)
{
    unsigned char u = static_cast<unsigned char>(ch);
    return u >= 0xC0 || u == 0xA8 || u == 0xB8;
}

CyrillicLookAlikes::CyrillicLookAlikes()
{
    for (int b = 0; b < 256; ++b) {
        char latin = static_cast<char>(b);
        char cyrillic = CyrillicLookAlike(latin);
        if (cyrillic == 0)
            continue;
        char code = GXT2Rus::SearchDisplayToGame(latin);
        // Both written as a space means neither can be written: leave it.
        if (code != ' ' && code == GXT2Rus::SearchDisplayToGame(cyrillic))
            m_use[b] = cyrillic;
    }
}

int CyrillicLookAlikes::apply(std::string &text) const
{
    const char *use = m_use;
    int replaced = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (!isLatinLetter(text[i]) && !IsCyrillicLetter(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        bool cyrillic = false;
        // The whole run is measured before anything is replaced, because Latin letters ahead of
        // the first Cyrillic one belong to the word too.
        while (end < text.size() && (isLatinLetter(text[end]) || IsCyrillicLetter(text[end]))) {
            cyrillic = cyrillic || IsCyrillicLetter(text[end]);
            ++end;
        }
        if (cyrillic) {
            for (size_t k = i; k < end; ++k) {
                char to = use[static_cast<unsigned char>(text[k])];
                if (to != 0) {
                    text[k] = to;
                    ++replaced;
                }
            }
        }
        // The letter at i passed the same test as the run, so end is past i and the loop moves on.
        i = end;
    }
    return replaced;
}

} // namespace quillet::encoding
