/*
 * Converts paths between bytes and text, choosing the decoding by whether the bytes are valid
 * UTF-8.
 */
#include "ui/pathtext.h"

#include "encoding/cp1251.h"

#include <QFile>
#include <QStringDecoder>

namespace quillet::ui {

bool IsUtf8(std::string_view bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString runs the decoder, so hasError() depends on it. Stateless makes a
    // sequence cut off at the end an error.
    const QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

QString PathText(std::string_view bytes)
{
    if (IsUtf8(bytes))
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return encoding::FromCp1251(bytes);
}

std::string PathBytes(const QString &path)
{
#ifdef _WIN32
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

} // namespace quillet::ui
