#pragma once

// The Windows backend of the registry layer: the real registry under
// HKEY_CLASSES_ROOT and the shell's change notification. Standard library and
// Windows API only (built with mingw-w64 by scripts/test-windows.sh).

#ifdef _WIN32

#include <string>

#include "shell/registrybackend.h"

namespace quillet::shell {

class WindowsRegistry final : public RegistryBackend
{
public:
    // Keys are opened and created with KEY_ALL_ACCESS as non-volatile keys;
    // default values are REG_SZ stored with their terminating zero.
    std::unique_ptr<RegistryKey> OpenOrCreateKey(const KeyPath &path) override;
    // RegDeleteTreeW: the key, its values and all its subkeys.
    bool DeleteKeyTree(const KeyPath &path) override;
    // RegOpenKeyExW with KEY_ALL_ACCESS, closed again at once.
    bool CanOpenKey(const KeyPath &path) override;
    // SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr).
    void NotifyAssociationChanged() override;
};

} // namespace quillet::shell

#endif // _WIN32
