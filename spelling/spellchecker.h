#pragma once

// Whether the words of a text are spelt right: the words spelling reads
// (spellingwords.h) asked of the dictionary, with the user's own words and
// the words ignored for this run accepted. A word's verdict is kept, so a
// text of known words costs a look-up per word. Checking never changes a
// byte of a text. Without a dictionary nothing is misspelt.

#include "encoding/lookalikes.h"
#include "spelling/spellingwords.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillet::spelling {

class SpellDictionary;

class SpellChecker
{
public:
    SpellChecker();
    ~SpellChecker();

    // Checks with dictionary from now on; nullptr checks nothing.
    void setDictionary(std::shared_ptr<SpellDictionary> dictionary);
    bool hasDictionary() const { return m_dictionary != nullptr; }
    SpellDictionary *dictionary() const { return m_dictionary.get(); }

    // Reads look-alike letters as the font map loaded now shows them (call
    // again after the map changes).
    void readThroughFontMap();

    // Returns how many words of text are misspelt, and appends where each
    // stands to spans when given.
    int findMisspelt(std::string_view text, std::vector<WordSpan> *spans = nullptr);

    // Returns whether word (as read, Windows-1251) is spelt right, known to
    // the user or ignored.
    bool isCorrect(std::string_view word);

    // Returns up to max words that word may have been meant as, best first;
    // empty without a dictionary.
    std::vector<std::string> suggestions(std::string_view word, size_t max = 6);

    // Takes word as spelt right from now on, without regard to case: a word
    // of the user's own list (which the caller keeps, see userwords.h) or
    // one ignored for this run.
    void accept(std::string_view word);
    // Takes each of words as accept does.
    void acceptAll(const std::vector<std::string> &words);

    // The reader of the words checked (its words are those of the last text
    // given to findMisspelt).
    const SpellingWords &words() const { return m_words; }

private:
    bool knownToUser(std::string_view word) const;

    std::shared_ptr<SpellDictionary> m_dictionary;
    encoding::CyrillicLookAlikes m_lookAlikes;
    SpellingWords m_words;
    // Looked up by a view of the word, so a known word costs no allocation.
    struct WordHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view word) const { return std::hash<std::string_view>()(word); }
    };
    std::unordered_map<std::string, bool, WordHash, std::equal_to<>> m_verdicts;
    std::unordered_set<std::string> m_accepted; // upper-cased
};

} // namespace quillet::spelling
