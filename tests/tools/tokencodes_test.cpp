/*
 * Pins the fixed table of token codes, with its layout, order and duplicates, and checks that the
 * lookup accepts exact entries and refuses near misses.
 */
#include "tokencodes.h"

#include <gtest/gtest.h>

#include <set>

using namespace fxtconv;

TEST(TokenCodes, HoldThePickersSeventySevenCodes)
{
    // The table has 77 entries, and three pairs of equal codes leave 77 - 3 = 74 distinct ones;
    // the pairs are pinned by index below.
    std::set<std::string_view> distinct(TokenCodes.begin(), TokenCodes.end());
    // Three key codes occur twice.
    EXPECT_EQ(distinct.size(), 74u);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(TokenCodes[i].size(), 3u) << i;
    for (int i = 22; i < kTokenCount; ++i) {
        EXPECT_EQ(TokenCodes[i].substr(0, 4), "~k~~") << i;
        EXPECT_EQ(TokenCodes[i].back(), '~') << i;
        EXPECT_GT(TokenCodes[i].size(), 5u) << i;
    }
    EXPECT_EQ(TokenCodes[8], "~n~");
    EXPECT_EQ(TokenCodes[22], "~k~~PED_FIREWEAPON~");
    EXPECT_EQ(TokenCodes[31], "~k~~GO_LEFT~");
    EXPECT_EQ(TokenCodes[28], TokenCodes[53]);
    EXPECT_EQ(TokenCodes[35], TokenCodes[52]);
    EXPECT_EQ(TokenCodes[36], TokenCodes[58]);
    EXPECT_EQ(TokenCodes[76], "~k~~PED_CENTER_CAMERA_BEHIND_PLAYER~");
}

TEST(TokenCodes, RecogniseOnlyWholeCodes)
{
    EXPECT_TRUE(IsTokenCode("~<~"));
    EXPECT_TRUE(IsTokenCode("~k~~PED_1RST_PERSON_LOOK_DOWN~"));
    EXPECT_FALSE(IsTokenCode("~q~"));
    // Case counts: "~n~" is in the table, its capital form is not.
    EXPECT_FALSE(IsTokenCode("~N~"));
    EXPECT_FALSE(IsTokenCode("~k~~PED_JUMP~"));
    EXPECT_FALSE(IsTokenCode("~k~"));
    EXPECT_FALSE(IsTokenCode("~~"));
}
