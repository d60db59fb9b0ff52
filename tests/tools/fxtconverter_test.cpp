#include "fxtconverter.h"

#include "documenttable.h"
#include "fxtfile.h"
#include "gxt2rus.h"
#include "textfile.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <random>

using namespace fxtconv;

namespace {

class FxtConverter : public testing::Test
{
protected:
    void SetUp() override { GXT2Rus::LoadFontMapFromBytes(quillet::ReadFileOrThrow(SHIPPED_FONT_MAP)); }
    void TearDown() override { GXT2Rus::LoadFontMapFromBytes(""); }

    // What the editor's Save writes after opening the bytes.
    static std::string editorSave(std::string_view fxt)
    {
        quillet::DocumentTable table;
        quillet::ReadFxtBytes(fxt, table);
        return quillet::FxtFileBytes(table);
    }

    static std::string roundTrip(std::string_view fxt)
    {
        DecodeResult decoded = DecodeFxt(fxt);
        EXPECT_TRUE(decoded.errors.empty());
        EXPECT_TRUE(decoded.warnings.empty()) << decoded.warnings.front().message;
        EncodeResult encoded = EncodeText(decoded.text);
        EXPECT_TRUE(encoded.errors.empty()) << encoded.errors.front().message;
        return encoded.fxt;
    }
};

} // namespace

TEST_F(FxtConverter, DecodeWritesOneUtf8LinePerRow)
{
    DecodeResult r = DecodeFxt("# comment\r\nKEY1 Hello\r\n\r\nkey2   two\rNAMELESS\n"
                               "RU \xC0\xC1\xC2\n");
    EXPECT_TRUE(r.errors.empty());
    // Game codes 0xC0.. are not glyph codes: they read as their fallbacks.
    EXPECT_EQ(r.text, "KEY1 Hello\nkey2   two\nNAMELESS\nRU A6B\n");
}

TEST_F(FxtConverter, DecodeShowsTheMappedLetters)
{
    // Slots 96 and 97 of the shipped map show "Б" and "Г" for codes 0x7F, 0x80.
    EXPECT_EQ(DecodeFxt("K \x7F\x80\n").text, "K БГ\n");
}

TEST_F(FxtConverter, RoundTripsReproduceTheEditorsSave)
{
    const std::string inputs[] = {
        "",
        "# only\r\n; comments\r\n// here\r\n",
        "KEY1 Hello\r\n   KEY2 Hello   \r\nKEY3   three spaces\r\n",
        "key1 lower\r\n\xEA\xEB\xFE\xF7 cyrillic name\r\nNAMELESS\r\n/ slash\r\n",
        "A ~n~~k~~PED_JUMPING~\rB \x7F\x80\x90\xA0\xAF\nC ()[]{}#@\n",
        "CRLESS last line",
        "N text\0after NUL\r\nX y\r\n",
    };
    for (const std::string &fxt : inputs)
        EXPECT_EQ(roundTrip(fxt), editorSave(fxt)) << testing::PrintToString(fxt);
}

TEST_F(FxtConverter, RoundTripsOfRandomFilesReproduceTheEditorsSave)
{
    // Every byte but the line ends, inside texts that end in a letter.
    std::mt19937 random(1);
    for (int round = 0; round < 200; ++round) {
        std::string fxt;
        for (int row = 0; row < 30; ++row) {
            fxt += "N" + std::to_string(round) + "_" + std::to_string(row) + " a";
            for (int i = 0; i < 12; ++i) {
                char c = static_cast<char>(1 + random() % 255);
                fxt.push_back(c == '\r' || c == '\n' ? 'x' : c);
            }
            fxt += "z\r\n";
        }
        ASSERT_EQ(roundTrip(fxt), editorSave(fxt)) << testing::PrintToString(fxt);
    }
}

TEST_F(FxtConverter, DecodeRefusesWhatTheEditorRefusesWithLineNumbers)
{
    DecodeResult r = DecodeFxt("KEY1 a\r\n# c\r\nkey1 b\r\nA=B c\r\nOK d\r\nKey1 e\r\n");
    EXPECT_EQ(r.errors, (std::vector<LineMessage>{
                            {3, 0, "A key with the name of \"key1\" already exists"},
                            {4, 0, "Key may not contain equals sign (\"=\")"},
                            {6, 0, "A key with the name of \"Key1\" already exists"},
                        }));
    EXPECT_TRUE(r.text.empty());
    // Names compare without regard to Cyrillic case too.
    EXPECT_EQ(DecodeFxt("\xEA\xEB\xFE\xF7 a\n\xCA\xCB\xDE\xD7 b\n").errors.size(), 1u);
}

TEST_F(FxtConverter, DecodeWarnsAboutRowsThatDoNotEncodeBack)
{
    // 0xB0 is neither a glyph code nor a fallback: it reads as a space.
    DecodeResult r = DecodeFxt("END Hello\xB0\nIN\xB0SIDE\nFINE text\nTAB\tBED\n");
    ASSERT_TRUE(r.errors.empty());
    EXPECT_EQ(r.text, "END Hello \nIN SIDE\nFINE text\nTAB BED\n");
    ASSERT_EQ(r.warnings.size(), 3u);
    EXPECT_EQ(r.warnings[0].line, 1);
    EXPECT_EQ(r.warnings[0].message, "the text ends in white space, which encoding drops");
    EXPECT_EQ(r.warnings[1].line, 2);
    EXPECT_EQ(r.warnings[1].message,
              "the nameless text holds a space, so encoding reads this line as a named entry");
    // A tab is no glyph code and reads as a space.
    EXPECT_EQ(r.warnings[2].line, 4);
}

TEST_F(FxtConverter, EncodeWritesWhatTheEditorsSaveWrites)
{
    EncodeResult r = EncodeText("\xEF\xBB\xBF# comment 😀 ignored\nkey1 Привет, мир\n"
                                "ключ   три пробела\r\nNAMELESS\n  \t\nK2 ~n~\r");
    ASSERT_TRUE(r.errors.empty()) << r.errors.front().message;
    quillet::DocumentTable table;
    table.appendRow("key1", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0");
    table.appendRow("\xEA\xEB\xFE\xF7", "  \xF2\xF0\xE8 \xEF\xF0\xEE\xE1\xE5\xEB\xE0");
    table.appendRow("", "NAMELESS");
    table.appendRow("K2", "~n~");
    EXPECT_EQ(r.fxt, quillet::FxtFileBytes(table));
    EXPECT_NE(r.fxt.find("\r\nKEY1 "), std::string::npos);
    EXPECT_EQ(r.fxt.find("NAMELESS"), std::string::npos);
}

TEST_F(FxtConverter, EncodeRefusesBadLinesAndWritesNothing)
{
    EncodeResult r = EncodeText("A ok\n"
                                "B fine ñ\n"
                                "  C \xD0 cut\n"
                                "a again\n"
                                "X=Y z\n"
                                "D 😀\n"
                                "Ж\xC3\x28\n");
    EXPECT_EQ(r.errors, (std::vector<LineMessage>{
                            {2, 8, "\"ñ\" (U+00F1) cannot be written in Windows-1251"},
                            {3, 5, "malformed UTF-8 (byte 0xD0)"},
                            {4, 0, "A key with the name of \"a\" already exists"},
                            {5, 0, "Key may not contain equals sign (\"=\")"},
                            {6, 3, "\"😀\" (U+1F600) cannot be written in Windows-1251"},
                            {7, 2, "malformed UTF-8 (byte 0xC3)"},
                        }));
    EXPECT_TRUE(r.fxt.empty());
}
