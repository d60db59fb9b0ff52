// The platform's backend and the association the main window holds.

#include "shell/fileassociation.h"

#include "files/textfile.h"

#ifdef _WIN32
#include "shell/windowsregistry.h"
#else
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
                        m_programPath ? *m_programPath : files::RunningProgramPath());
}

void FileAssociation::Remove() const noexcept
{
    RemoveAssociation(m_registry ? *m_registry : PlatformRegistry());
}

} // namespace quillet::shell
