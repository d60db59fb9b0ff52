#pragma once

// A glossary: the fixed terms of a translation (names of places, weapons,
// missions), each a term of the source language with its agreed
// translation and an optional note, and where they occur. A term occurs in
// a source text as whole words, without regard to case; the translation of
// a row holds the agreed one when it holds its words in order, each the
// same word or, through the dictionary's stems where one is given, a form
// of it ("машину" for "машина"). Letters compare as the player reads them:
// a Latin letter the font map writes as its Cyrillic look-alike counts as
// that letter. Texts and terms are Windows-1251 bytes in display form.

#include "encoding/lookalikes.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet::translation {

struct GlossaryTerm
{
    std::string source;      // the term in the source language
    std::string translation; // the agreed translation
    std::string note;        // may be empty
    int line = 0;            // where the file gives it, from 1
    bool operator==(const GlossaryTerm &) const = default;
};

struct Glossary
{
    std::string path;
    std::vector<GlossaryTerm> terms;
};

// Returns the stems of a word (Windows-1251): the dictionary forms it is a
// form of; empty for a word the dictionary does not know.
using WordStems = std::function<std::vector<std::string>(std::string_view word)>;

// A term found in a text: which, and the bytes it covers.
struct TermMatch
{
    int term = 0; // index in the glossary's terms
    size_t begin = 0;
    size_t length = 0;
    bool operator==(const TermMatch &) const = default;
};

class GlossaryMatcher
{
public:
    // Matches the terms of glossary (kept by the matcher) with the letters
    // of the font map loaded now; stems may be empty (exact words only).
    explicit GlossaryMatcher(Glossary glossary, WordStems stems = {});

    const Glossary &glossary() const { return m_glossary; }
    const GlossaryTerm &term(int i) const { return m_glossary.terms[static_cast<size_t>(i)]; }

    // Returns the terms that occur in text, in order; a term that overlaps
    // one found before it is left out, and of two starting at one word the
    // longer is taken.
    std::vector<TermMatch> findTerms(std::string_view text) const;

    // Returns whether translation holds the agreed translation of term i.
    bool holdsAgreedTranslation(int i, std::string_view translation) const;

    // Returns the first term of source whose agreed translation translation
    // does not hold; nothing when every term found is translated as agreed.
    std::optional<int> firstMiss(std::string_view source, std::string_view translation) const;

private:
    struct Word
    {
        std::string folded; // upper case, look-alikes as Cyrillic
        size_t begin, length;
    };
    // Returns the words of text (tokens left out), folded.
    std::vector<Word> words(std::string_view text) const;
    std::string fold(std::string_view word) const;
    // Returns whether a translation's word (folded) is a form of an agreed
    // one (folded).
    bool sameWord(const std::string &word, const std::string &agreed) const;
    const std::vector<std::string> &stemsOf(const std::string &folded) const;

    Glossary m_glossary;
    WordStems m_stems;
    encoding::CyrillicLookAlikes m_lookAlikes;
    std::vector<std::vector<std::string>> m_sourceWords; // per term, folded
    std::vector<std::vector<std::string>> m_agreedWords; // per term, folded
    std::unordered_multimap<std::string, int> m_byFirstWord;
    mutable std::unordered_map<std::string, std::vector<std::string>> m_stemCache;
};

// The sentence for a term of the source that the translation does not hold
// as agreed (UTF-8): glossary: "Grove Street" is translated as "Грув-стрит".
std::string GlossaryMissMessage(const GlossaryTerm &term);

} // namespace quillet::translation
