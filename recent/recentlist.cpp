#include "recent/recentlist.h"

#include "files/platformerror.h"
#include "files/textfile.h"

#include <algorithm>
#include <filesystem>

namespace quillet::recent {

namespace {

constexpr std::string_view kPrefix = "FilePass=";
constexpr std::string_view kLineEnd = "\r\n";

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view stripped(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char upperAZ(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void appendLine(std::string &out, std::string_view path)
{
    out.append(kPrefix);
    out.append(path);
    out.append(kLineEnd);
}

// Returns the entry that line gives, as a part of it; empty when it gives
// none.
std::string_view entryIn(std::string_view line)
{
    line = stripped(line);
    if (!line.starts_with(kPrefix))
        return {};
    return stripped(line.substr(kPrefix.size()));
}

// Appends the entries that lines give, in order. Each entry is cut out of
// its own line in place, so a huge line is never copied.
void appendEntries(std::vector<std::string> &&lines, std::vector<std::string> &entries)
{
    for (std::string &line : lines) {
        const std::string_view rest = entryIn(line);
        if (rest.empty())
            continue;
        const size_t from = static_cast<size_t>(rest.data() - line.data());
        line.erase(from + rest.size());
        line.erase(0, from);
        entries.push_back(std::move(line));
    }
}

} // namespace

std::string RecentSettingsPath(const std::string &folder)
{
    return folder + "QUILLET.ini";
}

bool RecentSettingsExist(const std::string &folder)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(RecentSettingsPath(folder), ec);
}

std::optional<std::string> RecentEntryFromLine(std::string_view line)
{
    const std::string_view entry = entryIn(line);
    if (entry.empty())
        return std::nullopt;
    return std::string(entry);
}

std::vector<std::string> ReadRecentEntries(std::string_view bytes)
{
    std::vector<std::string> entries;
    appendEntries(files::SplitSettingsLines(bytes), entries);
    return entries;
}

bool SameRecentPath(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upperAZ(a[i]) != upperAZ(b[i]))
            return false;
    }
    return true;
}

bool RecentListCanHold(std::string_view path)
{
    if (path.find_first_of("\r\n\x1A") != std::string_view::npos)
        return false;
    std::string line(kPrefix);
    line.append(path);
    const std::optional<std::string> entry = RecentEntryFromLine(line);
    return entry && *entry == path;
}

std::string RecentFileBytes(const std::string &path, bool putFirst,
                            const std::vector<std::string> &entries)
{
    // Nine earlier entries at most, so that the list written with a new
    // path first stays at ten lines.
    constexpr size_t kKept = 9;
    std::string out;
    if (putFirst)
        appendLine(out, path);
    for (size_t i = 0; i < entries.size() && i < kKept; ++i) {
        if (!SameRecentPath(entries[i], path))
            appendLine(out, entries[i]);
    }
    return out;
}

RecentLoad LoadRecentList(const std::string &folder, std::vector<std::string> &recentFiles,
                          files::IoLimits *limits)
{
    std::vector<std::string> lines;
    const files::ReadStatus status = files::ReadSettingsLines(RecentSettingsPath(folder), lines, limits);
    if (status == files::ReadStatus::CannotOpen)
        return RecentLoad::Missing;
    appendEntries(std::move(lines), recentFiles);
    return status == files::ReadStatus::Ok ? RecentLoad::Ok : RecentLoad::ReadFailed;
}

RecentLoad StoreRecentList(const std::string &folder, const std::string &given, bool putFirst,
                           std::vector<std::string> &recentFiles, files::IoLimits *limits)
{
    // In full, so that the entry names this file from any folder the editor
    // is started in next.
    const std::string path = putFirst ? files::FullPathToKeep(given) : given;
    // A path that would read back as another one (such as the first half of
    // a name with a line break) must never be offered as a recent file.
    if (putFirst && !RecentListCanHold(path))
        throw files::PlatformError("The path \"" + path + "\" cannot be kept in the recent-files list");
    // Another editor may have written the file since this list was read:
    // its entries come first, then those of this list it does not hold.
    std::vector<std::string> previous;
    if (LoadRecentList(folder, previous, limits) != RecentLoad::Ok)
        previous.clear();
    for (const std::string &entry : recentFiles) {
        if (std::none_of(previous.begin(), previous.end(),
                         [&](const std::string &kept) { return SameRecentPath(kept, entry); }))
            previous.push_back(entry);
    }
    files::WriteFileSafely(RecentSettingsPath(folder), RecentFileBytes(path, putFirst, previous), limits);
    recentFiles.clear();
    return LoadRecentList(folder, recentFiles, limits);
}

} // namespace quillet::recent
