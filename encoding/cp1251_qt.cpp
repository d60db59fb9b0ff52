// The code page through Qt's converter, and the bytes as Qt text.

#include "encoding/cp1251.h"
#include "encoding/cp1251backend.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace quillet::encoding {

namespace {

// Stateless, so a call never depends on the bytes an earlier call left
// unfinished.
QStringDecoder makeDecoder()
{
    return QStringDecoder("windows-1251", QStringConverter::Flag::Stateless);
}

QStringEncoder makeEncoder()
{
    return QStringEncoder("windows-1251", QStringConverter::Flag::Stateless);
}

} // namespace

char32_t CodePageToUnicode(unsigned char byte)
{
    QStringDecoder decode = makeDecoder();
    const char c = static_cast<char>(byte);
    const QString ch = decode(QByteArrayView(&c, 1));
    return ch.size() == 1 ? ch[0].unicode() : 0xFFFD;
}

int UnicodeToCodePage(char32_t cp)
{
    QStringEncoder encode = makeEncoder();
    const QByteArray bytes = encode(QString::fromUcs4(&cp, 1));
    if (encode.hasError() || bytes.size() != 1)
        return -1;
    return static_cast<unsigned char>(bytes[0]);
}

char32_t UnicodeUpper(char32_t cp)
{
    return QChar::toUpper(cp);
}

std::string CodePageConverterName()
{
    return "Qt";
}

QString FromCp1251(std::string_view bytes)
{
    // One decoder a thread, made once: making one looks the converter up by
    // name, which costs more than decoding a cell's text. Stateless, it
    // carries nothing from one text to the next.
    thread_local QStringDecoder decoder = makeDecoder();
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<std::string> ToCp1251(const QString &text)
{
    QStringEncoder encoder = makeEncoder();
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes.toStdString();
}

} // namespace quillet::encoding
