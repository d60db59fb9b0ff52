#pragma once

// Game text encoding: the font map read from "FONTS.dtf" and the two
// conversions between game codes (on disk) and display text (Windows-1251).
// All strings are Windows-1251 bytes. The state is process-wide and is used
// from the user-interface thread only.

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::files {
struct IoLimits;
}

namespace GXT2Rus {

constexpr int kSlotCount = 144;

// Characters with a fixed fallback, and the fallback of each, position for
// position (82 bytes each).
extern const std::string_view CyrillicLetters;
extern const std::string_view FallbackGlyphs;

// Slot k (1-based) of the current font map: the Windows-1251 character the
// glyph of game code 0x1F + k shows, or a space for no substitution.
// Returns the 144 slots as a string; all spaces before the first load.
const std::string &FontMap();

// The game code of each glyph slot (144 bytes, slot 95 holds "(").
const std::string &GlyphTemplate();

// Receives the two messages that LoadFontMap shows. Messages are UTF-8.
class Reporter
{
public:
    virtual ~Reporter() = default;
    // An error box: title "Error", error icon, one OK button.
    virtual void showError(const std::string &message) = 0;
    // A plain box: the application's title, no icon, one OK button.
    virtual void showMessage(const std::string &message) = 0;
};

// Sets where LoadFontMap reports; nullptr drops the messages. Returns the
// previous reporter.
Reporter *SetReporter(Reporter *reporter);

// Returns text cut or padded with spaces to length; empty for length <= 0.
std::string PadToLength(std::string_view text, int length);

// Reads folder + "FONTS.dtf" into the font map (an empty folder means the
// current directory). Returns true when the file was read to its end, with
// or without a map line; false, after reporting, when it cannot be opened or
// a line cannot be read. The map is reset to spaces first in every case.
// The read spends limits when given.
bool LoadFontMap(const std::string &folder, quillet::files::IoLimits *limits = nullptr);

// Sets the map from a file's bytes without touching the disk, with the same
// line rules as LoadFontMap.
void LoadFontMapFromBytes(std::string_view fileBytes);

// Returns the bytes of a "FONTS.dtf" holding slots: the single line
// "SYMB=" + the 144 slots + CR LF. Slots are cut or padded with spaces to
// 144, so no slot moves when the file is read again.
std::string FontMapFileBytes(std::string_view slots);

// Writes FontMapFileBytes(slots) to folder + "FONTS.dtf" (folder checked as
// LoadFontMap does), replacing the file only once every byte is on disk.
// Throws PlatformError when it cannot be written; the previous file is then
// unchanged. The write spends limits when given.
void SaveFontMapFile(const std::string &folder, std::string_view slots, quillet::files::IoLimits *limits = nullptr);

// Returns game codes converted to display text; same length.
std::string GameToDisplay(std::string_view text);

// Returns display text converted to game codes; same length.
std::string DisplayToGame(std::string_view text);

// In-place forms of the two conversions, for bulk work.
void GameToDisplayInPlace(std::string &text);
void DisplayToGameInPlace(std::string &text);
void GameToDisplayInPlace(char *data, size_t size);
void DisplayToGameInPlace(char *data, size_t size);

// Returns whether the current map writes ch as something other than a
// space: false for a character DisplayToGame loses (a space is writable).
bool IsWritable(char ch);

// Returns the number of bytes of text that the current map cannot write.
size_t CountUnwritable(std::string_view text);

// Returns whether the current map writes every character that it shows for
// a byte read (GameToDisplay never gives what DisplayToGame loses).
bool ReadTextIsWritable();

// Returns how many of the 144 game codes 0x20 to 0xAF the current map does
// not write back as the code it read: a text holding them changes when it
// is read and saved. 0 for a map that lists a character for every glyph.
int CodesLostOnSave();

// Returns what a map read from path that loses codes (CodesLostOnSave)
// does to texts, for a notice: "The font map "path" cannot write back N of
// the 144 game codes it reads: ..." (UTF-8); empty when it loses none.
std::string CodesLostText(const std::string &path);

// Returns a number that changes whenever the map is loaded, for those who
// keep results that depend on it.
unsigned MapGeneration();

// The conversions exactly as the search over the map and the fallback list
// describes them, byte by byte. The look-up tables are built from these;
// tests compare the two.
char SearchGameToDisplay(char ch);
char SearchDisplayToGame(char ch);

} // namespace GXT2Rus
