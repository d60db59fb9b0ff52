#pragma once

// The user's own words, which spelling takes as right ("Add to
// Dictionary"): a plain list in "user-words.txt" of the user's settings
// folder, one word a line in UTF-8 (LF, or CR LF as written on Windows),
// kept across runs. Words are Windows-1251 bytes in the program.

#include <string>
#include <vector>

namespace quillet::spelling {

// Returns the path of the list in the user's settings folder
// ($XDG_CONFIG_HOME/quillet/user-words.txt, on Windows under %APPDATA%).
std::string UserWordsPath();

// Returns the words of the list at path; none when there is no such file.
// A line that is not a word the code page can hold is passed over.
std::vector<std::string> ReadUserWords(const std::string &path);

// Adds word to the list at path (its folder made when missing), unless it
// holds it already (without regard to case). The file is read again first,
// so words another editor added meanwhile stay, and written anew the safe
// way. Throws PlatformError when it cannot be written; the list is then as
// it was.
void AddUserWord(const std::string &path, const std::string &word);

} // namespace quillet::spelling
