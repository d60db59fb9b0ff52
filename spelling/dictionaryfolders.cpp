// Where the system's spelling dictionaries are looked for.

#include "spelling/spelldictionary.h"

#include "files/textfile.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace quillet::spelling {

namespace {

// While this holds a value it replaces the whole search list, environment variables included; an
// empty vector counts too, and then no dictionary is found.
std::optional<std::vector<std::string>> g_foldersOverride;

bool isFile(const std::string &path)
{
    // With an error code passed, a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::u8path(path), ec);
}

} // namespace

// The order is the priority, since FindRussianDictionary stops at the first match; folders are
// listed without checking that they exist.
std::vector<std::string> DictionaryFolders()
{
    if (g_foldersOverride)
        return *g_foldersOverride;
    std::vector<std::string> folders;
    if (const char *dicPath = std::getenv("DICPATH")) {
        std::string_view rest = dicPath;
#ifdef _WIN32
        const char listSeparator = ';';
#else
        const char listSeparator = ':';
#endif
        while (!rest.empty()) {
            const size_t end = rest.find(listSeparator);
            const std::string folder(rest.substr(0, end));
            if (!folder.empty())
                folders.push_back(files::FolderWithSeparator(folder));
            // "/a::/b" yields "/a", an empty part that is skipped, and "/b". The npos test ends
            // the loop: npos + 1 wraps to 0, which would keep the same text forever.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
#ifdef _WIN32
    folders.push_back(files::ProgramFolder() + "dictionaries\\");
#else
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
        folders.push_back(files::FolderWithSeparator(data) + "hunspell/");
    else if (const char *home = std::getenv("HOME"); home && *home)
        folders.push_back(files::FolderWithSeparator(home) + ".local/share/hunspell/");
    for (const char *folder : {"/usr/share/hunspell/", "/usr/local/share/hunspell/", "/usr/share/myspell/",
                               "/usr/share/myspell/dicts/"})
        folders.emplace_back(folder);
#endif
    return folders;
}

// Passing nullopt brings back the normal search. Separators are added because file names are
// appended directly to the folder.
void UseDictionaryFoldersForTesting(std::optional<std::vector<std::string>> folders)
{
    if (folders)
        for (std::string &folder : *folders)
            folder = files::FolderWithSeparator(folder);
    g_foldersOverride = std::move(folders);
}

std::optional<DictionaryFiles> FindRussianDictionary()
{
    for (const std::string &folder : DictionaryFolders()) {
        // Both files must share folder and name; "ru" in an earlier folder beats "ru_RU" in a
        // later one.
        for (const char *name : {"ru_RU", "ru"}) {
            DictionaryFiles found {folder + name + ".aff", folder + name + ".dic"};
            if (isFile(found.aff) && isFile(found.dic))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace quillet::spelling
