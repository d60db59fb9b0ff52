#pragma once

// The freedesktop.org backend of the registry layer (Linux and other
// XDG desktops). It maps the keys and values that the association logic
// writes onto the user's own data and configuration folders:
//
//   .fxt = Quillet_File      ->  the association of "*.fxt" with this program:
//       $XDG_DATA_HOME/mime/packages/quillet-fxt.xml  (type
//           application/x-quillet-fxt, glob "*.fxt" with weight 80 so it
//           wins over other programs' "*.fxt" types, a subclass of text/plain)
//       $XDG_CONFIG_HOME/mimeapps.list: [Default Applications] and
//           [Added Associations] name quillet.desktop for the type, and
//           quillet.desktop is taken out of [Removed Associations] for it
//       MimeType= of the desktop entry lists the type
//   Quillet_File = Quillet (Rus)  ->  $XDG_DATA_HOME/applications/
//       quillet.desktop: Type=Application, Name=Quillet (Rus)
//   Quillet_File\Shell, \Shell\Open = &Open  ->  nothing on disk (the desktop
//       names its own "Open" action)
//   ...\Open\command = "<path>" "%1"  ->  Exec=<path, quoted when needed> %f
//   Quillet_File\DefaultIcon = <path>,0  ->  the program's icon, installed as
//       $XDG_DATA_HOME/icons/hicolor/scalable/apps/quillet.svg, and Icon= its
//       full path
//
// Writing ".fxt" first keeps the type's lines of [Default Applications],
// [Added Associations] and [Removed Associations] as they were in
// $XDG_CONFIG_HOME/quillet/fxt-handlers.ini. Deleting ".fxt" removes the
// MIME package and the type from the desktop entry's MimeType, and puts
// those lines back as they were (when the user has chosen no other default
// since; else it only takes this program out of the first two); the
// desktop entry and the icon ("Quillet_File") stay. ".fxt" can be opened when the MIME package exists. The notification
// runs update-mime-database and update-desktop-database on the user's folders
// when they are on PATH (argument vectors, no shell).
//
// An installed program (XdgInstalledEntry given) has its desktop entry, icon
// and MIME type installed system-wide, so it writes no second copies: only
// ".fxt" has a place, the lines of [Default Applications] and [Added
// Associations] in the user's mimeapps.list that name the installed desktop
// entry for the type, and ".fxt" can be opened when [Default Applications]
// names it first. "Quillet_File" and its keys stand for the installed entry:
// they can be opened when it exists, and writing them changes nothing. The
// notification runs no tools then (mimeapps.list needs no database).
//
// Other key paths are not part of the mapping: they cannot be created or
// opened. Values other than the ones the logic writes are refused (the write
// fails).

#include <optional>
#include <string>

#include "shell/registrybackend.h"

namespace quillet::shell {

inline constexpr const char *kXdgMimeType = "application/x-quillet-fxt";
inline constexpr const char *kXdgDesktopId = "quillet.desktop";

struct XdgLocations
{
    std::string dataHome;   // $XDG_DATA_HOME, default ~/.local/share
    std::string configHome; // $XDG_CONFIG_HOME, default ~/.config

    // From the environment; a variable that is unset, empty or not an
    // absolute path gives the default under $HOME (or the user's home
    // folder from the password database).
    static XdgLocations FromEnvironment();
};

// The desktop entry of an installed program.
struct XdgInstalledEntry
{
    std::string desktopId;   // "org.quillet.Quillet.desktop"
    std::string desktopFile; // its full path, under the system's data folder
};

// The program path as one argument of a desktop entry's Exec key: '%' is
// doubled; a path with a reserved character (space, tab, newline, " ' \ > <
// ~ | & ; $ * ? # ( ) `, or any other control character) or an empty path is
// put between double quotes with " ` $ \ escaped by a backslash.
std::string DesktopExecArgument(const std::string &path);

// The escapes of a desktop entry string value: \ -> \\, newline -> \n,
// tab -> \t, carriage return -> \r.
std::string DesktopEscapeString(const std::string &value);

// The whole Exec value (as stored in the file) that opens one file with the
// program at programPath.
std::string DesktopExecValue(const std::string &programPath);

class XdgRegistry final : public RegistryBackend
{
public:
    // runTools: whether NotifyAssociationChanged runs the database tools.
    // installed: the installed desktop entry of an installed program, whose
    // association then only names it in mimeapps.list (see above).
    explicit XdgRegistry(XdgLocations locations, bool runTools = true,
                         std::optional<XdgInstalledEntry> installed = std::nullopt);

    std::unique_ptr<RegistryKey> OpenOrCreateKey(const KeyPath &path) override;
    bool DeleteKeyTree(const KeyPath &path) override;
    bool CanOpenKey(const KeyPath &path) override;
    void NotifyAssociationChanged() override;

    std::string PackageFile() const;  // .../mime/packages/quillet-fxt.xml
    std::string DesktopFile() const;  // .../applications/quillet.desktop
    std::string MimeAppsFile() const; // $XDG_CONFIG_HOME/mimeapps.list
    std::string IconFile() const;     // .../icons/hicolor/scalable/apps/quillet.svg
    // The type's handler lines as they were before the program took it over:
    // $XDG_CONFIG_HOME/quillet/fxt-handlers.ini.
    std::string PreviousHandlersFile() const;
    // The desktop entry the association names: quillet.desktop, or the
    // installed entry's id.
    std::string DesktopId() const;

    // The place of a key path in the mapping (Unknown: not mapped).
    enum class Place { Unknown, Extension, ProgId, Shell, OpenVerb, OpenCommand, Icon };
    static Place PlaceOf(const KeyPath &path);

    bool Write(Place place, const std::string &value);

private:
    bool writeDefaultApplication();
    bool removeDefaultApplication(bool &ok);
    bool writeExtension(const std::string &value);
    bool deleteExtension();
    bool deleteProgId();

    XdgLocations m_locations;
    bool m_runTools;
    std::optional<XdgInstalledEntry> m_installed;
};

} // namespace quillet::shell
