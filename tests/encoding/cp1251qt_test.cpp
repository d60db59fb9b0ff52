// Windows-1251 bytes as Qt text: the decoder the module keeps from one call
// to the next carries nothing from one text into another.

#include "encoding/cp1251.h"
#include "encoding/cp1251backend.h"

#include <QString>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <string>

using namespace quillet::encoding;

TEST(Cp1251QtText, EachTextDecodesAsOnItsOwn)
{
    std::string every;
    for (int b = 0; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    const std::string texts[] = {every, "\x98", "\xC0\xE1\xE2", "", "\xFF\x98", "plain", every.substr(0x80)};
    for (int round = 0; round < 2; ++round)
        for (const std::string &text : texts) {
#ifndef _WIN32 // Qt's own converter, which Qt for Windows lacks
            QStringDecoder fresh("windows-1251", QStringConverter::Flag::Stateless);
            EXPECT_EQ(FromCp1251(text), fresh.decode(QByteArrayView(text.data(), qsizetype(text.size()))));
#endif
            QString byByte;
            for (char c : text)
                byByte += QString::fromUcs4(std::u32string(1, CodePageToUnicode(static_cast<unsigned char>(c))).data(), 1);
            EXPECT_EQ(FromCp1251(text), byByte);
        }
}
