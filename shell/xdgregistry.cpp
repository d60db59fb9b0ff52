// freedesktop.org backend: see xdgregistry.h for the mapping.

#include "shell/xdgregistry.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/platformerror.h"
#include "files/textfile.h"
#include "generated/programicon.h"

// POSIX leaves it to the program to declare this; runQuietly passes it on so that a tool gets the
// same environment.
extern char **environ;

namespace quillet::shell {

namespace {

namespace fs = std::filesystem;

constexpr const char *kDesktopGroup = "Desktop Entry";
constexpr const char *kDefaultApps = "Default Applications";
constexpr const char *kAddedAssociations = "Added Associations";
constexpr const char *kRemovedAssociations = "Removed Associations";
// The lines of mimeapps.list that name handlers for the type, with the key
// each one's old value has in the file of previous handlers.
constexpr std::pair<const char *, const char *> kTypeLines[] = {
    {kDefaultApps, "Default"}, {kAddedAssociations, "Added"}, {kRemovedAssociations, "Removed"}};
constexpr const char *kPreviousGroup = "Previous Handlers";
// The order of the keys the program writes in its desktop entry.
constexpr std::array<std::string_view, 5> kDesktopOrder{"Type", "Name", "Exec", "Icon", "MimeType"};

// The weight of 80 is above the default of 50, so this pattern wins over another package that
// claims the same files at the default weight.
constexpr std::string_view kPackageXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Written by Quillet (Rus): Edit > files association. -->\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-quillet-fxt\">\n"
    "    <comment>FXT game-text file</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n"
    "    <generic-icon name=\"text-x-generic\"/>\n"
    "    <glob pattern=\"*.fxt\" weight=\"80\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// Folds ASCII letters only, whatever the locale: ".FXT" and ".fxt" name one key, while the bytes
// of other UTF-8 characters must match exactly.
bool sameName(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// ---- Key files (desktop entries, mimeapps.list), edited line by line so
// that lines the program does not own stay as they are. ----

using Lines = std::vector<std::string>;

// Loads path; a missing file gives no lines. False when it cannot be read.
bool loadLines(const std::string &path, Lines &lines)
{
    lines.clear();
    std::string bytes;
    if (files::ReadFileBytes(path, bytes) != files::ReadStatus::Ok) {
        // A failed read passes as an empty file only when nothing is there. For a file that exists
        // but cannot be read the answer must be false, since callers go on to save the lines and
        // would replace its contents.
        std::error_code ec;
        return !fs::exists(path, ec) && !ec;
    }
    size_t start = 0;
    // A last line without a line end still counts, and a final line end adds no empty line: "a\nb"
    // and "a\nb\n" both give two lines. The CR of a CRLF is dropped, so a file saved again has
    // plain LF ends.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool saveBytes(const std::string &path, std::string_view bytes)
{
    // RegistryKey reports a failed write by returning false, so the exception of the file layer
    // stops here.
    try {
        files::WriteFileSafely(path, bytes);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool saveLines(const std::string &path, const Lines &lines)
{
    std::string bytes;
    for (const std::string &line : lines)
        bytes += line + '\n';
    return saveBytes(path, bytes);
}

bool isGroupHeader(std::string_view line)
{
    return !line.empty() && line.front() == '[';
}

// Index of the header line "[group]", or npos.
size_t findGroup(const Lines &lines, std::string_view group)
{
    // The first header that fits wins, and case counts. The length test, name plus two brackets,
    // comes first and also keeps front and back from being called on an empty line.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = trim(lines[i]);
        if (line.size() == group.size() + 2 && line.front() == '[' && line.back() == ']'
            && line.substr(1, group.size()) == group)
            return i;
    }
    return std::string::npos;
}

// Returns the index just past the group: that of the next header, or the number of lines. Blank
// lines and comments ahead of the next header still belong to this group.
size_t groupEnd(const Lines &lines, size_t header)
{
    size_t i = header + 1;
    while (i < lines.size() && !isGroupHeader(trim(lines[i])))
        ++i;
    return i;
}

// Compares the whole name before the first "=", so "Name" does not match a translated "Name[de]"
// line, which is left alone. When a key is there twice, the first line is the one read, changed or
// removed.
size_t findKey(const Lines &lines, std::string_view group, std::string_view key)
{
    size_t header = findGroup(lines, group);
    if (header == std::string::npos)
        return std::string::npos;
    for (size_t i = header + 1, end = groupEnd(lines, header); i < end; ++i) {
        std::string_view line = lines[i];
        if (trim(line).empty() || trim(line).front() == '#')
            continue;
        size_t eq = line.find('=');
        if (eq != std::string_view::npos && trim(line.substr(0, eq)) == key)
            return i;
    }
    return std::string::npos;
}

std::optional<std::string> getKey(const Lines &lines, std::string_view group, std::string_view key)
{
    size_t i = findKey(lines, group, key);
    if (i == std::string::npos)
        return std::nullopt;
    std::string_view line = lines[i];
    // findKey returns only lines with an "=", so the search cannot fail. The value may hold more
    // of them: "Exec=a b=c" gives "a b=c".
    return std::string(trim(line.substr(line.find('=') + 1)));
}

// A new key goes at the end of its group or, when order is given, before the
// first key of the group that comes after it in order.
void setKey(Lines &lines, std::string_view group, std::string_view key, const std::string &value,
            std::span<const std::string_view> order = {})
{
    std::string entry = std::string(key) + "=" + value;
    // A key that is already there keeps its place in the group, whatever order says; its whole
    // line is rewritten, so spaces around the "=" are lost.
    size_t i = findKey(lines, group, key);
    if (i != std::string::npos) {
        lines[i] = entry;
        return;
    }
    size_t header = findGroup(lines, group);
    if (header == std::string::npos) {
        if (!lines.empty() && !trim(lines.back()).empty())
            lines.emplace_back();
        lines.push_back("[" + std::string(group) + "]");
        lines.push_back(entry);
        return;
    }
    // Steps back over the blank lines that part this group from the next, so that a new key joins
    // the keys above the gap.
    size_t at = groupEnd(lines, header);
    while (at > header + 1 && trim(lines[at - 1]).empty())
        --at;
    // A name's place in order, or order.size() for one that is not listed. In kDesktopOrder "Type"
    // gives 0, "MimeType" 4 and "Terminal" 5. Without an order every name gives 0, which equals
    // the size, so the search below is skipped and the key goes last.
    const auto rank = [&](std::string_view name) {
        return static_cast<size_t>(std::find(order.begin(), order.end(), name) - order.begin());
    };
    if (rank(key) < order.size()) {
        // Unlisted keys are passed over. Adding "Exec" (2) to a group of "Name" (1), "Terminal"
        // (5) and "MimeType" (4) puts it right before "MimeType".
        for (size_t i = header + 1; i < at; ++i) {
            size_t eq = lines[i].find('=');
            if (eq != std::string::npos && rank(trim(std::string_view(lines[i]).substr(0, eq))) > rank(key)
                && rank(trim(std::string_view(lines[i]).substr(0, eq))) < order.size()) {
                at = i;
                break;
            }
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

bool removeKey(Lines &lines, std::string_view group, std::string_view key)
{
    size_t i = findKey(lines, group, key);
    if (i == std::string::npos)
        return false;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

std::vector<std::string> splitList(const std::string &value)
{
    std::vector<std::string> items;
    size_t start = 0;
    // Empty items are dropped, so a closing semicolon adds nothing: "a;;b;" gives a and b, and an
    // empty value gives no items.
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos)
            end = value.size();
        std::string item(trim(std::string_view(value).substr(start, end - start)));
        if (!item.empty())
            items.push_back(item);
        start = end + 1;
    }
    return items;
}

std::string joinList(const std::vector<std::string> &items)
{
    std::string value;
    // Each item gets its semicolon, the last one too, as these files write lists; no items give an
    // empty value.
    for (const std::string &item : items)
        value += item + ';';
    return value;
}

bool ensureFolder(const std::string &folder)
{
    std::error_code ec;
    // create_directories returns false for a folder that is already there, so its result says
    // nothing; the error code and a look at the path decide.
    fs::create_directories(folder, ec);
    return !ec && fs::is_directory(folder, ec);
}

std::string parentOf(const std::string &path)
{
    return fs::path(path).parent_path().string();
}

// Returns whether [Default Applications] of apps names id first for the
// type, which makes id the type's default handler.
bool namesFirst(const Lines &apps, const std::string &id)
{
    const std::vector<std::string> defaults = splitList(getKey(apps, kDefaultApps, kXdgMimeType).value_or(""));
    return !defaults.empty() && defaults.front() == id;
}

// Returns the lines of the file of previous handlers for apps: the value of
// each of the type's lines in mimeapps.list, under its key; a line that is
// not there has no key.
Lines previousHandlerLines(const Lines &apps)
{
    Lines lines{"[" + std::string(kPreviousGroup) + "]"};
    for (const auto &[group, key] : kTypeLines) {
        // A missing line is left out, not written with an empty value: on removal a missing key
        // means that the line is to go again, an empty one that it is to be put back empty.
        if (const std::optional<std::string> value = getKey(apps, group, kXdgMimeType))
            lines.push_back(std::string(key) + "=" + *value);
    }
    return lines;
}

// Loads the desktop entry for a change; a missing one starts as an
// application entry.
bool loadDesktopEntry(const std::string &path, Lines &lines)
{
    if (!loadLines(path, lines))
        return false;
    // The header goes first because this group must open a desktop entry. Lines that stood there
    // without a header then count as its keys.
    if (findGroup(lines, kDesktopGroup) == std::string::npos)
        lines.insert(lines.begin(), "[" + std::string(kDesktopGroup) + "]");
    if (!getKey(lines, kDesktopGroup, "Type"))
        setKey(lines, kDesktopGroup, "Type", "Application", kDesktopOrder);
    return true;
}

// Loads, changes and saves the whole entry for one key. The program's name, command and icon
// arrive as separate writes, and each finds on disk what the ones before it left.
bool setDesktopKey(const std::string &path, std::string_view key, const std::string &value)
{
    Lines lines;
    if (!ensureFolder(parentOf(path)) || !loadDesktopEntry(path, lines))
        return false;
    setKey(lines, kDesktopGroup, key, value, kDesktopOrder);
    return saveLines(path, lines);
}

// The path of a program on PATH, or empty.
std::string findOnPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    // The fallback is used when PATH is not set at all. An empty part of PATH, as in
    // "/bin::/usr/bin", stands for the current folder.
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        if (dir.empty())
            dir = ".";
        std::string candidate = dir + "/" + name;
        struct stat st {};
        // The test for a regular file is needed because a folder can pass the X_OK test as well.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

// Runs program with the one argument and waits for it; its output goes to
// /dev/null. No shell is involved.
void runQuietly(const std::string &program, const std::string &argument)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // argv needs writable characters, so the strings are copied into locals that live until the
    // spawn returns.
    std::string arg0 = program;
    std::string arg1 = argument;
    char *argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    int status = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error and does not rely on errno. On failure there is no child, and
    // waiting on pid would be wrong.
    if (status != 0)
        return;
    int waitStatus = 0;
    // A signal can break off the wait, so it is taken up again; without it the ended child would
    // stay as a zombie. The tool's exit status is not looked at.
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
}

std::string homeFolder()
{
    // An empty HOME counts as unset; then the user's entry in the password database is asked, and
    // the root folder is the last resort.
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string xdgFolder(const char *variable, const char *fallbackUnderHome)
{
    const char *value = std::getenv(variable);
    // A relative path is ignored, as the base directory rules ask: XDG_DATA_HOME=data gives the
    // folder under the home folder.
    if (value && value[0] == '/')
        return value;
    return homeFolder() + "/" + fallbackUnderHome;
}

// Holds no open file, just a place, and hands each value to XdgRegistry::Write. The registry must
// outlive the key.
class XdgKey final : public RegistryKey
{
public:
    XdgKey(XdgRegistry &registry, XdgRegistry::Place place) : m_registry(registry), m_place(place) {}
    bool WriteDefaultString(const std::string &value) override { return m_registry.Write(m_place, value); }

private:
    XdgRegistry &m_registry;
    XdgRegistry::Place m_place;
};

} // namespace

// ---- Desktop Entry quoting ----

std::string DesktopExecArgument(const std::string &path)
{
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty path needs quotes, or the argument would vanish from the command line.
    bool quote = path.empty();
    // The unsigned type matters: with a signed char the bytes of a UTF-8 character would be
    // negative, fall below 0x20 and force quotes.
    for (unsigned char c : path) {
        if (reserved.find(static_cast<char>(c)) != std::string_view::npos || c < 0x20 || c == 0x7F)
            quote = true;
    }
    std::string argument;
    if (quote)
        argument += '"';
    // A percent sign starts a field code and is doubled with or without quotes; the backslash is
    // added only inside quotes. The path /opt/a b/5%$ becomes "/opt/a b/5%%\$", with the quotes.
    for (char c : path) {
        if (c == '%')
            argument += "%%";
        else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            argument += std::string("\\") + c;
        else
            argument += c;
    }
    if (quote)
        argument += '"';
    return argument;
}

std::string DesktopEscapeString(const std::string &value)
{
    std::string escaped;
    for (char c : value) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

std::string DesktopExecValue(const std::string &programPath)
{
    // The order matters. "%f" is added after the quoting, which would double its percent sign. The
    // string escapes come last because a reader undoes them first: a dollar sign in the path is \$
    // after quoting and \\$ in the file.
    return DesktopEscapeString(DesktopExecArgument(programPath) + " %f");
}

// ---- Locations ----

XdgLocations XdgLocations::FromEnvironment()
{
    return {xdgFolder("XDG_DATA_HOME", ".local/share"), xdgFolder("XDG_CONFIG_HOME", ".config")};
}

XdgRegistry::XdgRegistry(XdgLocations locations, bool runTools, std::optional<XdgInstalledEntry> installed)
    : m_locations(std::move(locations)), m_runTools(runTools), m_installed(std::move(installed))
{}

std::string XdgRegistry::DesktopId() const
{
    return m_installed ? m_installed->desktopId : std::string(kXdgDesktopId);
}

std::string XdgRegistry::PackageFile() const
{
    return m_locations.dataHome + "/mime/packages/quillet-fxt.xml";
}

std::string XdgRegistry::DesktopFile() const
{
    return m_locations.dataHome + "/applications/" + kXdgDesktopId;
}

std::string XdgRegistry::MimeAppsFile() const
{
    return m_locations.configHome + "/mimeapps.list";
}

std::string XdgRegistry::PreviousHandlersFile() const
{
    return m_locations.configHome + "/quillet/fxt-handlers.ini";
}

std::string XdgRegistry::IconFile() const
{
    return m_locations.dataHome + "/icons/hicolor/scalable/apps/quillet.svg";
}

XdgRegistry::Place XdgRegistry::PlaceOf(const KeyPath &path)
{
    // The sizes are compared first, which keeps std::equal within path. The whole path must match,
    // so a key below a known one, such as {".fxt", "x"}, is Unknown.
    auto is = [&](std::initializer_list<std::string_view> names) {
        return path.size() == names.size()
               && std::equal(names.begin(), names.end(), path.begin(),
                             [](std::string_view a, const std::string &b) { return sameName(a, b); });
    };
    if (is({".fxt"}))
        return Place::Extension;
    if (is({"Quillet_File"}))
        return Place::ProgId;
    if (is({"Quillet_File", "Shell"}))
        return Place::Shell;
    if (is({"Quillet_File", "Shell", "Open"}))
        return Place::OpenVerb;
    if (is({"Quillet_File", "Shell", "Open", "command"}))
        return Place::OpenCommand;
    if (is({"Quillet_File", "DefaultIcon"}))
        return Place::Icon;
    return Place::Unknown;
}

std::unique_ptr<RegistryKey> XdgRegistry::OpenOrCreateKey(const KeyPath &path)
{
    // Makes folders at most. The files come with the writes, so opening the ".fxt" key does not
    // yet make CanOpenKey true for it.
    const Place place = PlaceOf(path);
    bool ok = false;
    if (m_installed) {
        std::error_code ec;
        // Nothing can name an installed entry that is not there.
        ok = place != Place::Unknown && fs::is_regular_file(m_installed->desktopFile, ec)
             && (place != Place::Extension || ensureFolder(parentOf(MimeAppsFile())));
        return ok ? std::make_unique<XdgKey>(*this, place) : nullptr;
    }
    switch (place) {
    case Place::Unknown: break;
    case Place::Extension: ok = ensureFolder(parentOf(PackageFile())); break;
    // Writing the icon saves the picture and then names it in the desktop entry, so both folders
    // are needed.
    case Place::Icon: ok = ensureFolder(parentOf(IconFile())) && ensureFolder(parentOf(DesktopFile())); break;
    default: ok = ensureFolder(parentOf(DesktopFile())); break;
    }
    if (!ok)
        return nullptr;
    return std::make_unique<XdgKey>(*this, place);
}

// Turns a key's default value into its counterpart on disk. With an installed entry, known places
// other than ".fxt" report success with nothing written, because false would make
// RegisterAssociation throw.
bool XdgRegistry::Write(Place place, const std::string &value)
{
    // The installed entry already says all that "Quillet_File" holds.
    if (m_installed && place != Place::Extension)
        return place != Place::Unknown;
    switch (place) {
    case Place::Unknown:
        return false;
    case Place::Extension:
        return writeExtension(value);
    case Place::ProgId:
        return setDesktopKey(DesktopFile(), "Name", DesktopEscapeString(value));
    case Place::Shell:
    case Place::OpenVerb:
        // The verb's title has no counterpart in a desktop entry.
        return true;
    case Place::OpenCommand: {
        // "<path>" "%1", as the logic writes it.
        constexpr std::string_view tail = "\" \"%1\"";
        // The length test keeps the opening quote from being counted as part of the tail as well:
        // the bare tail also starts with a quote and would otherwise pass.
        if (value.size() < 1 + tail.size() || value.front() != '"'
            || value.compare(value.size() - tail.size(), tail.size(), tail) != 0)
            return false;
        // For "/opt/q" "%1" the value has 13 characters and the tail 6, so 6 are taken from index
        // 1: /opt/q.
        const std::string path = value.substr(1, value.size() - 1 - tail.size());
        if (path.empty())
            return false;
        return setDesktopKey(DesktopFile(), "Exec", DesktopExecValue(path));
    }
    case Place::Icon: {
        // <path>,0: the first icon of the program, which is this one.
        constexpr std::string_view tail = ",0";
        if (value.size() <= tail.size() || value.compare(value.size() - tail.size(), tail.size(), tail) != 0)
            return false;
        // The picture comes from the program's own data, not from the path in value. It is saved
        // first, so the entry is not pointed at it when saving fails.
        return saveBytes(IconFile(), kProgramIconSvg) && setDesktopKey(DesktopFile(), "Icon", DesktopEscapeString(IconFile()));
    }
    }
    return false;
}

// Saves the previous handlers before it touches mimeapps.list, so a failure in between leaves the
// user's choice in force. Once this program is first in the defaults they are not saved again, or
// its own entry would be remembered as the user's.
bool XdgRegistry::writeDefaultApplication()
{
    // This program as the type's default handler, taking over any other.
    const std::string id = DesktopId();
    Lines apps;
    if (!ensureFolder(parentOf(MimeAppsFile())) || !loadLines(MimeAppsFile(), apps))
        return false;
    // What the user had for the type, kept to be put back on removal; a
    // second registration keeps what the first one found.
    if (!namesFirst(apps, id)
        && !(ensureFolder(parentOf(PreviousHandlersFile()))
             && saveLines(PreviousHandlersFile(), previousHandlerLines(apps))))
        return false;
    // The default list becomes this id alone; what stood there is now in the file of previous
    // handlers.
    setKey(apps, kDefaultApps, kXdgMimeType, joinList({id}));
    // The id goes first and the others keep their order without a second copy of it: "a;id;b;"
    // becomes "id;a;b;".
    std::vector<std::string> added{id};
    for (const std::string &app : splitList(getKey(apps, kAddedAssociations, kXdgMimeType).value_or("")))
        if (app != id)
            added.push_back(app);
    setKey(apps, kAddedAssociations, kXdgMimeType, joinList(added));
    if (auto removed = getKey(apps, kRemovedAssociations, kXdgMimeType)) {
        std::vector<std::string> kept;
        for (const std::string &app : splitList(*removed))
            if (app != id)
                kept.push_back(app);
        // The type would otherwise stay barred from this program. When the id was the only item
        // the line goes altogether, so no empty list is left.
        if (kept.empty())
            removeKey(apps, kRemovedAssociations, kXdgMimeType);
        else
            setKey(apps, kRemovedAssociations, kXdgMimeType, joinList(kept));
    }
    return saveLines(MimeAppsFile(), apps);
}

// Takes over as default handler, then declares the type in the desktop entry, then saves the type
// itself. A step that fails ends the write with false, and the later steps are not tried.
bool XdgRegistry::writeExtension(const std::string &value)
{
    // The only class this desktop knows is the program's own.
    if (!sameName(value, "Quillet_File"))
        return false;
    if (!writeDefaultApplication())
        return false;
    if (m_installed)
        return true; // the type and the entry are installed

    // The desktop entry declares the type.
    Lines entry;
    if (!ensureFolder(parentOf(DesktopFile())) || !loadDesktopEntry(DesktopFile(), entry))
        return false;
    std::vector<std::string> types = splitList(getKey(entry, kDesktopGroup, "MimeType").value_or(""));
    // Types that the entry already lists are kept, and a second registration does not add this one
    // twice.
    if (std::find(types.begin(), types.end(), kXdgMimeType) == types.end())
        types.push_back(kXdgMimeType);
    setKey(entry, kDesktopGroup, "MimeType", joinList(types), kDesktopOrder);
    if (!saveLines(DesktopFile(), entry))
        return false;

    // Last, the type itself: ".fxt" can be opened once this file exists.
    return saveBytes(PackageFile(), kPackageXml);
}

// Gives the type back the handlers it had before this program took it
// over: the lines of [Default Applications], [Added Associations] and
// [Removed Associations] for it as they were, when the user has not chosen
// another default since; otherwise this program is only taken out of the
// first two. ok becomes false when mimeapps.list cannot be rewritten.
// Returns whether [Default Applications] named this program first.
bool XdgRegistry::removeDefaultApplication(bool &ok)
{
    Lines apps; // none when there is no mimeapps.list
    if (!loadLines(MimeAppsFile(), apps)) {
        ok = false;
        return false;
    }
    const std::string id = DesktopId();
    const bool named = namesFirst(apps, id);
    Lines previous;
    std::error_code ec;
    // The test for existence must come first: loadLines also succeeds for a missing file, and its
    // empty result would read as "the user had no handlers" and delete all three lines.
    const bool remembered = fs::exists(PreviousHandlersFile(), ec) && loadLines(PreviousHandlersFile(), previous);
    bool changed = false;
    for (const auto &[group, key] : kTypeLines) {
        const std::optional<std::string> before = getKey(apps, group, kXdgMimeType);
        std::optional<std::string> after;
        if (named && remembered) {
            // Stays empty when the type had no such line before; the line is then removed below.
            after = getKey(previous, kPreviousGroup, key);
        } else if (before && group != std::string_view(kRemovedAssociations)) {
            // Takes out this id alone: "id;other;" becomes "other;", and a list with nothing else
            // in it loses its line.
            std::vector<std::string> others = splitList(*before);
            others.erase(std::remove(others.begin(), others.end(), id), others.end());
            if (!others.empty())
                after = joinList(others);
        } else {
            // A line under Removed Associations stays as it is here, since there is no usable
            // record of what it was before.
            after = before;
        }
        if (after == before)
            continue;
        if (after)
            setKey(apps, group, kXdgMimeType, *after);
        else
            removeKey(apps, group, kXdgMimeType);
        changed = true;
    }
    // When the save fails, the file of previous handlers stays for a later removal. Otherwise it
    // goes, even if the user had chosen another default and it was not used, so that an old record
    // is not put back later.
    if (changed && !saveLines(MimeAppsFile(), apps))
        ok = false;
    else if (remembered)
        fs::remove(PreviousHandlersFile(), ec);
    return named;
}

bool XdgRegistry::deleteExtension()
{
    bool ok = true;
    if (m_installed) {
        const bool named = removeDefaultApplication(ok);
        // With an installed entry the association exists as long as this program is the first
        // default, so that takes the place of the existence test below.
        return named && ok;
    }
    std::error_code ec;
    const bool existed = fs::exists(PackageFile(), ec);
    ok = !ec;
    // A step that fails clears ok and the later ones still run, so as much as possible is undone.
    // The package file goes first, because CanOpenKey looks at it for ".fxt".
    if (existed && !fs::remove(PackageFile(), ec))
        ok = false;

    removeDefaultApplication(ok);

    Lines entry;
    if (fs::exists(DesktopFile(), ec)) {
        if (!loadLines(DesktopFile(), entry)) {
            ok = false;
        } else if (auto value = getKey(entry, kDesktopGroup, "MimeType")) {
            // The desktop entry itself stays, as "Quillet_File" does when ".fxt" is removed; it
            // just stops listing the type.
            std::vector<std::string> types = splitList(*value);
            types.erase(std::remove(types.begin(), types.end(), kXdgMimeType), types.end());
            if (types.empty())
                removeKey(entry, kDesktopGroup, "MimeType");
            else
                setKey(entry, kDesktopGroup, "MimeType", joinList(types), kDesktopOrder);
            if (!saveLines(DesktopFile(), entry))
                ok = false;
        }
    }
    // False also when there was no package file, as DeleteKeyTree promises for a key that does not
    // exist, though the other traces have been cleared by then.
    return existed && ok;
}

bool XdgRegistry::deleteProgId()
{
    if (m_installed)
        return false; // the installed entry belongs to the package
    std::error_code ec;
    const bool existed = fs::exists(DesktopFile(), ec);
    bool ok = !ec;
    // Removing a file that is not there sets no error, so a missing icon does not spoil the
    // result; whether the key existed is told by the desktop entry alone.
    fs::remove(DesktopFile(), ec);
    ok = ok && !ec;
    fs::remove(IconFile(), ec);
    ok = ok && !ec;
    return existed && ok;
}

bool XdgRegistry::DeleteKeyTree(const KeyPath &path)
{
    switch (PlaceOf(path)) {
    case Place::Extension: return deleteExtension();
    case Place::ProgId: return deleteProgId();
    // The verb, command and icon keys live inside the one desktop entry, so none of them can be
    // deleted alone.
    default: return false; // no place of its own on disk
    }
}

bool XdgRegistry::CanOpenKey(const KeyPath &path)
{
    std::error_code ec;
    Lines entry;
    if (m_installed) {
        switch (PlaceOf(path)) {
        case Place::Unknown:
            return false;
        case Place::Extension: {
            Lines apps;
            // The type comes with the installation, so its presence tells nothing; being the first
            // default does. When the user picks another program, the key counts as missing.
            return loadLines(MimeAppsFile(), apps) && namesFirst(apps, DesktopId());
        }
        default:
            return fs::is_regular_file(m_installed->desktopFile, ec);
        }
    }
    switch (PlaceOf(path)) {
    case Place::Unknown:
        return false;
    case Place::Extension:
        // Without an installed entry the package file alone decides, even if another program has
        // become the default since.
        return fs::is_regular_file(PackageFile(), ec);
    case Place::ProgId:
    case Place::Shell:
    case Place::OpenVerb:
        return fs::is_regular_file(DesktopFile(), ec);
    case Place::OpenCommand:
        // The command and the icon are single keys of the entry, so the file being there is not
        // enough.
        return loadLines(DesktopFile(), entry) && getKey(entry, kDesktopGroup, "Exec").has_value();
    case Place::Icon:
        return loadLines(DesktopFile(), entry) && getKey(entry, kDesktopGroup, "Icon").has_value();
    }
    return false;
}

void XdgRegistry::NotifyAssociationChanged()
{
    // With an installed entry the writes change mimeapps.list and the record of previous handlers,
    // which go into neither database, so there is nothing to rebuild.
    if (!m_runTools || m_installed)
        return;
    std::error_code ec;
    // The tool takes the mime folder itself and reads the packages folder in it, so the test below
    // looks one level deeper than the argument. A missing folder or tool is passed over silently,
    // as the notification must not fail visibly.
    const std::string mime = m_locations.dataHome + "/mime";
    if (fs::is_directory(mime + "/packages", ec)) {
        if (std::string tool = findOnPath("update-mime-database"); !tool.empty())
            runQuietly(tool, mime);
    }
    const std::string applications = m_locations.dataHome + "/applications";
    if (fs::is_directory(applications, ec)) {
        if (std::string tool = findOnPath("update-desktop-database"); !tool.empty())
            runQuietly(tool, applications);
    }
}

} // namespace quillet::shell
