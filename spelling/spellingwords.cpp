/*
 * Finds the words to check in a text and stores for each its place in the text and its reading,
 * with Latin look-alikes replaced by Cyrillic letters. read first looks for a Cyrillic letter
 * anywhere in the text, then hands each stretch outside tokens to readPlain. All readings lie end
 * to end in one string, and each call of read replaces them.
 */
#include "spelling/spellingwords.h"

#include "encoding/lookalikes.h"

namespace quillet::spelling {

namespace {

bool isLatin(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isWordByte(char c)
{
    return IsLetterCp1251(c) || isDigit(c);
}

} // namespace

bool IsLetterCp1251(char byte)
{
    return isLatin(byte) || encoding::IsCyrillicLetter(byte);
}

void SpellingWords::read(std::string_view text)
{
    m_spans.clear();
    m_readingAt.clear();
    m_readings.clear();
    bool cyrillicText = false;
    for (char c : text)
        if (encoding::IsCyrillicLetter(c)) {
            cyrillicText = true;
            break;
        }
    // Without tokens the whole text is one stretch, and the token reader is not run.
    if (!text::HasTokens(text)) {
        readPlain(text, 0, text.size(), cyrillicText);
        return;
    }
    text::ReadTokens(text, m_runs);
    for (const text::TokenRun &run : m_runs)
        if (run.kind == text::RunKind::Text)
            readPlain(text, run.begin, run.begin + run.length, cyrillicText);
}

void SpellingWords::readPlain(std::string_view text, size_t from, size_t to, bool cyrillicText)
{
    size_t i = from;
    while (i < to) {
        if (!isWordByte(text[i])) {
            ++i;
            continue;
        }
        // The word: letters and digits, a "-" only between two of them.
        size_t end = i;
        // Stops at to, so a word never joins across a token. In "a--b" the first hyphen has no
        // word byte after it, so "a" and "b" are separate words.
        while (end < to
               && (isWordByte(text[end]) || (text[end] == '-' && end + 1 < to && isWordByte(text[end + 1]))))
            ++end;
        bool skip = false, cyrillic = false;
        const size_t at = m_readings.size();
        for (size_t k = i; k < end && !skip; ++k) {
            char c = text[k];
            if (isDigit(c)) {
                skip = true;
            } else if (isLatin(c)) {
                const char shown = m_lookAlikes ? m_lookAlikes->cyrillicOf(c) : 0;
                if (shown == 0)
                    skip = true;
                c = shown;
            } else if (c != '-') {
                cyrillic = true;
            }
            // One byte is written for each byte of text, hyphens included, so the span's length
            // also serves as the reading's length.
            m_readings.push_back(c);
        }
        if (skip || (!cyrillic && !cyrillicText)) {
            // Drops what was written of a rejected word, so the next reading begins at the same
            // place.
            m_readings.resize(at);
        } else {
            m_spans.push_back({i, end - i});
            m_readingAt.push_back(at);
        }
        i = end;
    }
}

} // namespace quillet::spelling
