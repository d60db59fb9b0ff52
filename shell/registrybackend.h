#pragma once

// The registry layer the file association is written against:
// keys under the classes root (HKEY_CLASSES_ROOT on Windows), their default
// string values, and the shell's "associations changed" notification.
// Plain C++ standard library only: this header is also built for Windows.
//
// Names and values are UTF-8. A key path lists the names of the keys from the
// classes root down, such as {"Quillet_File", "Shell", "Open"}.

#include <memory>
#include <string>
#include <vector>

namespace quillet::shell {

using KeyPath = std::vector<std::string>;

// An open key. Closed when destroyed.
class RegistryKey
{
public:
    virtual ~RegistryKey() = default;

    // Writes the key's default (unnamed) value as a plain string value
    // (REG_SZ). Returns false when the value cannot be written.
    virtual bool WriteDefaultString(const std::string &value) = 0;
};

class RegistryBackend
{
public:
    virtual ~RegistryBackend() = default;

    // Opens the keys of path one after the other with full access, creating
    // each one that is missing as an ordinary persistent key, and returns the
    // last one; nullptr when one of them cannot be opened or created.
    virtual std::unique_ptr<RegistryKey> OpenOrCreateKey(const KeyPath &path) = 0;

    // Deletes the key path with all its subkeys (each subkey's own subkeys
    // first). Returns false when the key cannot be deleted (also when it does
    // not exist).
    virtual bool DeleteKeyTree(const KeyPath &path) = 0;

    // Tells whether the key path can be opened; the key is closed again at
    // once.
    virtual bool CanOpenKey(const KeyPath &path) = 0;

    // Tells the shell that a file association has changed (SHCNE_ASSOCCHANGED
    // with SHCNF_IDLIST on Windows). Never fails visibly.
    virtual void NotifyAssociationChanged() = 0;
};

} // namespace quillet::shell
