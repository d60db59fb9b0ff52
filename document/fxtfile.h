#pragma once

// Reading and writing FXT files: one "NAME text" entry per line, texts in
// game codes on disk and in display form in the table.

#include "document/documenttable.h"
#include "document/fxtlines.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillet::files {
struct IoLimits;
}

namespace quillet::document {

// Empties table, then appends one row per entry of the FXT bytes, texts
// converted with GameToDisplay, up to the first NUL byte, which ends the
// text. Returns where that NUL stands; nothing without one. Throws
// NameRefused with the table's message at an entry whose name is refused
// (a duplicate, or "="); the rows before that line stay in the table.
std::optional<NulStop> ReadFxtBytes(std::string_view bytes, DocumentTable &table);

// Empties table, then reads the FXT file at path into it as ReadFxtBytes
// does, and returns as it does. Throws PlatformError "Cannot open file
// "<full path>". <reason>" when the file cannot be read (the table is then
// empty), or as ReadFxtBytes. The read spends limits when given.
std::optional<NulStop> LoadFxtFile(const std::string &path, DocumentTable &table,
                                   files::IoLimits *limits = nullptr);

// Returns the bytes of the FXT file for table: two comment lines, an empty
// line, then "NAME text" for each row with a name and a text, names
// upper-cased and texts converted with DisplayToGame, CR LF after each line.
std::string FxtFileBytes(const DocumentTable &table);

// Returns the two comment lines and the empty line that begin the file
// FxtFileBytes gives.
std::string_view FxtFileHeader();

// Returns whether an entry has a line in that file: it has a name and a text.
inline bool IsWrittenEntry(std::string_view name, std::string_view text)
{
    return !name.empty() && !text.empty();
}

// Returns the size of an entry's line: the name, a space, the text, CR LF.
inline size_t FxtLineSize(std::string_view name, std::string_view text)
{
    return name.size() + text.size() + 3;
}

// Writes the line of an entry as that file holds it (the name upper-cased,
// a space, the text, in display form, converted with DisplayToGame, CR LF)
// to out, which has room for FxtLineSize. Returns the end.
char *FormFxtLine(std::string_view name, std::string_view text, char *out);

// Writes table to path as FxtFileBytes gives it, replacing the file only
// once every byte is on disk. Throws PlatformError
// "Cannot create file "<full path>". <reason>" or "Stream write error"; the
// previous file is then unchanged. The write spends limits when given.
void SaveFxtFile(const std::string &path, const DocumentTable &table, files::IoLimits *limits = nullptr);

} // namespace quillet::document
