// The freedesktop.org backend against temporary XDG folders, and the desktop
// tools (xdg-mime, update-mime-database, update-desktop-database) reading
// what it wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/platformerror.h"
#include "files/textfile.h"
#include "shell/fileassociation.h"
#include "shell/xdgregistry.h"
#include "tests/support/envguard.h"

using namespace quillet::files;

// Checks how registering a file association becomes files under the user's XDG folders: a MIME
// package, a desktop entry, an icon and lines in mimeapps.list. The fixtures first point the XDG
// variables at a temporary folder, since a registry built from the environment takes its locations
// from them; the tests then register, remove and compare file contents byte for byte. One group of
// tests covers a self-written entry, a second an entry owned by an installed package. The Exec
// quoting is checked by an independent reader that undoes it. Tests that need desktop tools look
// for them on PATH and skip when one is absent.
extern char **environ;

using namespace quillet::shell;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so tests that
// care about absence ask fs::exists as well.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The parent folders come first because an ofstream does not create them,
// and the temporary stream closes at the end of its statement, so a tool started on the next line
// reads complete contents.
void writeFile(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the first executable match in PATH order, or an empty string, which the callers take as
// a reason to skip. An empty element stands for the current folder: "/a::/b" looks in /a, then
// ".", then /b.
std::string onPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// Runs argv (no shell) and returns its standard output, trimmed of the line end.
std::string run(std::vector<std::string> argv)
{
    // fds[0] is the end read here and fds[1] the end the child writes to.
    int fds[2];
    if (::pipe(fds) != 0)
        return "<pipe failed>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe. Its error output goes to /dev/null, so a
    // comparison with "" speaks of standard output alone.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char *> args;
    // The pointers lead into argv's own strings. argv is taken by value, so they are writable and
    // stay alive until the spawn has used them.
    for (std::string &a : argv)
        args.push_back(a.data());
    // The argument array must end in a null pointer; nothing else tells the child where it stops.
    args.push_back(nullptr);
    pid_t pid = -1;
    // Passing environ hands the child the variables as the guards have set them, which is how the
    // tools come to look in the temporary folders. The call returns an error number instead of
    // setting errno.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    // End of output is a read of 0, which arrives once no write end is open. The parent therefore
    // closes its own copy before this loop; otherwise the loop would wait forever.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    // Tested after the pipe is closed, so a failed spawn leaks no descriptor. There is no child to
    // wait for in that case.
    if (rc != 0)
        return "<spawn failed>";
    // The child is waited for after its output is drained: the other way round, a child that
    // filled the pipe would block and never exit. The status is not passed on; callers judge by
    // the output.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Strips every trailing line end, so "text/plain\n" compares equal to "text/plain" and a lone
    // "\n" to "".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Gives each test its own folder tree with the user's data and config homes inside it. A registry
// has to be built after SetUp, when the variables already point there.
class ShellXdg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/quillet-shell-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        // The two folders are named here but not created. Tests rely on that when they take a
        // missing data folder as proof that nothing was written to it.
        data = root / "data";
        config = root / "config";
        guards.emplace_back("XDG_DATA_HOME", data.c_str());
        guards.emplace_back("XDG_CONFIG_HOME", config.c_str());
    }
    void TearDown() override
    {
        // The guards go before the folder does, so the variables stop pointing at the tree before
        // it is deleted.
        guards.clear();
        // With an error code, remove_all reports a failed clean-up without throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Maps each regular file's full path to its bytes, so comparing two snapshots finds added,
    // missing and changed files alike. Empty folders and file times do not count.
    std::map<std::string, std::string> snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files[entry.path().string()] = readFile(entry.path());
        return files;
    }

    fs::path root, data, config;
    // A list builds its elements in place and never relocates them, so each guard remains the
    // object that was constructed.
    std::list<EnvGuard> guards;
};

} // namespace

TEST_F(ShellXdg, LocationsComeFromTheEnvironment)
{
    XdgLocations here = XdgLocations::FromEnvironment();
    EXPECT_EQ(here.dataHome, data.string());
    EXPECT_EQ(here.configHome, config.string());

    // These guards override the fixture's values until the end of the test. A missing variable and
    // a relative path must both lead to the default under HOME, since the XDG rules accept only
    // absolute paths here.
    EnvGuard home("HOME", "/home/someone");
    EnvGuard noData("XDG_DATA_HOME", nullptr);
    EnvGuard relative("XDG_CONFIG_HOME", "relative/config");
    XdgLocations defaults = XdgLocations::FromEnvironment();
    EXPECT_EQ(defaults.dataHome, "/home/someone/.local/share");
    EXPECT_EQ(defaults.configHome, "/home/someone/.config");
}

