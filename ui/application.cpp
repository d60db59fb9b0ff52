/*
 * Returns a fixed title string and sets a separate, shorter Qt application name.
 */
#include "ui/application.h"

#include <QGuiApplication>

namespace quillet::ui {

QString ProgramTitle()
{
    return QStringLiteral("Quillet (Rus)");
}

void SetUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
}

} // namespace quillet::ui
