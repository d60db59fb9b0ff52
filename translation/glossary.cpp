/*
 * Finds glossary terms in a source text and tells whether a translation holds the agreed words for
 * them. Terms and texts are cut into words by the same routine and folded to one form, so words
 * compare as plain strings. The constructor does this once for the terms and indexes them by first
 * word; findTerms looks words of a text up there, and firstMiss passes its matches to
 * holdsAgreedTranslation. Folding replaces bytes one for one, so a word's length is the same
 * before and after. Const calls still write one thing, the stem cache.
 */
#include "translation/glossary.h"

#include "encoding/cp1251.h"
#include "text/tokenreader.h"

#include <algorithm>

namespace quillet::translation {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || encoding::IsCyrillicLetter(c);
}

bool isWordByte(char c)
{
    return isLetter(c) || (c >= '0' && c <= '9');
}

// Calls take(begin, end) for each word of text[from, to): letters and
// digits, a "-" only between two of them.
template<typename Take>
void eachWord(std::string_view text, size_t from, size_t to, Take &&take)
{
    size_t i = from;
    while (i < to) {
        if (!isWordByte(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        // The byte before a "-" reached here is a word byte already, so only the one after it is
        // tested: "AK-47" is one word of 5 bytes, "a--b" gives "a" and "b".
        while (end < to && (isWordByte(text[end]) || (text[end] == '-' && end + 1 < to && isWordByte(text[end + 1]))))
            ++end;
        take(i, end);
        i = end;
    }
}

// The dictionary is asked in small letters: its words are written so.
std::string lowerCp1251(std::string word)
{
    for (char &c : word) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Both ranges lie 0x20 below their small letters; 0xA8 is outside them and only 0x10 below
        // its own, hence the separate case.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF))
            c = static_cast<char>(u + 0x20);
        else if (u == 0xA8) // Ё
            c = '\xB8';
    }
    return word;
}

} // namespace

GlossaryMatcher::GlossaryMatcher(Glossary glossary, WordStems stems)
    : m_glossary(std::move(glossary))
    , m_stems(std::move(stems))
{
    for (size_t t = 0; t < m_glossary.terms.size(); ++t) {
        std::vector<std::string> source, agreed;
        for (const Word &w : words(m_glossary.terms[t].source))
            source.push_back(w.folded);
        for (const Word &w : words(m_glossary.terms[t].translation))
            agreed.push_back(w.folded);
        // A term without a single word gets no index entry and is never found, yet its empty list
        // is stored below, because both lists are read by term index.
        if (!source.empty())
            m_byFirstWord.emplace(source.front(), static_cast<int>(t));
        m_sourceWords.push_back(std::move(source));
        m_agreedWords.push_back(std::move(agreed));
    }
}

std::string GlossaryMatcher::fold(std::string_view word) const
{
    std::string folded(word);
    // A look-alike both before and after the upper case: the map may write
    // a small letter as a Cyrillic one but not its capital ("p" as "р"),
    // or only the capital ("T" as "Т", "t" not at all).
    for (char &c : folded) {
        if (const char cyrillic = m_lookAlikes.cyrillicOf(c))
            c = cyrillic;
        c = encoding::UpperCp1251(c);
        if (const char cyrillic = m_lookAlikes.cyrillicOf(c))
            c = cyrillic;
    }
    return folded;
}

std::vector<GlossaryMatcher::Word> GlossaryMatcher::words(std::string_view text) const
{
    std::vector<Word> out;
    auto take = [&](size_t begin, size_t end) {
        out.push_back({fold(text.substr(begin, end - begin)), begin, end - begin});
    };
    if (!text::HasTokens(text)) {
        eachWord(text, 0, text.size(), take);
        return out;
    }
    // Offsets count from the start of the whole text, not of the run. Words on either side of a
    // token become neighbours, so a term can match across it.
    for (const text::TokenRun &run : text::ReadTokens(text))
        if (run.kind == text::RunKind::Text)
            eachWord(text, run.begin, run.begin + run.length, take);
    return out;
}

