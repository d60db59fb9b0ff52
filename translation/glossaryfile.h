#pragma once

// Reading a glossary file: TBX (the TermBase eXchange format, TBX-Basic:
// entries of language sections holding terms, with notes), or a table of
// two or three columns separated by commas (CSV, quoted as RFC 4180 says)
// or tabs (TSV): the source term, its translation, an optional note, and an
// optional first line naming the columns. Files are UTF-8 (a byte-order mark
// is skipped); terms become Windows-1251.

#include "translation/glossary.h"

#include "files/platformerror.h"

#include <string>
#include <string_view>

namespace quillet::files {
struct IoLimits;
}

namespace quillet::translation {

// The error of a file that is not a glossary: its message names the file
// and the line ("<full path>:LINE: <what is wrong>").
class GlossaryRefused : public files::CommandError
{
public:
    explicit GlossaryRefused(const std::string &message) : files::CommandError(message) {}
};

// Returns the glossary in the file at path: TBX when its first character is
// "<", else a table. Of a TBX entry, the translation is the term of the
// language section whose xml:lang is "ru" (or "ru-…"), the source the term
// of the first other one; a file without Russian takes its first two
// languages; an entry without both is passed over. Throws PlatformError when
// the file cannot be read, GlossaryRefused when it is not a glossary: broken
// XML or another root than TBX's, a line of a table without a source term
// and a translation, a character Windows-1251 cannot hold, no term at all.
// The read spends limits when given.
Glossary ReadGlossary(const std::string &path, files::IoLimits *limits = nullptr);

// Returns the glossary in bytes, a file named name (for the messages);
// fails as ReadGlossary does.
Glossary ParseGlossary(std::string_view bytes, const std::string &name);

} // namespace quillet::translation
