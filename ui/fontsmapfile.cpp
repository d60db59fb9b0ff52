/*
 * Builds the one-line font map in memory, then hands path and bytes to a single write.
 */
#include "fontsmapfile.h"

#include "gxt2rus.h"
#include "textfile.h"

namespace quillet {

std::string FolderWithSeparator(const std::string &folder)
{
    // An empty folder must stay empty: adding "/" would point at the root.
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder;
    return folder + '/';
}

std::string FontMapFileBytes(std::string_view slots)
{
    return "SYMB=" + GXT2Rus::PadToLength(slots, GXT2Rus::kSlotCount) + "\r\n";
}

void SaveFontMapFile(const std::string &folder, std::string_view slots)
{
    WriteFileSafely(FolderWithSeparator(folder) + "FONTS.dtf", FontMapFileBytes(slots));
}

} // namespace quillet
