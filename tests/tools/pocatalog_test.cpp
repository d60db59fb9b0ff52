// PO catalogues: export then import gives the editor's Save, and import
// refuses what it cannot write with the catalogue's line and column.

#include "tools/fxtconv/pocatalog.h"

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "document/statefile.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"

#include "tests/tools/printers.h"
#include "tests/tools/shippedmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace quillet::fxtconv;


namespace fxtconv {
inline void PrintTo(const FileMessage &m, std::ostream *os)
{
    *os << FormatLineMessage(m.file, m.where);
}
} // namespace fxtconv

namespace {

class PoCatalog : public ShippedMapTest
{
protected:

    static std::string exportPo(std::string_view original, std::optional<std::string_view> translation,
                                bool cyrillic = false)
    {
        PoExportInput in;
        in.original = original;
        in.originalName = "main.fxt";
        in.translation = translation;
        in.translationName = "ru.fxt";
        in.cyrillic = cyrillic;
        PoResult r = ExportPo(in);
        EXPECT_EQ(r.errors, std::vector<FileMessage>());
        return r.bytes;
    }

    static PoResult importPo(std::string_view po, bool skip = false,
                             std::optional<std::string_view> original = std::nullopt)
    {
        PoImportInput in;
        in.po = po;
        in.poName = "texts.po";
        in.original = original;
        in.originalName = "main.fxt";
        in.skipUntranslated = skip;
        return ImportPo(in);
    }
};

// A name the FXT reader takes whole: no white space at its ends, no space,
// no "=", not a comment; Latin, digits, Cyrillic and other bytes inside.
std::string randomName(std::mt19937 &random, int row)
{
    static const std::string middle = "ABCXYZabcxyz_09\xC0\xDF\xE0\xFF\xA8\xB8\x01\x09\x7F\x98";
    std::string name = "K";
    for (int i = 0, n = static_cast<int>(random() % 6); i < n; ++i)
        name.push_back(middle[random() % middle.size()]);
    return name + "_" + std::to_string(row);
}

// A game text of every byte but NUL and the line ends, with tokens, that
// ends in a letter (the reader strips white space at the end of a line).
std::string randomText(std::mt19937 &random)
{
    static const char *tokens[] = {"~n~", "~k~~PED_JUMPING~", "~r~", "~1~", "~"};
    std::string text;
    for (int i = 0, n = 1 + static_cast<int>(random() % 20); i < n; ++i) {
        if (random() % 8 == 0) {
            text += tokens[random() % 5];
            continue;
        }
        char c = static_cast<char>(1 + random() % 255);
        text.push_back(c == '\r' || c == '\n' ? ' ' : c);
    }
    return text + "z";
}

std::string withCase(std::mt19937 &random, std::string name)
{
    for (char &c : name)
        if (random() % 2 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

} // namespace

TEST_F(PoCatalog, ExportThenImportGivesTheEditorsSaveOfTheTranslation)
{
    std::mt19937 random(17);
    for (int round = 0; round < 60; ++round) {
        std::string original = "# generated\r\n", translation, partial;
        for (int row = 0; row < 40; ++row) {
            std::string name = randomName(random, row);
            original += name + " " + randomText(random) + "\r\n";
            std::string line = withCase(random, name) + " " + randomText(random) + "\r\n";
            translation += line;
            if (random() % 3)
                partial += line;
        }
        original += "NAMELESS\r\n";
        SCOPED_TRACE(testing::PrintToString(original));
        for (bool cyrillic : {false, true}) {
            PoResult full = importPo(exportPo(original, translation, cyrillic));
            ASSERT_EQ(full.errors, std::vector<FileMessage>());
            EXPECT_EQ(full.bytes, editorSave(translation));
            // Untranslated entries left out: what is left is the partial file.
            PoResult skipped = importPo(exportPo(original, partial, cyrillic), true);
            ASSERT_EQ(skipped.errors, std::vector<FileMessage>());
            EXPECT_EQ(skipped.bytes, editorSave(partial));
            // A template takes the original's texts back.
            PoResult fromTemplate = importPo(exportPo(original, std::nullopt, cyrillic));
            ASSERT_EQ(fromTemplate.errors, std::vector<FileMessage>());
            EXPECT_EQ(fromTemplate.bytes, editorSave(original));
        }
    }
}

TEST_F(PoCatalog, ExportWritesOneMessagePerNamedEntry)
{
    // The shipped map writes "р", "а" and "о" with the Latin glyphs.
    std::string po = exportPo("# c\r\nHELLO Hi ~n~\r\nBYE Bye\r\nNAMELESS\r\n",
                              std::string_view("bye Pa\x7F" "o\r\nEXTRA Old\r\n"));
    EXPECT_NE(po.find("#: main.fxt:2\nmsgctxt \"HELLO\"\nmsgid \"Hi ~n~\"\nmsgstr \"\"\n"),
              std::string::npos) << po;
    EXPECT_NE(po.find("#: main.fxt:3\nmsgctxt \"BYE\"\nmsgid \"Bye\"\nmsgstr \"PaБo\"\n"),
              std::string::npos) << po;
    EXPECT_NE(po.find("# only in ru.fxt, line 2\n#~ msgctxt \"EXTRA\"\n#~ msgid \"Old\"\n"
                      "#~ msgstr \"Old\"\n"),
              std::string::npos) << po;
    EXPECT_EQ(po.find("NAMELESS"), std::string::npos);
    EXPECT_NE(po.find("charset=UTF-8"), std::string::npos);
    // With --cyrillic the Russian word reads in Cyrillic; "Bye" stays Latin.
    std::string cyrillic = exportPo("BYE Bye\r\n", std::string_view("BYE Pa\x7Fo\r\n"), true);
    EXPECT_NE(cyrillic.find("msgid \"Bye\"\nmsgstr \"РаБо\"\n"), std::string::npos) << cyrillic;
    // A template has empty translations and a fuzzy header.
    std::string pot = exportPo("A a\r\n", std::nullopt);
    EXPECT_EQ(pot.rfind("#, fuzzy\nmsgid \"\"\n", 0), 0u) << pot;
    // The project is named by the original's file name, without its folder.
    PoExportInput in;
    in.original = "A a\r\n";
    in.originalName = "game/text/main.fxt";
    std::string named = ExportPo(in).bytes;
    EXPECT_NE(named.find("\"Project-Id-Version: main.fxt\\n\"\n"), std::string::npos) << named;
    EXPECT_NE(named.find("#: game/text/main.fxt:1\n"), std::string::npos) << named;
}

TEST_F(PoCatalog, ExportInPartsWritesTheSameBytes)
{
    std::mt19937 random(5);
    std::string original, translation;
    for (int row = 0; row < 500; ++row) {
        original += randomName(random, row) + " " + randomText(random) + "\r\n";
        if (row % 3)
            translation += randomName(random, row + 1000) + " " + randomText(random) + "\r\n";
    }
    PoExportInput in;
    in.original = original;
    in.originalName = "main.fxt";
    in.translation = std::string_view(translation);
    in.translationName = "ru.fxt";
    in.processes = 1;
    PoResult one = ExportPo(in);
    ASSERT_EQ(one.errors, std::vector<FileMessage>());
    ASSERT_NE(one.bytes.find("#~ msgctxt"), std::string::npos);
    for (int parts : {2, 3, 7}) {
        in.processes = parts;
        EXPECT_EQ(ExportPo(in).bytes, one.bytes) << parts << " parts";
    }
}

TEST_F(PoCatalog, ImportInPartsReadsTheSameMessages)
{
    std::mt19937 random(6);
    std::string original, translation;
    for (int row = 0; row < 400; ++row) {
        std::string name = randomName(random, row);
        original += name + " " + randomText(random) + "\r\n";
        if (row % 4)
            translation += withCase(random, name) + " " + randomText(random) + "\r\n";
    }
    translation += "ONLY_HERE x\r\n";
    std::string po = exportPo(original, std::string_view(translation));
    for (bool skip : {false, true}) {
        PoImportInput in;
        in.po = po;
        in.poName = "texts.po";
        in.skipUntranslated = skip;
        in.processes = 1;
        PoResult one = ImportPo(in);
        ASSERT_EQ(one.errors, std::vector<FileMessage>());
        for (int parts : {2, 5}) {
            in.processes = parts;
            PoResult many = ImportPo(in);
            EXPECT_EQ(many.bytes, one.bytes) << parts << " parts";
            EXPECT_EQ(many.warnings, one.warnings) << parts << " parts";
        }
    }
    // A catalogue the library refuses is read whole again, so its errors
    // name the lines of the whole file.
    std::string broken = po + "\nmsgctxt \"LAST\"\nmsgid \"x\"\nmsgstr \"open\n";
    PoImportInput in;
    in.po = broken;
    in.poName = "texts.po";
    in.processes = 4;
    PoResult r = ImportPo(in);
    int lines = static_cast<int>(std::count(broken.begin(), broken.end(), '\n'));
    EXPECT_EQ(r.errors, (std::vector<FileMessage>{{"texts.po", {lines + 1, 0, "end-of-line within string"}}}));

    // What the library warns about is said however many parts read it.
    std::string unnamedCharset = po;
    const size_t charset = unnamedCharset.find("charset=UTF-8");
    ASSERT_NE(charset, std::string::npos);
    unnamedCharset.replace(charset, 13, "charset=CHARSET");
    in.po = unnamedCharset;
    in.processes = 1;
    PoResult whole = ImportPo(in);
    ASSERT_EQ(whole.errors, std::vector<FileMessage>());
    ASSERT_FALSE(whole.warnings.empty());
    in.processes = 3;
    PoResult parts = ImportPo(in);
    EXPECT_EQ(parts.warnings, whole.warnings);
    EXPECT_EQ(parts.bytes, whole.bytes);
}

TEST_F(PoCatalog, ExportRefusesWhatThePoFileCannotCarry)
{
    PoExportInput in;
    in.original = "A a\r\nB b\r\na again\r\nC=D e\r\n";
    in.originalName = "main.fxt";
    PoResult r = ExportPo(in);
    EXPECT_EQ(r.errors, (std::vector<FileMessage>{
                            {"main.fxt", {3, 1, "A key with the name of \"a\" already exists (line 1)"}},
                            {"main.fxt", {4, 2, "Key may not contain equals sign (\"=\")"}},
                        }));
    EXPECT_TRUE(r.bytes.empty());

    // A map whose slot 2 holds a NUL shows "!" as U+0000.
    std::string map = "SYMB= ";
    map.push_back('\0');
    GXT2Rus::LoadFontMapFromBytes(map + "\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    in.original = "K1 a!b\r\nK2 c\r\n";
    r = ExportPo(in);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].where.line, 1);
    EXPECT_EQ(r.errors[0].where.column, 5);

    // Nor U+0004 in a text, which the library would take for the end of a
    // context.
    map = "SYMB= ";
    map.push_back('\x04');
    GXT2Rus::LoadFontMapFromBytes(map + "\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n");
    r = ExportPo(in);
    EXPECT_EQ(r.errors, (std::vector<FileMessage>{{"main.fxt", {1, 5, "the text holds the character U+0004 (the font "
                                                                      "map shows it for a game code), which a PO "
                                                                      "file cannot hold"}}}));
    EXPECT_TRUE(r.bytes.empty());

    // The library keeps U+0004 to separate a context from its msgid.
    GXT2Rus::LoadFontMapFromBytes(quillet::files::ReadFileOrThrow(SHIPPED_FONT_MAP));
    in.original = "A\x04" "B x\r\n";
    EXPECT_EQ(ExportPo(in).errors,
              (std::vector<FileMessage>{{"main.fxt", {1, 2, "the name holds the character U+0004, "
                                                            "which a PO file cannot hold"}}}));
}

TEST_F(PoCatalog, ImportTakesEmptyMessagesAsUntranslatedAndKeepsFuzzyOnes)
{
    const std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                           "msgctxt \"A\"\nmsgid \"one\"\nmsgstr \"один\"\n\n"
                           "#, fuzzy\nmsgctxt \"B\"\nmsgid \"two\"\nmsgstr \"два\"\n\n"
                           "msgctxt \"c\"\nmsgid \"three\"\nmsgstr \"\"\n\n"
                           "#~ msgctxt \"OLD\"\n#~ msgid \"x\"\n#~ msgstr \"y\"\n";
    auto save = [](std::vector<std::pair<std::string, std::string>> rows) {
        quillet::document::DocumentTable table;
        for (auto &[name, text] : rows)
            table.appendRow(name, text);
        return quillet::document::FxtFileBytes(table);
    };
    PoResult all = importPo(po);
    ASSERT_EQ(all.errors, std::vector<FileMessage>());
    // A fuzzy translation is kept; it needs review (the state file says so).
    EXPECT_EQ(all.bytes, save({{"A", "\xEE\xE4\xE8\xED"}, {"B", "\xE4\xE2\xE0"}, {"c", "three"}}));
    EXPECT_NE(all.stateBytes.find("[B]\nneeds-review\n"), std::string::npos) << all.stateBytes;
    EXPECT_EQ(all.warnings, (std::vector<FileMessage>{
                                {"texts.po", {0, 0, "1 obsolete message is not written (entries "
                                                    "that were not in the original)"}}}));
    PoResult skipped = importPo(po, true);
    EXPECT_EQ(skipped.bytes, save({{"A", "\xEE\xE4\xE8\xED"}, {"B", "\xE4\xE2\xE0"}}));

    // With the original: its order, its texts for what is untranslated or
    // missing, and a warning for a name it lacks.
    PoResult ordered = importPo(po + "\nmsgctxt \"NEW\"\nmsgid \"n\"\nmsgstr \"m\"\n", false,
                                std::string_view("C 3\r\nD 4\r\na 1\r\nB 2\r\n"));
    ASSERT_EQ(ordered.errors, std::vector<FileMessage>());
    EXPECT_EQ(ordered.bytes, save({{"c", "3"}, {"D", "4"}, {"A", "\xEE\xE4\xE8\xED"}, {"B", "\xE4\xE2\xE0"}}));
    ASSERT_EQ(ordered.warnings.size(), 2u);
    EXPECT_EQ(ordered.warnings[0].where,
              (LineMessage{21, 0, "\"NEW\" is not in main.fxt; it is not written"}));
}

// The translation's rows with every kind of state, as the editor leaves
// them: what export writes for each, and what import reads back.
TEST_F(PoCatalog, StatesGoWithTheirMessagesAndComeBackFromThem)
{
    using namespace quillet::document;
    const std::string original = "EDIT Find the truck\r\nDONE Done\r\nOKAY OK\r\nLEFT Press start\r\n"
                                 "NOTE Noted\r\nEMPTY Nothing yet\r\n";
    const std::string translation = "EDIT Naidi\r\nDONE Gotovo\r\nOKAY OK\r\nLEFT Press start\r\nNOTE Zametka\r\n";
    RowStates states;
    auto put = [&](const char *name, uint8_t marks, std::optional<std::string> source, std::string note = {}) {
        RowState s;
        s.marks = marks;
        s.source = std::move(source);
        s.note = std::move(note);
        states.set(name, s);
    };
    put("EDIT", NeedsReview, "Find the car");
    put("DONE", 0, "Done");
    put("OKAY", Reviewed, "OK");
    put("NOTE", 0, "Noted", "line one\n\xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 \xE2\x9C\x93");
    PoExportInput in;
    in.original = original;
    in.originalName = "main.fxt";
    in.translation = std::string_view(translation);
    in.translationName = "ru.fxt";
    in.states = &states;
    const PoResult exported = ExportPo(in);
    ASSERT_EQ(exported.errors, std::vector<FileMessage>());
    const std::string &po = exported.bytes;
    EXPECT_NE(po.find("#, fuzzy\n#| msgid \"Find the car\"\nmsgctxt \"EDIT\"\n"), std::string::npos) << po;
    EXPECT_NE(po.find("#: main.fxt:2\nmsgctxt \"DONE\"\n"), std::string::npos) << po;      // nothing more to say
    EXPECT_NE(po.find("# quillet: reviewed\n#: main.fxt:3\nmsgctxt \"OKAY\"\n"), std::string::npos) << po;
    EXPECT_NE(po.find("#: main.fxt:4\n#, fuzzy\nmsgctxt \"LEFT\"\n"), std::string::npos) << po; // left as its source
    EXPECT_NE(po.find("# line one\n# \xD1\x81\xD1\x82\xD1\x80\xD0\xBE\xD0\xBA\xD0\xB0 \xE2\x9C\x93\n#: main.fxt:5\n"),
              std::string::npos) << po;

    const PoResult imported = importPo(po, false, std::string_view(original));
    ASSERT_EQ(imported.errors, std::vector<FileMessage>());
    EXPECT_EQ(imported.bytes, editorSave(translation + "EMPTY Nothing yet\r\n"));
    DocumentTable table;
    ReadFxtBytes(imported.bytes, table);
    EXPECT_EQ(imported.stateBytes, StateFileBytes(states, table));

    // A translation that is not fuzzy is one of its msgid; a template gives
    // no state at all (and the state file beside the output goes).
    EXPECT_EQ(importPo(exportPo(original, std::string_view("EDIT Naidi\r\n"))).stateBytes,
              "# Quillet (Rus) row states, format 1\n\n[EDIT]\nsource Find the truck\n");
    EXPECT_EQ(importPo(exportPo(original, std::nullopt)).stateBytes, "");
}

TEST_F(PoCatalog, ImportListsEveryCharacterItCannotWriteAndWritesNothing)
{
    // "€" and the tab are neither in the shipped map nor among the fallbacks.
    const std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                           "msgctxt \"A\"\nmsgid \"one\"\nmsgstr \"ok\"\n\n"
                           "msgctxt \"B\"\nmsgid \"two\"\nmsgstr \"\"\n\"a€b€\\tñ\"\n\n"
                           "msgctxt \"C=D\"\nmsgid \"three\"\nmsgstr \"x\"\n\n"
                           "msgctxt \"a\"\nmsgid \"four\"\nmsgstr \"y\"\n\n"
                           "msgid \"no name\"\nmsgstr \"z\"\n\n"
                           "msgctxt \"E\"\nmsgid \"€\"\nmsgstr \"\"\n";
    PoResult r = importPo(po);
    const std::string unwritable = " is not in the font map and has no fallback: it would be "
                                   "written as a space (in \"B\")";
    // The msgstr of "B" starts on line 10; columns count its text.
    EXPECT_EQ(r.errors, (std::vector<FileMessage>{
                            {"texts.po", {21, 0, "the message has no msgctxt, which names its entry"}},
                            {"texts.po", {13, 0, "Key may not contain equals sign (\"=\")"}},
                            {"texts.po", {17, 0, "A key with the name of \"a\" already exists (line 4)"}},
                            {"texts.po", {10, 6, "\"ñ\" (U+00F1) cannot be written in Windows-1251 (in \"B\")"}},
                            {"texts.po", {10, 2, "\"€\" (U+20AC)" + unwritable}},
                            {"texts.po", {10, 4, "\"€\" (U+20AC)" + unwritable}},
                            {"texts.po", {10, 5, "U+0009" + unwritable}},
                            {"texts.po", {25, 1, "\"€\" (U+20AC) is not in the font map and has no "
                                                 "fallback: it would be written as a space (in \"E\")"}},
                        }));
    EXPECT_TRUE(r.bytes.empty());
}

// A msgctxt that the FXT line would not carry back as the entry's name is
// refused rather than written as another name, a comment or two lines.
TEST_F(PoCatalog, ImportRefusesNamesAnFxtLineCannotCarry)
{
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::string reason = " cannot be the name of an FXT entry (it is empty, begins in white space, "
                               "begins a comment, or holds a space or a line break)";
    for (const char *name : {"", " A", "\\tA", "#A", ";A", "//A", "A B", "A\\nB", "A\\rB"}) {
        PoResult r = importPo(header + "msgctxt \"" + name + "\"\nmsgid \"one\"\nmsgstr \"x\"\n\n"
                              "msgctxt \"OK\"\nmsgid \"two\"\nmsgstr \"y\"\n");
        std::string shown = name; // the message names it as the catalogue's text gives it
        for (auto [escape, ch] : {std::pair{"\\t", "\t"}, {"\\n", "\n"}, {"\\r", "\r"}})
            if (size_t at = shown.find(escape); at != std::string::npos)
                shown.replace(at, 2, ch);
        EXPECT_EQ(r.errors, (std::vector<FileMessage>{{"texts.po", {4, 0, "msgctxt \"" + shown + "\"" + reason}}}))
            << name;
        EXPECT_TRUE(r.bytes.empty()) << name;
    }
    // A control character after the first byte stays on the line.
    PoResult kept = importPo(header + "msgctxt \"A\\tB\"\nmsgid \"one\"\nmsgstr \"x\"\n");
    EXPECT_EQ(kept.errors, std::vector<FileMessage>());
    EXPECT_NE(kept.bytes.find("\r\nA\tB x\r\n"), std::string::npos);
}

// A NUL, raw or escaped, ends a string where the catalogue's reader cuts
// it: such a message is refused with the line of its keyword and the column
// of the NUL, not written short. The same escapes of other characters, and
// an escaped backslash before a "0", are ordinary text.
TEST_F(PoCatalog, ImportRefusesAStringThatHoldsANul)
{
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::string po = header
                           + "msgctxt \"A\"\nmsgid \"one\"\nmsgstr \"ab\\0cd\"\n\n"
                           + "msgctxt \"B\"\nmsgid \"two\"\nmsgstr \"\"\n\"жё\\x00r\"\n\n"
                           + "msgctxt \"C\"\nmsgid \"three\"\nmsgstr \"q\\000\"\n\n"
                           + "msgctxt \"D\"\nmsgid \"four\"\nmsgstr \"raw" + std::string(1, '\0') + "nul\"\n\n"
                           + "msgctxt \"E\"\nmsgid \"fi\\0ve\"\nmsgstr \"\"\n\n"
                           + "msgctxt \"F\\0G\"\nmsgid \"six\"\nmsgstr \"x\"\n\n"
                           + "msgctxt \"OK\"\nmsgid \"seven\"\nmsgstr \"\\\\0 \\x41\\101.\"\n";
    const PoResult r = importPo(po);
    EXPECT_EQ(r.errors, (std::vector<FileMessage>{
                            {"texts.po", {6, 3, "msgstr holds a NUL character, which ends the text (in \"A\")"}},
                            {"texts.po", {10, 3, "msgstr holds a NUL character, which ends the text (in \"B\")"}},
                            {"texts.po", {15, 2, "msgstr holds a NUL character, which ends the text (in \"C\")"}},
                            {"texts.po", {19, 4, "msgstr holds a NUL character, which ends the text (in \"D\")"}},
                            {"texts.po", {22, 3, "msgid holds a NUL character, which ends the text (in \"E\")"}},
                            {"texts.po", {25, 2, "msgctxt holds a NUL character, which ends the name (in \"F\")"}},
                        }));
    EXPECT_TRUE(r.bytes.empty());

    const PoResult ok = importPo(header + "msgctxt \"OK\"\nmsgid \"seven\"\nmsgstr \"\\\\0 \\x41\\101.\"\n");
    EXPECT_EQ(ok.errors, std::vector<FileMessage>());
    EXPECT_NE(ok.bytes.find("\r\nOK \\0 AA.\r\n"), std::string::npos) << ok.bytes;
}

// A text ending in white space would lose it: the FXT reader strips the end
// of every line, so the file imported and the file the editor saves after
// reading it would differ. It is refused at the column where the white space
// begins.
TEST_F(PoCatalog, ImportRefusesATextThatEndsInWhiteSpace)
{
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const PoResult r = importPo(header + "msgctxt \"A\"\nmsgid \"one\"\nmsgstr \"ab  \"\n\n"
                                + "msgctxt \"B\"\nmsgid \"two \"\nmsgstr \"\"\n\n"
                                + "msgctxt \"C\"\nmsgid \"three\"\nmsgstr \" \"\n\n"
                                + "msgctxt \"D\"\nmsgid \"four\"\nmsgstr \"  lead is kept\"\n");
    const std::string reason = " ends in white space, which an FXT line does not keep (the reader strips it)";
    EXPECT_EQ(r.errors, (std::vector<FileMessage>{
                            {"texts.po", {6, 3, "msgstr" + reason + " (in \"A\")"}},
                            {"texts.po", {9, 4, "msgid" + reason + " (in \"B\")"}},
                            {"texts.po", {14, 1, "msgstr" + reason + " (in \"C\")"}},
                        }));
    EXPECT_TRUE(r.bytes.empty());

    // What is written reads back as itself: import equals the editor's
    // Save of the file it gives.
    const PoResult ok = importPo(header + "msgctxt \"D\"\nmsgid \"four\"\nmsgstr \"  lead is kept\"\n");
    ASSERT_EQ(ok.errors, std::vector<FileMessage>());
    quillet::document::DocumentTable reread;
    quillet::document::ReadFxtBytes(ok.bytes, reread);
    EXPECT_EQ(quillet::document::FxtFileBytes(reread), ok.bytes);
}

TEST_F(PoCatalog, ImportRefusesCataloguesItCannotRead)
{
    PoResult broken = importPo("msgctxt \"A\"\nmsgid \"one\"\nmsgstr \"unclosed\n");
    // The library reports the string left open where its line has ended.
    EXPECT_EQ(broken.errors, (std::vector<FileMessage>{
                                 {"texts.po", {4, 0, "end-of-line within string"}}}));
    EXPECT_TRUE(broken.bytes.empty());

    PoResult koi8 = importPo("msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=KOI8-R\\n\"\n\n"
                             "msgctxt \"A\"\nmsgid \"one\"\nmsgstr \"x\"\n");
    EXPECT_EQ(koi8.errors, (std::vector<FileMessage>{
                               {"texts.po", {0, 0, "the catalogue is not in UTF-8; save it as UTF-8"}}}));

    PoResult plural = importPo("msgctxt \"A\"\nmsgid \"one\"\nmsgid_plural \"ones\"\n"
                               "msgstr[0] \"x\"\nmsgstr[1] \"y\"\n");
    EXPECT_EQ(plural.errors, (std::vector<FileMessage>{
                                 {"texts.po", {2, 0, "the message has plural forms, which an FXT "
                                                     "file cannot hold"}}}));
}
