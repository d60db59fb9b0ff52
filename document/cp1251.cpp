/*
 * Builds one 256-byte upper-case table by sending bytes through Unicode and back, and answers the
 * case queries from it by plain indexing. The table is made at the first query and shared
 * afterwards; conversion to UTF-8 does not use it.
 */
#include "cp1251.h"

#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace quillet {

namespace {

using Table = std::array<char, 256>;

// Maps every byte through Unicode's upper-case mapping and back; a letter
// whose capital the code page cannot hold keeps its own byte.
Table makeUpperTable()
{
    Table table {};
    QStringDecoder decode("windows-1251");
    for (int b = 0; b < 256; ++b) {
        // The identity entry comes first, so each continue below leaves the byte mapped to itself.
        table[b] = static_cast<char>(b);
        char byte = static_cast<char>(b);
        QString ch = decode(QByteArray(&byte, 1));
        if (ch.size() != 1)
            continue;
        QString upper = ch.toUpper();
        if (upper == ch || upper.size() != 1)
            continue;
        // A fresh encoder per letter starts with no error recorded, so one failure cannot reject
        // later letters. Byte 0xFF (я) becomes 0xDF (Я).
        QStringEncoder encode("windows-1251");
        QByteArray back = encode(upper);
        if (!encode.hasError() && back.size() == 1)
            table[b] = back[0];
    }
    return table;
}

const Table &upperTable()
{
    static const Table table = makeUpperTable();
    return table;
}

} // namespace

char UpperCp1251(char ch)
{
    // Where char is signed, Cyrillic bytes are negative; the cast keeps the index in 0 to 255.
    return upperTable()[static_cast<unsigned char>(ch)];
}

const char *UpperCp1251Table()
{
    return upperTable().data();
}

std::string UpperCp1251(std::string_view text)
{
    const Table &table = upperTable();
    std::string result(text);
    for (char &c : result)
        c = table[static_cast<unsigned char>(c)];
    return result;
}

std::string Cp1251ToUtf8(std::string_view text)
{
    QStringDecoder decode("windows-1251");
    QString s = decode(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    return s.toStdString();
}

} // namespace quillet
