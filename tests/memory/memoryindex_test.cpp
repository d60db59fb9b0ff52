// The memory's index against a plain rating of every unit, suggestions from
// the document's rows and from an FXT pair (best first, each translation
// once, untranslated rows left out), the translation a 100 % match gives,
// and the TMX writer's escaping.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "memory/fuzzymatch.h"
#include "memory/memoryindex.h"
#include "memory/memoryunits.h"
#include "memory/suggestions.h"
#include "memory/tmxwriter.h"
#include "files/platformerror.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace quillet::memory;

namespace {

// The lambda holds a reference, so the units must outlive it. It gives a value for each unit and
// never nullopt, so no unit is left out for want of a translation.
TranslationOf ownTranslation(const MemoryUnits &units)
{
    return [&units](size_t i) { return std::optional<std::string>(units.translation(i)); };
}

TEST(MemoryIndex, FindsWhatRatingEveryUnitFinds)
{
    // Texts of 3 to 10 words from a small vocabulary, so that many are alike.
    const std::vector<std::string> words = {"go", "to", "the", "car", "red", "house", "now", "~n~", "!", "get",
                                            "in",  "out", "fast", "slow", "~r~", "money", "5", "10"};
    // The fixed seed gives each run the same texts and queries. Numbers are cut down with %,
    // because the results of the standard distributions differ between library implementations
    // while those of mt19937 do not.
    std::mt19937 random(7);
    MemoryUnits units;
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string t;
        const int n = 3 + static_cast<int>(random() % 8);
        for (int w = 0; w < n; ++w)
            t += (w ? " " : "") + words[random() % words.size()];
        texts.push_back(t);
        units.add(t, "x" + std::to_string(i), 0);
    }
    MemoryIndex index;
    int progressCalls = 0;
    // The callback's result tells the build whether to go on. Counting in the same expression
    // keeps it true, since the count is at least 1 after the increment.
    ASSERT_TRUE(index.build(units, [&](size_t, size_t) { return ++progressCalls > 0; }));
    EXPECT_GT(progressCalls, 0);
    EXPECT_EQ(index.size(), units.size());
    for (int q = 0; q < 40; ++q) {
        // The query is one of the indexed texts, so its own unit rates 100 and a lookup with a
        // floor of 50 cannot come back empty.
        const std::string &query = texts[random() % texts.size()];
        int best = 0;
        for (size_t i = 0; i < units.size(); ++i)
            best = std::max(best, MatchPercent(units.source(i), query));
        const std::vector<MemoryIndex::Match> found = index.lookup(units, query, 50, 5);
        ASSERT_FALSE(found.empty()) << query;
        EXPECT_EQ(found.front().percent, best) << query;
        // Each match must carry the very percentage MatchPercent gives, not an estimate. The list
        // must not rise, but equal percentages may follow one another.
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].percent, MatchPercent(units.source(found[k].unit), query));
            EXPECT_GE(found[k].percent, 50);
            if (k > 0) {
                EXPECT_LE(found[k].percent, found[k - 1].percent);
            }
        }
        for (uint32_t i : index.exact(units, query))
            EXPECT_EQ(units.source(i), query);
    }
    // A build stopped by its progress leaves an empty index.
    MemoryIndex stopped;
    // A callback that returns false stops the build, and build then returns false. The lookup
    // through the stopped index must find nothing, though texts[0] is among the units.
    EXPECT_FALSE(stopped.build(units, [](size_t, size_t) { return false; }));
    EXPECT_EQ(stopped.size(), 0u);
    EXPECT_TRUE(stopped.lookup(units, texts[0], 50, 3).empty());
}

