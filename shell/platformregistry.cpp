// The platform's backend, the running program's path, and the functions the
// main window calls.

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

namespace {

RegistryBackend *g_backendOverride = nullptr;
std::optional<std::string> g_programPathOverride;

RegistryBackend &currentBackend()
{
    return g_backendOverride ? *g_backendOverride : PlatformRegistry();
}

std::string currentProgramPath()
{
    return g_programPathOverride ? *g_programPathOverride : RunningProgramPath();
}

} // namespace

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

bool IsAssociated()
{
    return IsAssociated(currentBackend());
}

void RegisterAssociation()
{
    RegisterAssociation(currentBackend(), currentProgramPath());
}

void RemoveAssociation() noexcept
{
    RemoveAssociation(currentBackend());
}

void UseAssociationBackend(RegistryBackend *registry)
{
    g_backendOverride = registry;
}

void UseProgramPath(std::optional<std::string> path)
{
    g_programPathOverride = std::move(path);
}

} // namespace quillet::shell
