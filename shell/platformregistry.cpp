// The platform's backend, the running program's path, and the association
// the main window holds.

#include "shell/fileassociation.h"

#ifdef _WIN32
#include <windows.h>
#include "shell/windowsregistry.h"
#else
#include <filesystem>
#include <system_error>
#include "generated/installlayout.h"
#include "shell/xdgregistry.h"
#endif

namespace quillet::shell {

RegistryBackend &PlatformRegistry()
{
#ifdef _WIN32
    static WindowsRegistry registry;
#else
    // An installed program names its installed desktop entry; one run from
    // its own folder writes its entry into the user's folders.
    static XdgRegistry registry(XdgLocations::FromEnvironment(), true,
                                kInstalledLayout ? std::optional<XdgInstalledEntry>(XdgInstalledEntry{
                                                       kInstalledDesktopId, kInstalledDesktopFile})
                                                 : std::nullopt);
#endif
    return registry;
}

std::string RunningProgramPath()
{
#ifdef _WIN32
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return NarrowFromWide(buffer);
        }
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
#else
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
#endif
}

FileAssociation::FileAssociation() : m_registry(nullptr) {}

FileAssociation::FileAssociation(RegistryBackend &registry, std::string programPath)
    : m_registry(&registry), m_programPath(std::move(programPath))
{
}

bool FileAssociation::IsAssociated() const
{
    return shell::IsAssociated(m_registry ? *m_registry : PlatformRegistry());
}

void FileAssociation::Register() const
{
    RegisterAssociation(m_registry ? *m_registry : PlatformRegistry(),
                        m_programPath ? *m_programPath : RunningProgramPath());
}

void FileAssociation::Remove() const noexcept
{
    RemoveAssociation(m_registry ? *m_registry : PlatformRegistry());
}

} // namespace quillet::shell
