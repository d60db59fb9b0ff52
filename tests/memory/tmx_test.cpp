// TMX files: the languages a file holds, its units for a chosen pair
// (inline codes kept, sub-flows left out, case of the language codes
// ignored), broken files refused with file and line, suggestions from a
// TMX file, the memory built from entries with one that cannot be read, and
// fxtconv's export read back and accepted by the structural check.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/cp1251.h"
#include "encoding/gxt2rus.h"
#include "memory/memorybuild.h"
#include "memory/suggestions.h"
#include "memory/tmxreader.h"
#include "memory/tmxwriter.h"
#include "files/platformerror.h"
#include "tests/memory/tmxstructure.h"
#include "tests/support/tempfolder.h"
#include "tools/fxtconv/tmxexport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillet::memory;

namespace {

// Units hold their texts in Windows-1251, so expected values written here in UTF-8 are converted
// first. A text that does not convert is reported, and the test goes on.
std::string cp(const char *utf8)
{
    std::string out;
    EXPECT_TRUE(quillet::encoding::Utf8ToCp1251(utf8, out, nullptr)) << utf8;
    return out;
}

// Read as English and Russian, the first two of the five tu elements give units. The third has no
// Russian variant and the fifth an empty one, so both are left out without being counted; the
// fourth counts as unwritable.
const char *kTmx = R"(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4">
  <header creationtool="t" creationtoolversion="1" segtype="sentence" o-tmf="x" adminlang="en"
          srclang="EN-US" datatype="plaintext"/>
  <body>
    <tu tuid="1">
      <tuv xml:lang="en-US"><seg>Get in the car.</seg></tuv>
      <tuv xml:lang="ru-RU"><seg>Садись в машину.</seg></tuv>
      <tuv xml:lang="de-DE"><seg>Steig ins Auto.</seg></tuv>
    </tu>
    <tu>
      <tuv xml:lang="en-us"><seg>Press <ph>~k~~PED_JUMPING~</ph> to jump<sub>ignored</sub>.</seg></tuv>
      <tuv lang="ru-ru"><seg>Нажми <ph>~k~~PED_JUMPING~</ph>, чтобы прыгнуть.</seg></tuv>
    </tu>
    <tu>
      <tuv xml:lang="en-US"><seg>Only English</seg></tuv>
    </tu>
    <tu>
      <tuv xml:lang="en-US"><seg>Smile</seg></tuv>
      <tuv xml:lang="ru-RU"><seg>Улыбнись 😀</seg></tuv>
    </tu>
    <tu>
      <tuv xml:lang="en-US"><seg>Empty</seg></tuv>
      <tuv xml:lang="ru-RU"><seg></seg></tuv>
    </tu>
  </body>
</tmx>
)";

TEST(Tmx, LanguagesAndTheUnitsOfAPair)
{
    TempFolder folder;
    const std::string path = folder.write("memory.tmx", kTmx);
    // Codes that differ only in case count as one language, and the first spelling met is kept:
    // EN-US comes from the header's srclang, ahead of the en-US and en-us of the variants.
    EXPECT_EQ(TmxLanguages(path), (std::vector<std::string> {"EN-US", "ru-RU", "de-DE"}));

    const TmxReading reading = ReadTmx(path, "en-us", "RU-RU", 3);
    ASSERT_EQ(reading.units.size(), 2u);
    EXPECT_EQ(reading.units.source(0), "Get in the car.");
    EXPECT_EQ(reading.units.translation(0), cp("Садись в машину."));
    // The text of a ph element stays in the unit, while a sub element goes together with its
    // content, so the full stop follows "jump" directly.
    EXPECT_EQ(reading.units.source(1), "Press ~k~~PED_JUMPING~ to jump.");
    EXPECT_EQ(reading.units.translation(1), cp("Нажми ~k~~PED_JUMPING~, чтобы прыгнуть."));
    EXPECT_EQ(reading.units.origin(1), 3);
    EXPECT_EQ(reading.unwritable, 1u); // the smile has no place in Windows-1251

    // Suggestions from it.
    MemoryIndex index;
    ASSERT_TRUE(index.build(reading.units));
    const std::vector<Suggestion> found =
        Suggest(index, reading.units, "Get in the red car.",
                [&](size_t i) { return std::optional<std::string>(reading.units.translation(i)); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].percent, 83);
    EXPECT_EQ(found[0].translation, cp("Садись в машину."));
    EXPECT_EQ(ReadTmx(path, "en-US", "de-DE", 0).units.translation(0), "Steig ins Auto.");
}

TEST(Tmx, BrokenFilesAreRefusedWithFileAndLine)
{
    TempFolder folder;
    struct Case
    {
        const char *what;
        const char *bytes;
        std::string message; // after "PATH:"
    };
    const std::vector<Case> cases = {
        {"tags that do not match", "<tmx version=\"1.4\">\n<body>\n<tu><tuv xml:lang=\"en\"><seg>x</tuv>\n</body></tmx>",
         "3: Opening and ending tag mismatch."},
        {"not XML at all", "Get in the car", "1: Start tag expected."},
        {"another document", "<?xml version=\"1.0\"?>\n<html><body/></html>",
         "2: not a TMX file: the document element is <html>, not <tmx>"},
        {"a variant without a language", "<tmx>\n<body>\n<tu>\n<tuv><seg>x</seg></tuv></tu></body></tmx>",
         "4: a <tuv> without xml:lang"},
        {"no body", "<tmx version=\"1.4\">\n<header/>\n</tmx>", "3: not a TMX file: it has no <body>"},
        {"cut short", "<tmx version=\"1.4\">\n<body>\n<tu>", "3: Premature end of document."},
    };
    for (const Case &c : cases) {
        const std::string path = folder.write("broken.tmx", c.bytes);
        // EXPECT_THROW would not check the message, so the exception is caught by hand.
        // ADD_FAILURE covers a call that returns, and an exception of another type leaves the test
        // and fails it.
        try {
            TmxLanguages(path);
            ADD_FAILURE() << c.what << ": not refused";
        } catch (const TmxRefused &refused) {
            EXPECT_EQ(std::string(refused.what()), path + ":" + c.message) << c.what;
        }
        EXPECT_THROW(ReadTmx(path, "en", "ru", 0), TmxRefused) << c.what;
    }
    // A file that cannot be opened gives the platform's error and not a refusal, so a caller has
    // two exception types to handle.
    EXPECT_THROW(TmxLanguages(folder.file("missing.tmx")), quillet::files::PlatformError);
}

