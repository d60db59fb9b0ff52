#pragma once

// Reading TMX files (1.4b, and the 1.1 "lang" attribute) with Qt's XML
// stream reader: the languages a file holds, and its units for a pair of
// them. Segment texts become Windows-1251 as typed text does; the inline
// codes of a segment (bpt, ept, ph, it, ut) keep their text, which is the
// original's own code, and sub-flows (sub) are left out.

#include "files/platformerror.h"
#include "memory/memoryunits.h"

#include <string>
#include <vector>

namespace quillet::memory {

// A TMX file that cannot be used: the message says "FILE:LINE: why".
class TmxRefused : public files::CommandError
{
public:
    explicit TmxRefused(const std::string &message) : files::CommandError(message) {}
};

// Returns the languages of the TMX file at path: the header's srclang
// first, then each language of a variant as met, each once (compared
// without regard to case). Throws PlatformError when it cannot be read and
// TmxRefused when it is no well-formed TMX.
std::vector<std::string> TmxLanguages(const std::string &path);

struct TmxReading
{
    MemoryUnits units;
    // Units left out because a segment holds a character Windows-1251
    // cannot hold.
    size_t unwritable = 0;
};

// Returns the units of the TMX file at path whose variants hold both
// sourceLanguage and targetLanguage (compared without regard to case) with
// segments that are not empty, each with origin. Throws as TmxLanguages.
TmxReading ReadTmx(const std::string &path, const std::string &sourceLanguage, const std::string &targetLanguage,
                   int origin);

// The same over the bytes of a file named path (for messages).
TmxReading ReadTmxBytes(const std::string &bytes, const std::string &path, const std::string &sourceLanguage,
                        const std::string &targetLanguage, int origin);

} // namespace quillet::memory
