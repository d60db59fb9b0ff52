#pragma once

// File association: registering and removing the ".fxt"
// association of the check item Edit > " files association" (asf1), and the
// test behind its check mark at start-up (step 3 of the start-up sequence).
//
// The logic is written once against RegistryBackend (registrybackend.h). The
// functions without a backend argument use the platform's backend: the real
// registry under HKEY_CLASSES_ROOT on Windows (windowsregistry.h), the
// user's freedesktop.org MIME and desktop-entry folders elsewhere
// (xdgregistry.h). Tests replace it with UseAssociationBackend.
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

// ---- The functions the main window calls ----

// IsAssociated / RegisterAssociation / RemoveAssociation on the current
// backend (the platform's unless replaced) with the current program path
// (the running program file's full path unless replaced).
bool IsAssociated();
void RegisterAssociation(); // throws files::PlatformError
void RemoveAssociation() noexcept;

// The full path of the running program file (UTF-8): GetModuleFileNameW on
// Windows, /proc/self/exe elsewhere. Empty if it cannot be found.
std::string RunningProgramPath();

// The platform's backend (one per process, created on first use).
RegistryBackend &PlatformRegistry();

// Test seams. UseAssociationBackend makes the functions above use registry
// (not owned; it must outlive its use) and nullptr restores the platform's
// backend. UseProgramPath makes them use path as the program path, and
// std::nullopt restores the running program's path.
void UseAssociationBackend(RegistryBackend *registry);
void UseProgramPath(std::optional<std::string> path);

} // namespace quillet::shell
