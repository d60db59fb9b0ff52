#pragma once

// GNU gettext's libgettextpo as fxtconv uses it: catalogues read into and
// written from plain messages, the library's reports collected as messages
// with their lines, its fatal errors caught. Catalogues are UTF-8 and go
// through the library's byte-wise reader and writer.

#include "tools/fxtconv/pocatalog.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::fxtconv {

// A message as the library read it (UTF-8).
struct PoMessage
{
    std::string context, id, str;
    std::string comments;   // the translator's comments, one line each, each ended by "\n"
    std::string previousId; // "#| msgid", the text it was translated from (hasPrevious)
    bool hasContext = false, plural = false, obsolete = false, fuzzy = false, hasPrevious = false;
    bool isHeader() const { return !hasContext && id.empty() && !obsolete; }
};

// Reads the catalogue po, named poName in messages, and appends its messages
// in file order to messages. Returns false, with the library's errors in
// result, when it refuses the file; its warnings go to result too.
bool ReadPoMessages(std::string_view po, const std::string &poName, PoResult &result,
                    std::vector<PoMessage> &messages);

// Returns whether the header entry's Content-Type names UTF-8, ASCII or no
// charset at all; header is its msgstr, nullptr for a catalogue without one.
bool IsUtf8Header(const char *header);

// A message to write, filled in for each message in turn.
struct PoOutMessage
{
    std::string context, id, str; // UTF-8
    bool obsolete = false;
    bool fuzzy = false;
    std::string comment;   // the translator's comment, lines ended by "\n"; empty for none
    std::optional<std::string> previousId; // an active message's "#| msgid"
    int referenceLine = 0; // an active message's "#: FILE:LINE", 0 for none
};

// A catalogue to write: the header entry (fuzzy for a template), and its
// messages, message(i, out) filling in the i-th.
struct PoOutCatalogue
{
    std::string header;
    bool fuzzyHeader = false;
    std::string referenceFile; // of the references
    std::function<void(size_t i, PoOutMessage &out)> message;
};

// Writes messages [begin, end) of catalogue, after its header entry unless
// withHeader is false, into bytes. Returns false, with the reason in error,
// when the library refuses.
bool WritePoMessages(const PoOutCatalogue &catalogue, size_t begin, size_t end, bool withHeader,
                     std::string &bytes, std::string &error);

} // namespace quillet::fxtconv
