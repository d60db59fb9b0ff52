#include "cp1251validator.h"

#include "cp1251text.h"

QValidator::State Cp1251Validator::validate(QString &input, int &) const
{
    return ToCp1251(input) ? Acceptable : Invalid;
}
