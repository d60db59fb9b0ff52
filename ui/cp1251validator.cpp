/*
 * Accepts text only if all of it encodes to Windows-1251; names also exclude line breaks and NUL.
 */
#include "ui/cp1251validator.h"

#include "encoding/cp1251.h"

namespace quillet::ui {

Cp1251Validator::Cp1251Validator(QObject *parent, bool forName)
    : QValidator(parent)
    , m_forName(forName)
{}

QValidator::State Cp1251Validator::validate(QString &input, int &) const
{
    if (m_forName && (input.contains(u'\n') || input.contains(u'\r') || input.contains(QChar(0))))
        return Invalid;
    // Invalid, not Intermediate, makes a line edit refuse the change outright.
    return encoding::ToCp1251(input) ? Acceptable : Invalid;
}

} // namespace quillet::ui