std::vector<TermMatch> GlossaryMatcher::findTerms(std::string_view text) const
{
    std::vector<TermMatch> found;
    if (m_byFirstWord.empty())
        return found;
    const std::vector<Word> ws = words(text);
    for (size_t i = 0; i < ws.size();) {
        int best = -1;
        size_t bestWords = 0;
        auto [first, last] = m_byFirstWord.equal_range(ws[i].folded);
        for (auto it = first; it != last; ++it) {
            const std::vector<std::string> &term = m_sourceWords[static_cast<size_t>(it->second)];
            // With "Grove" and "Grove Street" under one key, the longer wins in whichever order
            // they come; one of equal length does not replace the first. The second test keeps
            // ws[i + k] inside the list.
            if (term.size() <= bestWords || i + term.size() > ws.size())
                continue;
            bool all = true;
            // Starts at 1: the lookup has matched word 0.
            for (size_t k = 1; k < term.size() && all; ++k)
                all = ws[i + k].folded == term[k];
            if (all) {
                best = it->second;
                bestWords = term.size();
            }
        }
        if (best < 0) {
            ++i;
            continue;
        }
        const Word &lastWord = ws[i + bestWords - 1];
        // For "Grove Street" at the start of a text the words are (0, 5) and (6, 6), so the length
        // is 6 + 6 - 0 = 12, the space included.
        found.push_back({best, ws[i].begin, lastWord.begin + lastWord.length - ws[i].begin});
        i += bestWords;
    }
    return found;
}

// Asks the dictionary once per folded word, remembering an empty answer too. Stems are folded on
// return so that they compare with each other whatever case they came in.
const std::vector<std::string> &GlossaryMatcher::stemsOf(const std::string &folded) const
{
    auto known = m_stemCache.find(folded);
    if (known != m_stemCache.end())
        return known->second;
    std::vector<std::string> stems;
    for (const std::string &stem : m_stems(lowerCp1251(folded)))
        stems.push_back(fold(stem));
    return m_stemCache.emplace(folded, std::move(stems)).first->second;
}

bool GlossaryMatcher::sameWord(const std::string &word, const std::string &agreed) const
{
    if (word == agreed)
        return true;
    if (!m_stems)
        return false;
    // This reference outlives the next stemsOf call, which may insert: an unordered_map keeps its
    // elements in place when it grows.
    const std::vector<std::string> &a = stemsOf(agreed);
    if (a.empty())
        return false;
    for (const std::string &stem : stemsOf(word))
        if (std::find(a.begin(), a.end(), stem) != a.end())
            return true;
    return false;
}

bool GlossaryMatcher::holdsAgreedTranslation(int i, std::string_view translation) const
{
    const std::vector<std::string> &agreed = m_agreedWords[static_cast<size_t>(i)];
    // Nothing to look for counts as held, so such a term is never reported as a miss.
    if (agreed.empty())
        return true;
    const std::vector<Word> ws = words(translation);
    // Adding on the left avoids an unsigned wrap when the translation has fewer words than the
    // term.
    for (size_t at = 0; at + agreed.size() <= ws.size(); ++at) {
        bool all = true;
        for (size_t k = 0; k < agreed.size() && all; ++k)
            all = sameWord(ws[at + k].folded, agreed[k]);
        if (all)
            return true;
    }
    return false;
}

std::optional<int> GlossaryMatcher::firstMiss(std::string_view source, std::string_view translation) const
{
    for (const TermMatch &m : findTerms(source))
        if (!holdsAgreedTranslation(m.term, translation))
            return m.term;
    return std::nullopt;
}

std::string GlossaryMissMessage(const GlossaryTerm &term)
{
    return "glossary: \"" + encoding::Cp1251ToUtf8(term.source) + "\" is translated as \""
           + encoding::Cp1251ToUtf8(term.translation) + "\"";
}

} // namespace quillet::translation
