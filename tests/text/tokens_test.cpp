/*
 * Checks that IsTokenCode accepts complete codes from the table and refuses near misses: wrong
 * case, a shortened key name, a bare "~k~" or nothing.
 */
#include "text/tokens.h"

#include <gtest/gtest.h>

using namespace quillet::text;

TEST(DocumentTokens, RecogniseOnlyWholeCodes)
{
    EXPECT_TRUE(IsTokenCode("~<~"));
    EXPECT_TRUE(IsTokenCode("~k~~PED_1RST_PERSON_LOOK_DOWN~"));
    EXPECT_TRUE(IsTokenCode("~k~~CAMERA_CHANGE_VIEW_ALL_SITUATIONS~"));
    EXPECT_FALSE(IsTokenCode("~q~"));
    EXPECT_FALSE(IsTokenCode("~N~"));
    EXPECT_FALSE(IsTokenCode("~k~~PED_JUMP~"));
    EXPECT_FALSE(IsTokenCode("~k~"));
    EXPECT_FALSE(IsTokenCode("~~"));
    EXPECT_FALSE(IsTokenCode(""));
}