TEST(Suggestions, FromTheDocumentBestFirstEachTranslationOnce)
{
    // The document's units: source texts whose translation is the row's own.
    MemoryUnits units;
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Get in the car", "Sadis v mashinu"},     {"Get in the red car", "Sadis v krasnuyu mashinu"},
        {"Get in the car", "Sadis v mashinu"},     {"Get in the car now", ""}, // untranslated
        {"Get out of the car", "Vyidi iz mashiny"}, {"Buy a house", "Kupi dom"},
    };
    // The units are stored without a translation. The tag carries the row number, so the callback
    // below can fetch the translation from the row when suggestions are asked for.
    for (size_t r = 0; r < rows.size(); ++r)
        units.add(rows[r].first, {}, kDocumentOrigin, static_cast<int32_t>(r));
    MemoryIndex index;
    ASSERT_TRUE(index.build(units));
    const int currentRow = 0;
    // Nullopt leaves a unit out. This drops row 0, so that a row is not offered its own
    // translation, and row 3, whose translation is empty though its source rates 80.
    const TranslationOf fromRows = [&](size_t i) -> std::optional<std::string> {
        const int r = units.tag(i);
        if (r == currentRow || rows[static_cast<size_t>(r)].second.empty())
            return std::nullopt;
        return rows[static_cast<size_t>(r)].second;
    };
    const std::vector<Suggestion> s = Suggest(index, units, "Get in the car", fromRows);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].percent, 100);
    EXPECT_EQ(s[0].translation, "Sadis v mashinu"); // row 2; row 0 is the one asked about
    EXPECT_TRUE(s[0].differences.empty());
    EXPECT_EQ(s[1].percent, 80);
    EXPECT_EQ(s[1].translation, "Sadis v krasnuyu mashinu");
    EXPECT_EQ(s[1].differences, (std::vector<TextSpan> {{11, 3}}));
    EXPECT_EQ(s[2].percent, 60); // "Get out of the car": 2 of 5 replaced or inserted
    EXPECT_EQ(s[2].origin, kDocumentOrigin);

    EXPECT_EQ(ExactTranslation(index, units, "Get in the car", fromRows), "Sadis v mashinu");
    // Only an equal source counts here: row 2 rates 80 against this text and has a translation,
    // yet the result is nullopt.
    EXPECT_EQ(ExactTranslation(index, units, "Get in the car now", fromRows), std::nullopt); // untranslated only
    EXPECT_TRUE(Suggest(index, units, "Completely other words here", fromRows).empty());
}

TEST(Suggestions, FromAnFxtPair)
{
    ASSERT_TRUE(GXT2Rus::LoadFontMap(QUILLET_DATA_DIR));
    TempFolder folder;
    quillet::document::DocumentTable source, translation;
    source.appendRow("MIS1", "Get in the car.");
    source.appendRow("MIS2", "Drive to the house.");
    source.appendRow("MIS3", "Untouched");
    source.appendRow("MIS4", "Only in the source");
    translation.appendRow("mis1", "Sadis v mashinu."); // names compare without regard to case
    translation.appendRow("MIS2", "Edi k domu.");
    translation.appendRow("MIS3", "Untouched"); // still the source's: not a translation
    translation.appendRow("MIS5", "Lishnee");
    const std::string s = folder.file("en.fxt"), t = folder.file("ru.fxt");
    quillet::document::SaveFxtFile(s, source);
    quillet::document::SaveFxtFile(t, translation);

    const MemoryUnits units = LoadFxtPair(s, t, 4);
    // MIS1 and MIS2 make units. MIS3 has the same text on both sides, MIS4 is missing from the
    // translation and MIS5 from the source.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units.source(0), "Get in the car.");
    EXPECT_EQ(units.translation(0), "Sadis v mashinu.");
    EXPECT_EQ(units.origin(1), 4);
    MemoryIndex index;
    ASSERT_TRUE(index.build(units));
    const std::vector<Suggestion> found = Suggest(index, units, "Get in the red car.", ownTranslation(units));
    // MIS2 shares only "the" and the full stop with the query, so 4 of 6 units differ; that gives
    // 33, and it is not suggested.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].percent, 83); // 1 of 6 units inserted
    EXPECT_EQ(found[0].translation, "Sadis v mashinu.");
    EXPECT_EQ(found[0].origin, 4);

    EXPECT_THROW(LoadFxtPair(s, folder.file("missing.fxt"), 0), quillet::files::PlatformError);
}

TEST(TmxWriter, EscapesAndLeavesOutWhatXmlCannotCarry)
{
    size_t skipped = 0;
    // XML 1.0 cannot carry the character 7, not even as a reference, so the second unit is dropped
    // whole and counted.
    const std::string tmx = WriteTmx({{"A&B", "x < y & \"z\"", "x\r\ny"}, {"BAD", "bell\x07", "zvonok"}}, "en",
                                     "ru", &skipped);
    EXPECT_EQ(skipped, 1u);
    EXPECT_NE(tmx.find("<tu tuid=\"A&amp;B\">"), std::string::npos);
    EXPECT_NE(tmx.find("<seg>x &lt; y &amp; &quot;z&quot;</seg>"), std::string::npos);
    // An XML parser turns a literal CR LF into a single LF, so the CR has to be a character
    // reference to survive reading.
    EXPECT_NE(tmx.find("<seg>x&#13;\ny</seg>"), std::string::npos);
    EXPECT_EQ(tmx.find("BAD"), std::string::npos);
}

} // namespace
