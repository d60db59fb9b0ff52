#pragma once

// Writing a translation memory as TMX 1.4b, the exchange format of
// translation tools: one translation unit per translated entry, its name as
// the unit's id, the source and the translation as UTF-8 segments.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::memory {

struct TmxUnit
{
    std::string name;        // the entry's name (Windows-1251)
    std::string source;      // Windows-1251, display form
    std::string translation; // Windows-1251, display form
};

// The languages an FXT pair is exported as unless told otherwise.
constexpr const char *kSourceLanguage = "en";
constexpr const char *kTargetLanguage = "ru";

// Returns the TMX document (UTF-8) of units. A unit whose texts hold a
// control character that XML cannot carry (below U+0020 but for tab, line
// feed and carriage return) is left out and counted in skipped.
std::string WriteTmx(const std::vector<TmxUnit> &units, std::string_view sourceLanguage,
                     std::string_view targetLanguage, size_t *skipped = nullptr);

} // namespace quillet::memory
