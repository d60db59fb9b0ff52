#include "fontscharvalidator.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    QStringEncoder encoder("windows-1251");
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || bytes.size() != 1)
        return false;
    // The converter may map a look-alike ("best fit"); only an exact round
    // trip means the byte shows this very character.
    QStringDecoder decoder("windows-1251");
    return QString(decoder.decode(bytes)) == text;
}
