#pragma once

// File association: registering and removing the ".fxt"
// association of the check item Edit > " files association" (asf1), and the
// test behind its check mark at start-up (step 3 of the start-up sequence).
//
// The logic is written once against RegistryBackend (registrybackend.h). The
// main window holds a FileAssociation, which uses the platform's backend
// unless it is given another: the real registry under HKEY_CLASSES_ROOT on
// Windows (windowsregistry.h), the user's freedesktop.org MIME and
// desktop-entry folders elsewhere (xdgregistry.h).
//
// Plain C++ standard library only (no Qt): this file is also built for
// Windows with mingw-w64.

#include <optional>
#include <string>
#include <vector>

#include "shell/registrybackend.h"

namespace quillet::shell {

// The keys and default values of the association, in the order they are written.
inline constexpr const char *kExtensionKey = ".fxt";
inline constexpr const char *kProgId = "Quillet_File";
inline constexpr const char *kProgIdTitle = "Quillet (Rus)";
inline constexpr const char *kOpenVerbTitle = "&Open";

// The message of a value that cannot be written ("%s" is the value's name,
// empty for a default value).
inline constexpr const char *kSetDataFailed = "Failed to set data for ''";

struct AssociationValue
{
    KeyPath key;       // under the classes root
    std::string value; // the key's default value
};

// The five values of the association for a program at programPath:
//   1 .fxt                          = Quillet_File
//   2 Quillet_File                  = Quillet (Rus)
//   3 Quillet_File\Shell\Open       = &Open
//   4 Quillet_File\Shell\Open\command = "<programPath>" "%1"
//   5 Quillet_File\DefaultIcon      = <programPath>,0
std::vector<AssociationValue> AssociationValues(const std::string &programPath);

// ---- The logic against a given backend ----

// Start-up check mark: true when the key ".fxt" can be opened, whatever
// program it names.
bool IsAssociated(RegistryBackend &registry);

// Writes the five values in order, then notifies the shell. A value that
// cannot be written throws PlatformError(kSetDataFailed): the values written
// before it stay and the shell is not notified. A key that cannot be opened
// or created is not reported by itself; its value is skipped (it never goes
// into another key) and registering goes on with the next step. When the
// ".fxt" value could not be written (no key could be made, as in
// a read-only home folder), it throws PlatformError(kSetDataFailed) and the
// shell is not notified.
void RegisterAssociation(RegistryBackend &registry, const std::string &programPath);

// Deletes ".fxt" with all its subkeys, then notifies the shell. Reports
// nothing, also when the key cannot be deleted. "Quillet_File" stays.
void RemoveAssociation(RegistryBackend &registry) noexcept;

// The platform's backend (one per process, created on first use).
RegistryBackend &PlatformRegistry();

// ---- What the main window holds ----

// The association the main window's item acts on: a backend and the path of
// the program that it registers.
class FileAssociation
{
public:
    // The platform's backend and the running program file's full path.
    FileAssociation();
    // registry (not owned; it must outlive this object and its copies) and
    // programPath in place of the running program's.
    FileAssociation(RegistryBackend &registry, std::string programPath);

    // IsAssociated, RegisterAssociation and RemoveAssociation on the
    // backend, with the program path.
    bool IsAssociated() const;
    void Register() const; // throws files::PlatformError
    void Remove() const noexcept;

private:
    RegistryBackend *m_registry; // nullptr: the platform's
    std::optional<std::string> m_programPath; // none: the running program's
};

} // namespace quillet::shell
