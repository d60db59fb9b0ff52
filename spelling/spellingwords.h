#pragma once

// The words of a text that spelling checks, read as the player reads them.
// A word is a run of letters and digits, with a "-" inside it joining two
// parts ("кто-то"). Tokens are left out, and so are words that hold a digit
// ("5-й", "NRG-500") and words that hold a Latin letter the font map does
// not write as a Cyrillic one ("CJ"). Inside a word, each Latin letter that
// the map writes with the game code of its Cyrillic look-alike is read as
// that Cyrillic letter ("Haжми" reads "Нажми"); a word of such letters alone
// ("Ha") is read so only in a text that holds a Cyrillic letter, for in a
// Latin text it is Latin. Texts are Windows-1251 bytes in display form.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/tokenreader.h"

namespace quillet::encoding {
class CyrillicLookAlikes;
}

namespace quillet::spelling {

// Where a word stands in its text, in bytes from 0.
struct WordSpan
{
    size_t begin = 0;
    size_t length = 0;
    bool operator==(const WordSpan &) const = default;
};

class SpellingWords
{
public:
    // Reads through lookAlikes (which must outlive the reader); nullptr
    // reads no Latin letter as Cyrillic.
    explicit SpellingWords(const encoding::CyrillicLookAlikes *lookAlikes = nullptr) : m_lookAlikes(lookAlikes) {}
    void setLookAlikes(const encoding::CyrillicLookAlikes *lookAlikes) { m_lookAlikes = lookAlikes; }

    // Reads the words of text that are checked; the previous words go.
    void read(std::string_view text);

    size_t size() const { return m_spans.size(); }
    // Returns where word i stands in the text read.
    WordSpan span(size_t i) const { return m_spans[i]; }
    // Returns word i as the player reads it (Windows-1251), valid until the
    // next read.
    std::string_view reading(size_t i) const
    {
        return std::string_view(m_readings).substr(m_readingAt[i], m_spans[i].length);
    }

private:
    void readPlain(std::string_view text, size_t from, size_t to, bool cyrillicText);

    const encoding::CyrillicLookAlikes *m_lookAlikes;
    std::vector<WordSpan> m_spans;
    std::vector<size_t> m_readingAt;
    std::string m_readings;
    std::vector<text::TokenRun> m_runs;
};

// Returns whether byte is a letter of Windows-1251 (Latin or Cyrillic).
bool IsLetterCp1251(char byte);

} // namespace quillet::spelling
