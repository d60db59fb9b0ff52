// The dictionary through Hunspell, which takes words in the dictionary's
// own encoding (its "SET" line): UTF-8 or Windows-1251.

#include "spelling/spelldictionary.h"

#include "encoding/cp1251.h"
#include "files/platformerror.h"
#include "files/textfile.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace quillet::spelling {

namespace {

// Opens the file only to learn whether it can be read, and closes it at once; failure becomes an
// exception that names the full path.
void checkReadable(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw files::PlatformError("Cannot open file \"" + files::FullPathOf(path) + "\". "
                                   + files::SystemErrorText(errno));
    std::fclose(file);
}

std::string lowerAscii(std::string text)
{
    // Only A to Z are changed, whatever the locale, which is enough for comparing encoding names.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

class HunspellDictionary final : public SpellDictionary
{
public:
    // The base class keeps its own copy of files. m_hunspell has to be declared before m_encoding,
    // since members are initialised in the order of declaration and the encoding name is asked of
    // the loaded dictionary.
    explicit HunspellDictionary(const DictionaryFiles &files)
        : SpellDictionary(files)
        , m_hunspell(files.aff.c_str(), files.dic.c_str())
        , m_encoding(m_hunspell.get_dic_encoding())
    {
        const std::string name = lowerAscii(m_encoding);
        m_utf8 = name == "utf-8";
        // An unknown encoding does not throw here; Load asks readable() and throws with the name
        // that encoding() gives.
        m_readable = m_utf8 || name == "microsoft-cp1251" || name == "cp1251" || name == "windows-1251";
    }

    // Whether words can be given in the dictionary's encoding; its name.
    bool readable() const { return m_readable; }
    const std::string &encoding() const { return m_encoding; }

    bool spell(std::string_view word) override { return m_hunspell.spell(toDictionary(word)); }

    std::vector<std::string> suggest(std::string_view word, size_t max) override
    {
        return fromDictionary(m_hunspell.suggest(toDictionary(word)), max);
    }

    std::vector<std::string> stems(std::string_view word) override
    {
        // SIZE_MAX means no limit: every distinct stem that can be converted is returned.
        return fromDictionary(m_hunspell.stem(toDictionary(word)), SIZE_MAX);
    }

private:
    std::string toDictionary(std::string_view word) const
    {
        // A dictionary that is not UTF-8 gets the bytes unchanged, which is right only for
        // Windows-1251. Load hands out no dictionary in another encoding.
        return m_utf8 ? encoding::Cp1251ToUtf8(word) : std::string(word);
    }

    // Converts Hunspell's answers to Windows-1251, keeping their order, so the best suggestion
    // stays first.
    std::vector<std::string> fromDictionary(const std::vector<std::string> &words, size_t max) const
    {
        std::vector<std::string> out;
        for (const std::string &word : words) {
            // Counts the words kept, not those looked at: with max 6, a word that cannot be
            // converted or a duplicate does not use up a place. A max of 0 gives an empty list.
            if (out.size() == max)
                break;
            std::string bytes;
            if (!m_utf8)
                bytes = word;
            else if (!encoding::Utf8ToCp1251(word, bytes, nullptr))
                continue; // a letter the code page has no place for
            // A linear search serves for these short lists and keeps the first of equal words in
            // its place.
            if (std::find(out.begin(), out.end(), bytes) == out.end())
                out.push_back(std::move(bytes));
        }
        return out;
    }

    Hunspell m_hunspell;
    std::string m_encoding;
    bool m_utf8 = false;
    bool m_readable = false;
};

} // namespace

bool SpellingAvailable()
{
    return true;
}

std::unique_ptr<SpellDictionary> SpellDictionary::Load(const DictionaryFiles &files)
{
    // Hunspell reads what it can and says nothing of a file it cannot open.
    checkReadable(files.aff);
    // Both files are tested before Hunspell is constructed, so a missing one is reported by name
    // and does not pass for a dictionary that knows no words.
    checkReadable(files.dic);
    auto dictionary = std::make_unique<HunspellDictionary>(files);
    // The encoding is known only once the dictionary is loaded, so this test comes after
    // construction; on a throw the unique_ptr frees it.
    if (!dictionary->readable())
        throw files::PlatformError("The dictionary \"" + files::FullPathOf(files.aff) + "\" is in the encoding "
                                   + dictionary->encoding() + ", which this program cannot read.");
    return dictionary;
}

} // namespace quillet::spelling