TEST_F(ShellXdg, RegisterWritesTypeDesktopEntryIconAndDefault)
{
    // Tests that pass false look at the written files alone. The test that expects mimeinfo.cache
    // to be refreshed leaves this argument at its default.
    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    EXPECT_FALSE(IsAssociated(registry));
    RegisterAssociation(registry, "/opt/quillet/quillet");
    EXPECT_TRUE(IsAssociated(registry));

    const std::string package = readFile(registry.PackageFile());
    EXPECT_EQ(registry.PackageFile(), (data / "mime/packages/quillet-fxt.xml").string());
    EXPECT_NE(package.find("<mime-type type=\"application/x-quillet-fxt\">"), std::string::npos);
    // A glob without a weight counts as 50, so 80 lets this type win over another program's plain
    // "*.fxt". The xdg-mime test below depends on that difference.
    EXPECT_NE(package.find("<glob pattern=\"*.fxt\" weight=\"80\"/>"), std::string::npos);

    EXPECT_EQ(registry.DesktopFile(), (data / "applications/quillet.desktop").string());
    // The whole entry is compared, so the order of the keys matters as well as their values.
    // MimeType is a list and ends in a semicolon even with one element.
    EXPECT_EQ(readFile(registry.DesktopFile()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quillet (Rus)\n"
              "Exec=/opt/quillet/quillet %f\n"
              "Icon=" + registry.IconFile() + "\n"
              "MimeType=application/x-quillet-fxt;\n");
    // The program's own icon, the one the package installs.
    EXPECT_EQ(readFile(registry.IconFile()),
              readFile(fs::path(QUILLET_DATA_DIR) / "icons/hicolor/scalable/apps/org.quillet.Quillet.svg"));

    // The type appears in two groups: the default decides which program opens it, and the added
    // association lists the program among those that can.
    EXPECT_EQ(readFile(config / "mimeapps.list"),
              "[Default Applications]\n"
              "application/x-quillet-fxt=quillet.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "application/x-quillet-fxt=quillet.desktop;\n");
}

TEST_F(ShellXdg, RemoveTakesTheFxtPartAwayAndKeepsTheDesktopEntry)
{
    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    RegisterAssociation(registry, "/opt/quillet/quillet");
    RemoveAssociation(registry);

    EXPECT_FALSE(IsAssociated(registry));
    EXPECT_FALSE(fs::exists(registry.PackageFile()));
    // The entry from registration minus its MimeType line: the program stays known to the desktop
    // but no longer claims the type.
    EXPECT_EQ(readFile(registry.DesktopFile()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Quillet (Rus)\n"
              "Exec=/opt/quillet/quillet %f\n"
              "Icon=" + registry.IconFile() + "\n");
    EXPECT_TRUE(fs::exists(registry.IconFile()));
    // Removing deletes the type's lines but leaves the group headers and the blank line between
    // them, so the file does not return to being absent.
    EXPECT_EQ(readFile(config / "mimeapps.list"), "[Default Applications]\n\n[Added Associations]\n");
    // The program's key still opens because its desktop entry stays, while deleting ".fxt" below
    // reports false, as that part is already gone.
    EXPECT_TRUE(registry.CanOpenKey({"Quillet_File"}));

    // Removing again finds nothing to delete and says nothing.
    EXPECT_NO_THROW(RemoveAssociation(registry));
    EXPECT_FALSE(registry.DeleteKeyTree({".fxt"}));
}

TEST_F(ShellXdg, RegisteringTwiceGivesTheSameFiles)
{
    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    RegisterAssociation(registry, "/opt/quillet/quillet");
    // The first registration is the reference for both a direct repeat and a remove-and-register
    // round. The second would catch anything left by removal that alters the next registration.
    auto once = snapshot();
    RegisterAssociation(registry, "/opt/quillet/quillet");
    EXPECT_EQ(snapshot(), once);

    RemoveAssociation(registry);
    RegisterAssociation(registry, "/opt/quillet/quillet");
    EXPECT_EQ(snapshot(), once);
}

TEST_F(ShellXdg, RegisteringTakesOverAnotherDefaultAndRemovingPutsItBack)
{
    // Each group starts with a line for the type: a foreign default without a closing semicolon, a
    // foreign added association, and a removed association naming this program, which would cancel
    // the registration if it stayed.
    writeFile(config / "mimeapps.list",
              "# user's own list\n"
              "[Default Applications]\n"
              "text/plain=gedit.desktop\n"
              "application/x-quillet-fxt=other-editor.desktop\n"
              "\n"
              "[Added Associations]\n"
              "application/x-quillet-fxt=other-editor.desktop;\n"
              "\n"
              "[Removed Associations]\n"
              "application/x-quillet-fxt=quillet.desktop;\n"
              "image/png=gimp.desktop;\n");
    // An entry from before, with an old name, another type and a key the program does not write.
    // Registering has to edit it and not replace it.
    writeFile(data / "applications/quillet.desktop",
              "[Desktop Entry]\nType=Application\nName=Old\nMimeType=text/x-fxt;\nComment=kept\n");

    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    RegisterAssociation(registry, "/opt/quillet/quillet");

    // The default is replaced outright, while in the added list this program goes in front:
    // "other-editor.desktop;" becomes "quillet.desktop;other-editor.desktop;". The line that
    // removed the association goes, and unrelated lines and the comment stay.
    EXPECT_EQ(readFile(config / "mimeapps.list"),
              "# user's own list\n"
              "[Default Applications]\n"
              "text/plain=gedit.desktop\n"
              "application/x-quillet-fxt=quillet.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "application/x-quillet-fxt=quillet.desktop;other-editor.desktop;\n"
              "\n"
              "[Removed Associations]\n"
              "image/png=gimp.desktop;\n");
    // Name changes where it stands, Exec and Icon are put in after it, and the new type is
    // appended to the existing list. Comment keeps its place at the end.
    EXPECT_EQ(readFile(data / "applications/quillet.desktop"),
              "[Desktop Entry]\nType=Application\nName=Quillet (Rus)\n"
              "Exec=/opt/quillet/quillet %f\nIcon=" + registry.IconFile() + "\n"
              "MimeType=text/x-fxt;application/x-quillet-fxt;\nComment=kept\n");

    // Removing puts back the handler lines the user had, each in its group.
    RemoveAssociation(registry);
    // Values come back exactly, even the default without its semicolon, but not always their
    // position: the restored removed association now follows image/png, where it used to stand
    // before it.
    EXPECT_EQ(readFile(config / "mimeapps.list"),
              "# user's own list\n"
              "[Default Applications]\n"
              "text/plain=gedit.desktop\n"
              "application/x-quillet-fxt=other-editor.desktop\n"
              "\n"
              "[Added Associations]\n"
              "application/x-quillet-fxt=other-editor.desktop;\n"
              "\n"
              "[Removed Associations]\n"
              "image/png=gimp.desktop;\n"
              "application/x-quillet-fxt=quillet.desktop;\n");
    EXPECT_NE(readFile(data / "applications/quillet.desktop").find("MimeType=text/x-fxt;\n"),
              std::string::npos);
    // The remembered lines are used up by the removal, so a later one cannot bring them back a
    // second time.
    EXPECT_FALSE(fs::exists(registry.PreviousHandlersFile()));
}

// A default the user chose after registering stays when the association
// is removed; only this program leaves the type's lines.
TEST_F(ShellXdg, RemovingKeepsADefaultChosenSince)
{
    writeFile(config / "mimeapps.list",
              "[Default Applications]\napplication/x-quillet-fxt=old.desktop;\n");
    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    RegisterAssociation(registry, "/opt/quillet/quillet");
    // Registering twice still remembers what was there the first time.
    RegisterAssociation(registry, "/opt/quillet/quillet");
    // Stands for a user who picked another program after registering: chosen.desktop now leads the
    // default, with this program still behind it.
    writeFile(config / "mimeapps.list",
              "[Default Applications]\napplication/x-quillet-fxt=chosen.desktop;quillet.desktop;\n"
              "\n[Added Associations]\napplication/x-quillet-fxt=quillet.desktop;chosen.desktop;\n");
    RemoveAssociation(registry);
    // Only quillet.desktop is cut out of both lists. The remembered old.desktop is not restored,
    // because a newer choice holds the default.
    EXPECT_EQ(readFile(config / "mimeapps.list"),
              "[Default Applications]\napplication/x-quillet-fxt=chosen.desktop;\n"
              "\n[Added Associations]\napplication/x-quillet-fxt=chosen.desktop;\n");
    // The record is deleted even though its contents were not put back, so the outdated default
    // cannot reappear later.
    EXPECT_FALSE(fs::exists(registry.PreviousHandlersFile()));
}

TEST_F(ShellXdg, ValueThatCannotBeWrittenFailsTheRegistration)
{
    // The desktop entry's place is taken by a folder: no file can be written there.
    fs::create_directories(data / "applications/quillet.desktop");
    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    // Caught by hand because the message is checked along with the type. FAIL returns from the
    // test, so it is reached only when registering did not throw.
    try {
        RegisterAssociation(registry, "/opt/quillet/quillet");
        FAIL() << "no PlatformError";
    } catch (const quillet::files::PlatformError &error) {
        EXPECT_STREQ(error.what(), "Failed to set data for ''");
    }
    EXPECT_FALSE(IsAssociated(registry)); // the first value failed: no mark
}

TEST_F(ShellXdg, UnmappedKeysAndForeignValuesAreRefused)
{
    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    // A key path that has no counterpart among the XDG files gives a null pointer, so the caller
    // learns of it before any value is written.
    EXPECT_EQ(registry.OpenOrCreateKey({".txt"}), nullptr);
    EXPECT_EQ(registry.OpenOrCreateKey({"Quillet_File", "Other"}), nullptr);
    EXPECT_FALSE(registry.CanOpenKey({".txt"}));
    auto fxt = registry.OpenOrCreateKey({".fxt"});
    ASSERT_NE(fxt, nullptr);
    // A mapped key still takes only values that fit the association. A foreign one is refused with
    // false, not with an exception.
    EXPECT_FALSE(fxt->WriteDefaultString("OtherProgram"));
    // Spelled in lower case here and as "Quillet_File" elsewhere: key names match without regard
    // to case.
    auto command = registry.OpenOrCreateKey({"quillet_file", "shell", "open", "command"});
    ASSERT_NE(command, nullptr);
    EXPECT_FALSE(command->WriteDefaultString("/bin/sh -c evil"));
    EXPECT_FALSE(IsAssociated(registry));
}

// ---- Exec quoting ----

namespace {

// The reading side of the Desktop Entry rules: string escapes, then the Exec
// quoting, then the field codes (%f is the file, %% a percent sign).
std::vector<std::string> parseExec(const std::string &stored, const std::string &file)
{
    // First pass, the string escapes of a desktop entry. It has to run before the quoting is read,
    // since a backslash meant for Exec is itself stored doubled.
    std::string value;
    for (size_t i = 0; i < stored.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (stored[i] == '\\' && i + 1 < stored.size()) {
            char c = stored[++i];
            // s, n, t and r have their own meanings; any other character stands for itself, so two
            // backslashes become one.
            value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            value += stored[i];
        }
    }
    std::vector<std::string> args;
    std::string arg;
    // inArg records that an argument has begun even if it is still empty, so "" yields an empty
    // argument and not none. wasQuoted lasts until the argument ends, past the closing quote.
    bool inArg = false, quoted = false, wasQuoted = false;
    // Ends the current argument and expands its field codes. Doing this after splitting keeps a
    // file name with spaces or percent signs whole, as the inserted text is not scanned again.
    // "100%%" gives "100%", and %f inside a quoted argument gives a marker instead of the file.
    auto finish = [&] {
        if (!inArg)
            return;
        std::string expanded;
        for (size_t i = 0; i < arg.size(); ++i) {
            if (arg[i] == '%' && i + 1 < arg.size()) {
                char code = arg[++i];
                if (code == '%')
                    expanded += '%';
                else if (code == 'f' && !wasQuoted)
                    expanded += file;
                else
                    expanded += "<bad field code>";
            } else {
                expanded += arg[i];
            }
        }
        args.push_back(expanded);
        arg.clear();
        inArg = wasQuoted = false;
    };
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (quoted) {
            // A closing quote does not end the argument; a space or the end of the value does.
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < value.size()
                       && std::string("\"`$\\").find(value[i + 1]) != std::string::npos) {
                // Traced for $HOME: stored as \\$HOME, it leaves the first pass as \$HOME and
                // arrives here as $HOME.
                arg += value[++i];
            } else if (c == '\\' || c == '`' || c == '$') {
                // The markers do not stop the reading. They end up in the result, where they make
                // the comparison with the expected arguments fail and show what was wrong.
                arg += "<unescaped reserved>";
            } else {
                arg += c;
            }
        } else if (c == ' ') {
            // Several spaces in a row add no empty arguments, because finish does nothing until an
            // argument has begun.
            finish();
        } else if (c == '"') {
            quoted = wasQuoted = inArg = true;
        } else {
            // Characters that must not appear outside quotes. The character is kept after the
            // marker, so the failing output still shows it.
            if (std::string("\t\n'\\><~|&;$*?#()`").find(c) != std::string::npos)
                arg += "<reserved outside quotes>";
            arg += c;
            inArg = true;
        }
    }
    if (quoted)
        args.push_back("<unterminated quote>");
    // The last argument has no space after it, so it is closed here.
    finish();
    return args;
}

} // namespace

TEST(ShellDesktopExec, PlainPathStaysBare)
{
    // Letters, digits, slash, dot, hyphen and underscore need no quotes, and the file's field code
    // follows as a separate argument.
    EXPECT_EQ(DesktopExecValue("/usr/bin/quillet"), "/usr/bin/quillet %f");
    EXPECT_EQ(DesktopExecValue("/opt/q-1.0/bin/quillet_rus"), "/opt/q-1.0/bin/quillet_rus %f");
}

TEST(ShellDesktopExec, ReservedCharactersAreQuotedAndEscaped)
{
    EXPECT_EQ(DesktopExecValue("/opt/My Apps/quillet"), "\"/opt/My Apps/quillet\" %f");
    // A percent sign is doubled but does not call for quotes by itself; the space in the next path
    // does.
    EXPECT_EQ(DesktopExecValue("/opt/100%/quillet"), "/opt/100%%/quillet %f");
    EXPECT_EQ(DesktopExecValue("/opt/100% sure/quillet"), "\"/opt/100%% sure/quillet\" %f");
    // "  -> \"  in Exec, whose backslash the string escape doubles.
    EXPECT_EQ(DesktopExecValue("/opt/a\"b/quillet"), "\"/opt/a\\\\\"b/quillet\" %f");
    // Two layers again: Exec puts one backslash before the dollar sign and the string escape
    // doubles it, so the file holds \\$HOME.
    EXPECT_EQ(DesktopExecValue("/opt/$HOME/quillet"), "\"/opt/\\\\$HOME/quillet\" %f");
    EXPECT_EQ(DesktopExecValue("/opt/a`id`/quillet"), "\"/opt/a\\\\`id\\\\`/quillet\" %f");
    // One backslash becomes four: Exec quoting makes two of it and the string escape doubles both.
    EXPECT_EQ(DesktopExecValue("/opt/a\\b/quillet"), "\"/opt/a\\\\\\\\b/quillet\" %f");
    // An apostrophe forces the quotes but gets no backslash inside them.
    EXPECT_EQ(DesktopExecValue("/opt/it's/quillet"), "\"/opt/it's/quillet\" %f");
    // A line break is written as backslash and n by the string escape alone, so there is one
    // backslash and not two.
    EXPECT_EQ(DesktopExecValue("/opt/a\nb/quillet"), "\"/opt/a\\nb/quillet\" %f");
    // An empty argument has to be written as a pair of quotes, or it would vanish when the line is
    // split.
    EXPECT_EQ(DesktopExecArgument(""), "\"\"");
}

TEST(ShellDesktopExec, EveryTrickyPathReadsBackAsOneArgument)
{
    // Paths whose text resembles syntax: "%f %u %%" has to come back literally and not as field
    // codes, and the quote and backslash mixtures have to survive both layers.
    const std::vector<std::string> paths = {
        "/usr/bin/quillet",
        "/opt/My Apps/quillet",
        "/opt/a\"b/quillet",
        "/opt/it's/quillet",
        "/opt/100%/quillet",
        "/opt/%f %u %%/quillet",
        "/opt/$HOME/$(rm -rf ~)/quillet",
        "/opt/`reboot`/quillet",
        "/opt/back\\slash\\\\/quillet",
        "/opt/tab\there/new\nline/cr\r/quillet",
        "/opt/;|&<>*?#()~=/quillet",
        "/opt/\xd0\x9a\xd0\xb2\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb5\xd1\x82/quillet",
        "/opt/\"\\\"/quillet",
    };
    for (const std::string &path : paths) {
        const std::string stored = DesktopExecValue(path);
        // A raw line break would end the Exec line inside the file and turn the rest of the path
        // into a line of its own.
        EXPECT_EQ(stored.find('\n'), std::string::npos) << path;
        EXPECT_EQ(parseExec(stored, "/home/u/My Texts/a.fxt"),
                  (std::vector<std::string>{path, "/home/u/My Texts/a.fxt"}))
            << "path: " << path << "\nstored: " << stored;
    }
}

TEST_F(ShellXdg, DesktopEntryWithTrickyPathPassesDesktopFileValidate)
{
    const std::string validate = onPath("desktop-file-validate");
    if (validate.empty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    RegisterAssociation(registry, "/opt/My \"Apps\"/100%/$x/back\\slash/quillet");
    // The validator prints its complaints, so empty output means it found nothing to object to.
    EXPECT_EQ(run({validate, registry.DesktopFile()}), "");
}

// ---- The desktop's own tools ----

TEST_F(ShellXdg, XdgMimeAnswersOurTypeAndDesktopEntryOnlyWhileRegistered)
{
    for (const char *tool : {"xdg-mime", "update-mime-database", "update-desktop-database", "mimetype"}) {
        if (onPath(tool).empty())
            GTEST_SKIP() << tool << " is not installed; scripts/setup.sh installs it "
                         << "(Debian packages xdg-utils, shared-mime-info, desktop-file-utils, "
                            "libfile-mimeinfo-perl)";
    }
    // xdg-mime's generic method, whatever desktop the tests run under.
    EnvGuard desktop("XDG_CURRENT_DESKTOP", "X-Generic");
    // xdg-mime also recognises a desktop by these three variables, so one inherited from the
    // session could lead it away from the generic method.
    EnvGuard kde("KDE_FULL_SESSION", nullptr);
    EnvGuard gnome("GNOME_DESKTOP_SESSION_ID", nullptr);
    EnvGuard session("DESKTOP_SESSION", nullptr);
    // No system-wide types or entries (an installed package's among them).
    EnvGuard dirs("XDG_DATA_DIRS", (root / "system").c_str());
    EnvGuard configDirs("XDG_CONFIG_DIRS", (root / "etc-xdg").c_str());

    // Another program's user-level type for "*.fxt", at the default weight.
    writeFile(data / "mime/packages/other-fxt.xml",
              "<?xml version=\"1.0\"?>\n"
              "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "  <mime-type type=\"text/x-other-fxt\"><glob pattern=\"*.fxt\"/></mime-type>\n"
              "</mime-info>\n");
    ASSERT_EQ(run({"update-mime-database", (data / "mime").string()}), "");
    const fs::path sample = root / "some.fxt";
    writeFile(sample, "[MAIN]\nKEY=Text\n");
    // The starting point: the other program's type answers for *.fxt. Without this check, the
    // switch after registering would prove less.
    EXPECT_EQ(run({"xdg-mime", "query", "filetype", sample.string()}), "text/x-other-fxt");

    XdgRegistry registry(XdgLocations::FromEnvironment());
    const std::string program = RunningProgramPath(); // a real executable
    RegisterAssociation(registry, program);

    // Both types now match the sample, and weight 80 beats the other type's default of 50.
    EXPECT_EQ(run({"xdg-mime", "query", "filetype", sample.string()}), kXdgMimeType);
    EXPECT_EQ(run({"xdg-mime", "query", "default", kXdgMimeType}), kXdgDesktopId);
    // update-desktop-database builds this cache from the MimeType lines, so finding the type here
    // shows that the tool ran after the entry was written.
    EXPECT_NE(readFile(data / "applications/mimeinfo.cache").find("application/x-quillet-fxt=quillet.desktop;"),
              std::string::npos);

    RemoveAssociation(registry);

    EXPECT_EQ(run({"xdg-mime", "query", "filetype", sample.string()}), "text/x-other-fxt");
    // Only the absence of this program is required; what xdg-mime answers without a default is
    // left open.
    EXPECT_NE(run({"xdg-mime", "query", "default", kXdgMimeType}), kXdgDesktopId);
    EXPECT_EQ(readFile(data / "applications/mimeinfo.cache").find("application/x-quillet-fxt"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(registry.DesktopFile()));

    // Registering again after removal works the same.
    RegisterAssociation(registry, program);
    EXPECT_EQ(run({"xdg-mime", "query", "filetype", sample.string()}), kXdgMimeType);
    EXPECT_EQ(run({"xdg-mime", "query", "default", kXdgMimeType}), kXdgDesktopId);
}

TEST_F(ShellXdg, PlatformRegistryWorksThroughTheWindowFunctions)
{
    // The default backend reads the environment at its first use; this test
    // drives an explicit one the same way the window's functions do.
    XdgRegistry registry(XdgLocations::FromEnvironment(), false);
    // Binds the registry and the program path together once, so that Register, Remove and
    // IsAssociated need no arguments. It can be const because registering changes files and not
    // this object.
    const FileAssociation association(registry, "/opt/quillet/quillet");
    EXPECT_FALSE(association.IsAssociated());
    association.Register();
    EXPECT_TRUE(association.IsAssociated());
    association.Remove();
    EXPECT_FALSE(association.IsAssociated());
}

// ---- An installed program: the package holds the entry, the type and the icon ----

namespace {

// Adds a system data folder holding the shipped desktop entry, as a package would put it there,
// and builds registries that refer to that entry instead of writing their own.
class ShellXdgInstalled : public ShellXdg
{
protected:
    void SetUp() override
    {
        // The base has to run first: it creates the root that the system folder is placed under.
        ShellXdg::SetUp();
        system = root / "system";
        installed = {"org.quillet.Quillet.desktop", (system / "applications/org.quillet.Quillet.desktop").string()};
        writeFile(installed.desktopFile, readFile(fs::path(QUILLET_DATA_DIR) / "org.quillet.Quillet.desktop"));
    }

    // Builds a new registry on each call, so it picks up the environment and the installed entry
    // as they are at that moment.
    XdgRegistry registry() const { return XdgRegistry(XdgLocations::FromEnvironment(), true, installed); }

    fs::path system;
    XdgInstalledEntry installed;
};

} // namespace

TEST_F(ShellXdgInstalled, RegisterNamesTheInstalledEntryAndWritesNoCopies)
{
    XdgRegistry backend = registry();
    // Kept from before registering, to show at the end that neither registering nor removing
    // changed the package's file.
    const std::string entry = readFile(installed.desktopFile);
    EXPECT_FALSE(IsAssociated(backend));
    RegisterAssociation(backend, "/usr/bin/quillet");
    EXPECT_TRUE(IsAssociated(backend));

    EXPECT_FALSE(fs::exists(data)); // no type, desktop entry or icon of the user's own
    EXPECT_EQ(readFile(config / "mimeapps.list"),
              "[Default Applications]\n"
              "application/x-quillet-fxt=org.quillet.Quillet.desktop;\n"
              "\n"
              "[Added Associations]\n"
              "application/x-quillet-fxt=org.quillet.Quillet.desktop;\n");
    EXPECT_TRUE(backend.CanOpenKey({"Quillet_File", "Shell", "Open", "command"}));

    RemoveAssociation(backend);
    EXPECT_FALSE(IsAssociated(backend));
    EXPECT_EQ(readFile(config / "mimeapps.list"), "[Default Applications]\n\n[Added Associations]\n");
    EXPECT_EQ(readFile(installed.desktopFile), entry); // the package's file is never touched
    EXPECT_FALSE(fs::exists(data));
    // Even the program's own key reports nothing deleted, because the entry behind it belongs to
    // the package.
    EXPECT_FALSE(backend.DeleteKeyTree({"Quillet_File"}));
}

TEST_F(ShellXdgInstalled, CheckMarkFollowsTheUsersDefaultForTheType)
{
    struct Case
    {
        const char *mimeapps; // nullptr: no mimeapps.list
        bool associated;
    };
    // The mark needs this entry to stand first in the default group.
    // "other.desktop;org.quillet.Quillet.desktop;" does not count, the reverse order does, and an
    // added association alone is not enough.
    const Case cases[] = {
        {nullptr, false},
        {"[Default Applications]\ntext/plain=org.quillet.Quillet.desktop;\n", false},
        {"[Default Applications]\napplication/x-quillet-fxt=other.desktop;\n", false},
        {"[Default Applications]\napplication/x-quillet-fxt=other.desktop;org.quillet.Quillet.desktop;\n", false},
        {"[Added Associations]\napplication/x-quillet-fxt=org.quillet.Quillet.desktop;\n", false},
        {"[Default Applications]\napplication/x-quillet-fxt=org.quillet.Quillet.desktop;other.desktop;\n", true},
        {"[Default Applications]\napplication/x-quillet-fxt=quillet.desktop;\n", false}, // a build folder's entry
    };
    for (const Case &c : cases) {
        std::error_code ec;
        // Clears the list left by the case before, so the null case really runs without a file.
        fs::remove(config / "mimeapps.list", ec);
        if (c.mimeapps)
            writeFile(config / "mimeapps.list", c.mimeapps);
        XdgRegistry backend = registry();
        EXPECT_EQ(IsAssociated(backend), c.associated) << (c.mimeapps ? c.mimeapps : "(none)");
    }

    // Registering takes the type over from the other program and keeps it as
    // an added association; removing puts back the lines the user had.
    writeFile(config / "mimeapps.list",
              "[Default Applications]\ntext/plain=gedit.desktop\napplication/x-quillet-fxt=other.desktop;\n"
              "\n[Removed Associations]\napplication/x-quillet-fxt=org.quillet.Quillet.desktop;\n");
    XdgRegistry backend = registry();
    RegisterAssociation(backend, "/usr/bin/quillet");
    // The Removed Associations group stays behind empty, and the Added Associations group, absent
    // before, is appended at the end of the file.
    EXPECT_EQ(readFile(config / "mimeapps.list"),
              "[Default Applications]\ntext/plain=gedit.desktop\n"
              "application/x-quillet-fxt=org.quillet.Quillet.desktop;\n"
              "\n[Removed Associations]\n"
              "\n[Added Associations]\napplication/x-quillet-fxt=org.quillet.Quillet.desktop;\n");
    RemoveAssociation(backend);
    // The user's lines are back under their groups; what remains of the registration is the empty
    // Added Associations header.
    EXPECT_EQ(readFile(config / "mimeapps.list"),
              "[Default Applications]\ntext/plain=gedit.desktop\napplication/x-quillet-fxt=other.desktop;\n"
              "\n[Removed Associations]\napplication/x-quillet-fxt=org.quillet.Quillet.desktop;\n"
              "\n[Added Associations]\n");
}

TEST_F(ShellXdgInstalled, WithoutTheInstalledEntryNothingIsWrittenAndRegisteringFails)
{
    // Taken away before the registry is built, as if the package were no longer there.
    fs::remove(installed.desktopFile);
    XdgRegistry backend = registry();
    EXPECT_THROW(RegisterAssociation(backend, "/usr/bin/quillet"), quillet::files::PlatformError);
    EXPECT_FALSE(IsAssociated(backend));
    // The failure leaves no partial result: no default naming an entry that does not exist, and no
    // copies in the data folder.
    EXPECT_FALSE(fs::exists(config / "mimeapps.list"));
    EXPECT_FALSE(fs::exists(data));
}

// The shipped desktop entry and MIME type, installed into a system data
// folder as the package installs them, read by the desktop's own tools.
TEST_F(ShellXdgInstalled, ShippedEntryAndTypeOpenFxtFilesWithTheInstalledProgram)
{
    for (const char *tool : {"xdg-mime", "update-mime-database", "update-desktop-database", "mimetype",
                             "desktop-file-validate"}) {
        if (onPath(tool).empty())
            GTEST_SKIP() << tool << " is not installed; scripts/setup.sh installs it";
    }
    EnvGuard desktop("XDG_CURRENT_DESKTOP", "X-Generic");
    EnvGuard kde("KDE_FULL_SESSION", nullptr);
    EnvGuard gnome("GNOME_DESKTOP_SESSION_ID", nullptr);
    EnvGuard session("DESKTOP_SESSION", nullptr);
    // Unlike the earlier tool test, the system folder here holds real content, and this variable
    // is what lets the tools find it.
    EnvGuard dirs("XDG_DATA_DIRS", system.c_str());
    EnvGuard configDirs("XDG_CONFIG_DIRS", (root / "etc-xdg").c_str());
    // xdg-mime passes over a default whose program is not on PATH.
    for (const char *program : {"quillet", "other"}) {
        // The scripts are only looked up, so their contents do not matter, but a newly written
        // file lacks the execute permission added below.
        writeFile(root / "bin" / program, "#!/bin/sh\n");
        fs::permissions(root / "bin" / program, fs::perms::owner_all);
    }
    // Copied into a string before the guard changes PATH, since getenv's pointer may not survive
    // that. The old value stays at the end so the tools themselves are still found.
    const char *path = std::getenv("PATH");
    const std::string withBin = (root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
    EnvGuard programs("PATH", withBin.c_str());

    EXPECT_EQ(run({"desktop-file-validate", installed.desktopFile}), "");
    writeFile(system / "mime/packages/org.quillet.Quillet.xml",
              readFile(fs::path(QUILLET_DATA_DIR) / "org.quillet.Quillet.mime.xml"));
    // The system databases are built by hand because registering does not write to the system
    // folder.
    ASSERT_EQ(run({"update-mime-database", (system / "mime").string()}), "");
    ASSERT_EQ(run({"update-desktop-database", (system / "applications").string()}), "");

    const fs::path sample = root / "Some Game.fxt";
    writeFile(sample, "KEY Text\r\n");
    EXPECT_EQ(run({"xdg-mime", "query", "filetype", sample.string()}), kXdgMimeType);
    // Installed alone, the program is the type's only handler ...
    EXPECT_EQ(run({"xdg-mime", "query", "default", kXdgMimeType}), installed.desktopId);

    // ... and the check item makes it the user's default over another one.
    writeFile(system / "applications/other.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=application/x-quillet-fxt;\n");
    writeFile(config / "mimeapps.list", "[Default Applications]\napplication/x-quillet-fxt=other.desktop;\n");
    // Run again so that the cache also knows the entry just added.
    ASSERT_EQ(run({"update-desktop-database", (system / "applications").string()}), "");
    // The user's list now names the other program, so the change seen after registering comes from
    // the new default and not from the cache.
    EXPECT_EQ(run({"xdg-mime", "query", "default", kXdgMimeType}), "other.desktop");
    XdgRegistry backend = registry();
    RegisterAssociation(backend, "/usr/bin/quillet");
    EXPECT_EQ(run({"xdg-mime", "query", "default", kXdgMimeType}), installed.desktopId);
    EXPECT_FALSE(fs::exists(data));
}
