#include "ui/fontscharvalidator.h"

#include "encoding/cp1251.h"

namespace quillet::ui {

FontsCharValidator::FontsCharValidator(QObject *parent) : QValidator(parent) {}

QValidator::State FontsCharValidator::validate(QString &input, int &) const
{
    // A line break or Ctrl-Z would end the map line, or the file, early.
    if (input == u"\n" || input == u"\r" || input == QStringLiteral("\x1A"))
        return Invalid;
    return input.isEmpty() || isCp1251Char(input) ? Acceptable : Invalid;
}

bool FontsCharValidator::isCp1251Char(const QString &text)
{
    if (text.size() != 1)
        return false;
    // Only an exact round trip means the byte shows this very character.
    const std::optional<std::string> byte = encoding::ToCp1251(text);
    return byte && byte->size() == 1 && encoding::FromCp1251(*byte) == text;
}

} // namespace quillet::ui
