/*
 * Splits a text into words as the player reads them and judges each one by the kept verdicts, then
 * the accepted words, then the dictionary. Verdicts are keyed by the word as read and hold only
 * for the current dictionary and accepted words, so a change to either has to clear or correct
 * them. Accepted words are kept apart from the verdicts and outlast a change of dictionary.
 */
#include "spelling/spellchecker.h"

#include "encoding/cp1251.h"
#include "spelling/spelldictionary.h"

namespace quillet::spelling {

namespace {

// Verdicts kept before the table starts afresh: far more words than a game
// holds, far less memory than its texts.
constexpr size_t kMostVerdicts = 1 << 20;

} // namespace

SpellChecker::SpellChecker()
    : m_words(&m_lookAlikes)
{
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::setDictionary(std::shared_ptr<SpellDictionary> dictionary)
{
    m_dictionary = std::move(dictionary);
    m_verdicts.clear();
}

void SpellChecker::readThroughFontMap()
{
    // Assigned in place, because m_words holds a pointer to this object. Kept verdicts stay valid:
    // they belong to readings, not to the raw bytes of a text.
    m_lookAlikes = encoding::CyrillicLookAlikes();
}

int SpellChecker::findMisspelt(std::string_view text, std::vector<WordSpan> *spans)
{
    if (!m_dictionary)
        return 0;
    m_words.read(text);
    int misspelt = 0;
    for (size_t i = 0; i < m_words.size(); ++i) {
        if (isCorrect(m_words.reading(i)))
            continue;
        ++misspelt;
        if (spans)
            spans->push_back(m_words.span(i));
    }
    return misspelt;
}

bool SpellChecker::isCorrect(std::string_view word)
{
    if (!m_dictionary)
        return true;
    auto found = m_verdicts.find(word);
    if (found != m_verdicts.end())
        return found->second;
    const bool correct = knownToUser(word) || m_dictionary->spell(word);
    // The whole table goes at 1048576 entries; a word dropped this way is merely asked of the
    // dictionary again.
    if (m_verdicts.size() >= kMostVerdicts)
        m_verdicts.clear();
    // The key is a copy because word may be a view into the reader's buffer, which the next read
    // overwrites.
    m_verdicts.emplace(std::string(word), correct);
    return correct;
}

bool SpellChecker::knownToUser(std::string_view word) const
{
    // The emptiness test spares upper-casing the word when nothing has been accepted.
    return !m_accepted.empty() && m_accepted.count(encoding::UpperCp1251(word));
}

std::vector<std::string> SpellChecker::suggestions(std::string_view word, size_t max)
{
    if (!m_dictionary)
        return {};
    return m_dictionary->suggest(word, max);
}

void SpellChecker::accept(std::string_view word)
{
    m_accepted.insert(encoding::UpperCp1251(word));
    // Every kept verdict of the word in any case is now "right".
    for (auto &[known, correct] : m_verdicts)
        if (!correct && encoding::EqualsIgnoringCaseCp1251(known, word))
            correct = true;
}

void SpellChecker::acceptAll(const std::vector<std::string> &words)
{
    for (const std::string &word : words)
        m_accepted.insert(encoding::UpperCp1251(word));
    // Clearing once is simpler than scanning all verdicts for each word, as accept does; they fill
    // up again as texts are checked.
    m_verdicts.clear();
}

} // namespace quillet::spelling