TEST(Tmx, MemoryBuiltFromEntriesLeavesOutOneThatCannotBeRead)
{
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    TempFolder folder;
    quillet::document::DocumentTable en, ru;
    en.appendRow("A", "Drive to the house.");
    ru.appendRow("A", "Edi k domu.");
    quillet::document::SaveFxtFile(folder.file("en.fxt"), en);
    quillet::document::SaveFxtFile(folder.file("ru.fxt"), ru);
    // The unreadable entry stands between two good ones, so the checks below show that the build
    // goes on after it and keeps its results in the order of the entries.
    const std::vector<MemoryEntry> entries = {
        {MemoryEntry::Kind::Tmx, folder.write("good.tmx", kTmx), {}, "en-US", "ru-RU"},
        {MemoryEntry::Kind::Tmx, folder.write("bad.tmx", "<tmx><body>"), {}, "en", "ru"},
        {MemoryEntry::Kind::FxtPair, folder.file("en.fxt"), folder.file("ru.fxt"), {}, {}},
    };
    MemoryUnits document;
    document.add("Get in the car now", {}, kDocumentOrigin, 0);
    TranslationMemory memory;
    std::vector<int> progress;
    std::atomic<bool> cancel = false;
    ASSERT_TRUE(BuildMemory(memory, document, entries, [&](int p) { progress.push_back(p); }, cancel));
    // One unit of the document, two of good.tmx, none of bad.tmx and one of the FXT pair.
    // unitsPerEntry leaves the document's unit out.
    EXPECT_EQ(memory.units.size(), 1u + 2u + 1u);
    EXPECT_EQ(memory.unitsPerEntry, (std::vector<size_t> {2, 0, 1}));
    EXPECT_TRUE(memory.problems[0].empty());
    EXPECT_EQ(memory.problems[1], folder.file("bad.tmx") + ":1: Premature end of document.");
    // The pair's unit comes last, at 3. Its origin is the index of its entry, counted from 0 with
    // the failed entry included.
    EXPECT_EQ(memory.units.origin(3), 2);
    EXPECT_EQ(memory.index.size(), memory.units.size());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    // Progress may repeat a percentage but must not fall, and the last call reports 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // The flag is already set when this build starts, and the build answers with false, not with
    // an exception.
    cancel = true;
    EXPECT_FALSE(BuildMemory(memory, document, entries, {}, cancel));
}

TEST(Tmx, ExportIsReadBackAndKeepsTheStructure)
{
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    quillet::document::DocumentTable en, ru;
    en.appendRow("MIS1", "Get in the car & go <now>.");
    en.appendRow("MIS2", "Press ~k~~PED_JUMPING~");
    en.appendRow("MIS3", "Not yet");
    en.appendRow("MIS4", "Left out");
    ru.appendRow("MIS1", cp("Садись в машину и <езжай>."));
    // Written in lower case, the name still pairs with MIS2. MIS3 has the same text on both sides
    // and MIS4 has no row here, which leaves the 2 units expected below.
    ru.appendRow("mis2", cp("Жми ~k~~PED_JUMPING~"));
    ru.appendRow("MIS3", "Not yet");
    const quillet::fxtconv::TmxExportResult result = quillet::fxtconv::ExportTmx(
        quillet::document::FxtFileBytes(en), "en.fxt", quillet::document::FxtFileBytes(ru), "ru.fxt");
    ASSERT_TRUE(result.errors.empty());
    EXPECT_EQ(result.units, 2u);
    EXPECT_EQ(TmxStructureProblems(result.bytes), std::vector<std::string> {});
    EXPECT_NE(result.bytes.find("<tu tuid=\"MIS1\">"), std::string::npos);

    TempFolder folder;
    const std::string path = folder.write("out.tmx", result.bytes);
    EXPECT_EQ(TmxLanguages(path), (std::vector<std::string> {kSourceLanguage, kTargetLanguage}));
    const TmxReading back = ReadTmx(path, kSourceLanguage, kTargetLanguage, 0);
    ASSERT_EQ(back.units.size(), 2u);
    // The saved texts are display text: the shipped map writes these
    // Cyrillic letters with their Latin look-alikes, so they read back so.
    quillet::document::DocumentTable readBack;
    // Comparing with the cp() texts above would fail on the replaced letters, so ru is written and
    // read once more to get the expected ones. Its rows 0 and 1 are MIS1 and mis2, in the order of
    // the units.
    quillet::document::ReadFxtBytes(quillet::document::FxtFileBytes(ru), readBack);
    EXPECT_EQ(back.units.source(0), "Get in the car & go <now>.");
    EXPECT_EQ(back.units.translation(0), readBack.row(0).text);
    EXPECT_EQ(back.units.translation(1), readBack.row(1).text);

    // The check itself finds faults.
    EXPECT_FALSE(TmxStructureProblems("<tmx version=\"1.4\"><body><tu><tuv><seg>x</seg></tuv></tu></body></tmx>")
                     .empty());
}

} // namespace
