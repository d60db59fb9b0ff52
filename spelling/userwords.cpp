/*
 * Loads and extends a word list kept as UTF-8 lines, converting to and from Windows-1251 at the
 * file's edge. Adding a word reads the list, compares without regard to case, and writes the whole
 * list back only when the word is new.
 */
#include "spelling/userwords.h"

#include "encoding/cp1251.h"
#include "files/settingsfolders.h"
#include "files/textfile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quillet::spelling {

namespace {

constexpr const char *kFileName = "user-words.txt";

} // namespace

std::string UserWordsPath()
{
    // Plain concatenation: userFolder has to end with its separator.
    return files::InstalledSettingsLayout({}).userFolder + kFileName;
}

std::vector<std::string> ReadUserWords(const std::string &path)
{
    std::vector<std::string> lines;
    files::ReadSettingsLines(path, lines);
    std::vector<std::string> words;
    for (std::string &line : lines) {
        // Left in place, the mark would make the conversion fail, as Windows-1251 has no such
        // character, and the word would be lost.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3); // a byte-order mark that another editor wrote
        std::string word;
        if (!line.empty() && encoding::Utf8ToCp1251(line, word, nullptr))
            words.push_back(std::move(word));
    }
    return words;
}

void AddUserWord(const std::string &path, const std::string &word)
{
    std::vector<std::string> words = ReadUserWords(path);
    if (std::any_of(words.begin(), words.end(),
                    [&](const std::string &w) { return encoding::EqualsIgnoringCaseCp1251(w, word); }))
        return;
    words.push_back(word);
    std::string bytes;
    for (const std::string &w : words) {
        encoding::AppendCp1251AsUtf8(bytes, w);
        bytes += '\n';
    }
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, the write below fails.
    std::filesystem::create_directories(std::filesystem::u8path(path).parent_path(), ec);
    files::WriteFileSafely(path, bytes);
}

} // namespace quillet::spelling
