#pragma once

// A spelling dictionary of the system (Hunspell's .aff and .dic files),
// asked in Windows-1251 bytes: whether a word is spelt right, what it may
// have been meant as, and its stems. The dictionary's own encoding is met
// here and nowhere else.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::spelling {

// The two files of a dictionary.
struct DictionaryFiles
{
    std::string aff;
    std::string dic;
    bool operator==(const DictionaryFiles &) const = default;
};

// Returns the folders a dictionary is looked for in, in order: those of
// $DICPATH, the user's own (~/.local/share/hunspell), then the system's
// (/usr/share/hunspell, /usr/local/share/hunspell, /usr/share/myspell,
// /usr/share/myspell/dicts; on Windows the folder "dictionaries" beside the
// program). Each ends with its separator.
std::vector<std::string> DictionaryFolders();

// Test seam: DictionaryFolders returns folders until this is called with
// std::nullopt.
void UseDictionaryFoldersForTesting(std::optional<std::vector<std::string>> folders);

// Returns the files of the Russian dictionary (ru_RU, else ru) in the first
// of DictionaryFolders that has both; nothing when none does.
std::optional<DictionaryFiles> FindRussianDictionary();

// Whether this build checks spelling at all (a build without a spelling
// library says so).
bool SpellingAvailable();

class SpellDictionary
{
public:
    // Loads the dictionary of files. Throws PlatformError naming the file
    // when one cannot be read, or when the dictionary's encoding is one this
    // program cannot convert to (UTF-8 and Windows-1251 are), and
    // CommandError when this build has no spelling library.
    static std::unique_ptr<SpellDictionary> Load(const DictionaryFiles &files);
    virtual ~SpellDictionary() = default;

    // Returns whether word (Windows-1251) is spelt right.
    virtual bool spell(std::string_view word) = 0;
    // Returns up to max words (Windows-1251) that word may have been meant
    // as, best first; those the code page cannot hold are left out.
    virtual std::vector<std::string> suggest(std::string_view word, size_t max) = 0;
    // Returns the stems of word (Windows-1251): the dictionary forms it is a
    // form of ("машина" for "машину"); empty for a word it does not know.
    virtual std::vector<std::string> stems(std::string_view word) = 0;

    const DictionaryFiles &files() const { return m_files; }

protected:
    explicit SpellDictionary(DictionaryFiles files) : m_files(std::move(files)) {}

private:
    DictionaryFiles m_files;
};

} // namespace quillet::spelling
