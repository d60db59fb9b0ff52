#pragma once

// Look-alike letters: Latin and Cyrillic letters that print the same. A font
// map often writes both with one glyph, so a text read from a game file
// shows the Latin letter inside a Russian word ("Paбoтa"). These rules put
// the Cyrillic letter back where the saved bytes cannot change.

#include <string>

namespace quillet::encoding {

// Returns the Cyrillic look-alike (a Windows-1251 byte) of a Latin letter,
// or 0 when it has none. The pairs are A B C E H K M O P T X Y a c e o p x y.
char CyrillicLookAlike(char latin);

// Returns whether a and b are a look-alike pair, in either order.
bool AreLookAlikes(char a, char b);

// Returns whether ch is a Cyrillic letter of Windows-1251 (А..я, Ё, ё).
bool IsCyrillicLetter(char ch);

// The Latin letters that the font map loaded when it is made writes with
// the same game code as their Cyrillic look-alikes.
class CyrillicLookAlikes
{
public:
    CyrillicLookAlikes();

    // Replaces, inside every word (a run of Latin and Cyrillic letters) that
    // holds a Cyrillic letter, each such Latin letter by its look-alike;
    // other bytes are kept, so the text's game codes are unchanged. Returns
    // how many letters were replaced.
    int apply(std::string &text) const;

    // Returns whether latin has a Cyrillic look-alike that the map writes
    // with the same game code, so that it passes for that letter in a
    // Russian word.
    bool passesForCyrillic(char latin) const { return m_use[static_cast<unsigned char>(latin)] != 0; }

    // Returns the Cyrillic letter that the Latin letter latin shows in this
    // map (its look-alike, written with the same game code), or 0.
    char cyrillicOf(char latin) const { return m_use[static_cast<unsigned char>(latin)]; }

private:
    char m_use[256] {}; // Latin letter -> Cyrillic letter, 0 for none
};

} // namespace quillet::encoding
