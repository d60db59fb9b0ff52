#pragma once

// Writing the font map file from the font table dialog. Slots are
// Windows-1251 bytes; folders are in the file system's encoding.

#include <string>
#include <string_view>

namespace quillet {

// Returns folder with "/" appended unless it is empty or already ends with
// "\" or "/".
std::string FolderWithSeparator(const std::string &folder);

// Returns the bytes of a "FONTS.dtf" holding slots: the single line
// "SYMB=" + the 144 slots + CR LF. Slots are cut or padded with spaces to
// 144, so no slot moves when the file is read again.
std::string FontMapFileBytes(std::string_view slots);

// Writes FontMapFileBytes(slots) to folder + "FONTS.dtf" the safe way.
// Throws PlatformError when the file cannot be written; the previous file
// is then unchanged.
void SaveFontMapFile(const std::string &folder, std::string_view slots);

} // namespace quillet
