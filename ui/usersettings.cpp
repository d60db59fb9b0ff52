/*
 * Builds a fresh QSettings per call, in INI format and user scope, owned by the caller.
 */
#include "ui/usersettings.h"

namespace quillet::ui {

std::unique_ptr<QSettings> OpenUserSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("quillet"), QStringLiteral("window"));
}

} // namespace quillet::ui
