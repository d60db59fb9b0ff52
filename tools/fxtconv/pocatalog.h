#pragma once

// FXT files as PO catalogues for translation tools, read and written with
// GNU gettext's libgettextpo. One message per named entry of the original:
// msgctxt is the name, msgid the original's text, msgstr the translation's
// text, and a reference comment gives the entry's line in the original.

#include "document/rowstates.h"
#include "tools/fxtconv/linemessage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::fxtconv {

// Returns whether this build reads and writes PO catalogues: a build
// without libgettextpo (the Windows cross-build) does not.
bool PoCataloguesAvailable();

// Why a build without libgettextpo runs no PO command.
inline constexpr const char *kNoPoCatalogues =
    "this fxtconv was built without PO catalogue support (libgettextpo)";

struct PoResult
{
    std::string bytes;                 // the file written; empty with any error
    std::string stateBytes;            // po import: the state file beside it; empty when no row has a state
    std::vector<FileMessage> errors;   // why nothing was written
    std::vector<FileMessage> warnings; // what was written but deserves a word

    void addError(const std::string &file, LineMessage where) { errors.push_back({file, std::move(where)}); }
};

struct PoExportInput
{
    std::string_view original;                  // FXT bytes
    std::string originalName;                   // for references and messages
    std::optional<std::string_view> translation; // FXT bytes; none makes a template
    std::string translationName;
    const document::RowStates *states = nullptr; // the translation's rows' states, when it has any
    bool cyrillic = false; // Latin look-alikes in Russian words become Cyrillic
    // Processes that write parts side by side; 0 chooses by size. The bytes
    // are the same for any number.
    int processes = 0;
};

// Returns the PO catalogue (UTF-8) for the original and, when given, its
// translation, using the loaded font map. Each named entry of the original
// becomes a message in file order, msgstr holding the text of the
// translation's entry of the same name (compared without regard to case) or
// nothing; the translation's entries whose names the original lacks become
// obsolete messages at the end. Without a translation the result is a
// template (.pot). The states of the translation's rows go with their
// messages as postates.h says. Entries the editor refuses (a duplicate name, "=" in a
// name) and texts holding a NUL, which a PO file cannot carry, are errors
// with their file, line and column.
PoResult ExportPo(const PoExportInput &input);

struct PoImportInput
{
    std::string_view po;                      // the catalogue's bytes
    std::string poName;                       // for messages
    std::optional<std::string_view> original; // FXT bytes, for order and texts
    std::string originalName;
    bool skipUntranslated = false; // leave out untranslated entries
    // Processes that read parts side by side; 0 chooses by size. The result
    // is the same for any number.
    int processes = 0;
};

// Returns the FXT file that the editor's Save writes for the catalogue's
// translations, using the loaded font map. An untranslated message (empty
// msgstr) takes its msgid, or is left out with skipUntranslated.
// With an original, the entries follow the original's order, texts missing
// from the catalogue are the original's, and messages for names the
// original lacks are warnings and not written. Obsolete messages are not
// written (one warning counts them). A fuzzy msgstr is kept as the row's
// text, marked needs review; the states the messages give (postates.h) go
// into stateBytes. Errors, with the catalogue's line (of
// the msgstr, or msgid, the text came from) and the column of the character
// in that text: what libgettextpo refuses, a charset other than UTF-8, a
// message without msgctxt or with plural forms, a name the editor refuses,
// and every character that Windows-1251 or the font map cannot write.
PoResult ImportPo(const PoImportInput &input);

} // namespace quillet::fxtconv
