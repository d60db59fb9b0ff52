#include "application.h"

#include <QGuiApplication>

QString ProgramTitle()
{
    return QStringLiteral("Quillet (Rus)");
}

void SetUpApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillet"));
}
