// Windows backend: HKEY_CLASSES_ROOT through the wide-character registry API,
// and SHChangeNotify.

#ifdef _WIN32

#include "shell/windowsregistry.h"

#include "files/widetext.h"

#include <windows.h>
#include <shlobj.h>

namespace quillet::shell {

using files::WideFromUtf8;

namespace {

class WindowsKey final : public RegistryKey
{
public:
    explicit WindowsKey(HKEY key) : m_key(key) {}
    ~WindowsKey() override { RegCloseKey(m_key); }
    WindowsKey(const WindowsKey &) = delete;
    WindowsKey &operator=(const WindowsKey &) = delete;

    bool WriteDefaultString(const std::string &value) override
    {
        std::wstring wide;
        if (!WideFromUtf8(value, wide))
            return false;
        // REG_SZ with its terminating zero.
        const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(m_key, nullptr, 0, REG_SZ,
                              reinterpret_cast<const BYTE *>(wide.c_str()), bytes)
               == ERROR_SUCCESS;
    }

private:
    HKEY m_key;
};

// The path as one subkey name "a\b\c"; false for an empty path or a name
// that is not valid UTF-8.
bool joinedPath(const KeyPath &path, std::wstring &joined)
{
    if (path.empty())
        return false;
    joined.clear();
    for (const std::string &name : path) {
        std::wstring wide;
        if (name.empty() || !WideFromUtf8(name, wide))
            return false;
        if (!joined.empty())
            joined += L'\\';
        joined += wide;
    }
    return true;
}

} // namespace

std::unique_ptr<RegistryKey> WindowsRegistry::OpenOrCreateKey(const KeyPath &path)
{
    if (path.empty())
        return nullptr;
    // The keys of the path one after the other, each with full access and
    // created as an ordinary persistent key when missing.
    HKEY current = HKEY_CLASSES_ROOT;
    for (const std::string &name : path) {
        std::wstring wide;
        HKEY next = nullptr;
        LONG status = ERROR_INVALID_PARAMETER;
        if (!name.empty() && WideFromUtf8(name, wide))
            status = RegCreateKeyExW(current, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &next, nullptr);
        if (current != HKEY_CLASSES_ROOT)
            RegCloseKey(current);
        if (status != ERROR_SUCCESS)
            return nullptr;
        current = next;
    }
    return std::make_unique<WindowsKey>(current);
}

bool WindowsRegistry::DeleteKeyTree(const KeyPath &path)
{
    std::wstring subkey;
    if (!joinedPath(path, subkey))
        return false;
    return RegDeleteTreeW(HKEY_CLASSES_ROOT, subkey.c_str()) == ERROR_SUCCESS;
}

bool WindowsRegistry::CanOpenKey(const KeyPath &path)
{
    std::wstring subkey;
    if (!joinedPath(path, subkey))
        return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

void WindowsRegistry::NotifyAssociationChanged()
{
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

} // namespace quillet::shell

#endif // _WIN32
