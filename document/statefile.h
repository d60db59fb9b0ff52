#pragma once

// The state file: the rows' states (rowstates.h) beside the FXT file, as
// "FILE.fxt.qstates", since the FXT file has no room for them. A line-based
// UTF-8 text that version control can diff: a header comment, then one
// block per name, in the order of the document's rows:
//
//   # Quillet (Rus) row states, format 1
//
//   [MIS_1]
//   needs-review
//   source Find the car.
//   note Ask about "склад".
//
// A block starts with the name in brackets, upper-cased; each line after it
// is a field: "needs-review" or "reviewed" (the marks), "source TEXT" (the
// source text the translation was made from) and "note TEXT". In a name or
// a text "\\" stands for a backslash, "\n", "\r" and "\t" for line breaks
// and tabs, and "\xHH" for the byte HH (every other control character and
// a space ending the text; in a name or a source text, the Windows-1251
// byte of a character UTF-8 cannot give back). A note is UTF-8 as typed.
// Lines end in LF (a CR before it is dropped); empty lines and lines that
// begin with "#" are comments. The file is read without failing: a field
// of another kind, or a line that cannot be read, is kept as it was and
// written back with its block (lines before any block at the top), and a
// name the document lacks keeps its block.

#include "document/documenttable.h"
#include "document/rowstates.h"

#include <string>
#include <string_view>

namespace quillet::files {
struct IoLimits;
}

namespace quillet::document {

// What the state file's name adds to the FXT file's.
inline constexpr char kStateFileSuffix[] = ".qstates";

// Returns the path of the state file of the FXT file at fxtPath. Never
// fails.
std::string StateFilePath(const std::string &fxtPath);

// Returns the bytes of the state file of states: the header, the lines kept
// from no block, then a block per name with a state, first in the order of
// table's rows, then the names table lacks in the order they came.
std::string StateFileBytes(const RowStates &states, const DocumentTable &table);

// Empties states, then reads the state file bytes into it. Never fails.
void ReadStateBytes(std::string_view bytes, RowStates &states);

// Empties states, then reads the state file of the FXT file at fxtPath into
// it; nothing at that path leaves states empty. Throws PlatformError
// "Cannot open file "<full path>". <reason>" when something is there but
// cannot be read (states are then empty). The read spends limits when
// given.
void LoadStateFile(const std::string &fxtPath, RowStates &states, files::IoLimits *limits = nullptr);

// Returns whether states would be written to a file: it holds a state or
// lines kept from one.
bool HasStateFileContents(const RowStates &states);

// Writes bytes as the state file of the FXT file at fxtPath with the safe
// replace of every save, or removes the file when bytes is empty. Throws as
// SaveStateFile does.
void WriteStateFile(const std::string &fxtPath, std::string_view bytes, files::IoLimits *limits = nullptr);

// Writes the state file of the FXT file at fxtPath for states and table
// with the safe replace of every save when states has contents, or removes
// the file when it has none. Throws PlatformError as WriteFileSafely does,
// or "Cannot delete file "<full path>". <reason>"; the file is then as it
// was. The write spends limits when given.
void SaveStateFile(const std::string &fxtPath, const RowStates &states, const DocumentTable &table,
                   files::IoLimits *limits = nullptr);

} // namespace quillet::document
