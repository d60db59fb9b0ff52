// Registering and removing the association, written once against
// RegistryBackend.

#include "shell/fileassociation.h"

#include "files/platformerror.h"

namespace quillet::shell {

std::vector<AssociationValue> AssociationValues(const std::string &programPath)
{
    return {
        {{kExtensionKey}, kProgId},
        {{kProgId}, kProgIdTitle},
        // "Shell" itself gets no value; it is created on the way to "Open".
        {{kProgId, "Shell", "Open"}, kOpenVerbTitle},
        {{kProgId, "Shell", "Open", "command"}, "\"" + programPath + "\" \"%1\""},
        {{kProgId, "DefaultIcon"}, programPath + ",0"},
    };
}

bool IsAssociated(RegistryBackend &registry)
{
    return registry.CanOpenKey({kExtensionKey});
}

void RegisterAssociation(RegistryBackend &registry, const std::string &programPath)
{
    const std::vector<AssociationValue> steps = AssociationValues(programPath);
    bool extensionWritten = false;
    for (const AssociationValue &step : steps) {
        std::unique_ptr<RegistryKey> key = registry.OpenOrCreateKey(step.key);
        if (!key)
            continue; // a key that cannot be made is not reported by itself
        if (!key->WriteDefaultString(step.value))
            throw files::PlatformError(kSetDataFailed);
        if (&step == &steps.front())
            extensionWritten = true;
    }
    // Without the extension key there is no association, whatever else was
    // written: report it as the failed write it is, so no mark is set.
    if (!extensionWritten)
        throw files::PlatformError(kSetDataFailed);
    registry.NotifyAssociationChanged();
}

void RemoveAssociation(RegistryBackend &registry) noexcept
{
    try {
        registry.DeleteKeyTree({kExtensionKey});
    } catch (...) {
        // A removal that fails reports nothing.
    }
    try {
        registry.NotifyAssociationChanged();
    } catch (...) {
    }
}

} // namespace quillet::shell
