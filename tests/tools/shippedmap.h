#pragma once

// What the fxtconv suites share: the shipped font map, loaded for each test
// and dropped after it, and the editor's Save that the tool's output is
// compared with.

#include "document/documenttable.h"
#include "document/fxtfile.h"
#include "encoding/gxt2rus.h"
#include "files/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#ifndef SHIPPED_FONT_MAP
#error "SHIPPED_FONT_MAP must name the shipped FONTS.dtf"
#endif

class ShippedMapTest : public testing::Test
{
protected:
    void SetUp() override { GXT2Rus::LoadFontMapFromBytes(quillet::files::ReadFileOrThrow(SHIPPED_FONT_MAP)); }
    void TearDown() override { GXT2Rus::LoadFontMapFromBytes(""); }

    // What the editor's Save writes after opening the bytes with the
    // loaded map.
    static std::string editorSave(std::string_view fxt)
    {
        quillet::document::DocumentTable table;
        quillet::document::ReadFxtBytes(fxt, table);
        return quillet::document::FxtFileBytes(table);
    }
};
