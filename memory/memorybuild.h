#pragma once

// A translation memory as the editor uses it: the entries the user chose
// (FXT pairs and TMX files), read and indexed together with the open
// document's source texts, on a thread of its own.

#include "memory/memoryindex.h"
#include "memory/memoryunits.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace quillet::memory {

struct MemoryEntry
{
    enum class Kind { FxtPair, Tmx };
    Kind kind = Kind::FxtPair;
    std::string path;            // the source FXT file, or the TMX file
    std::string translationPath; // FxtPair: the translated FXT file
    std::string sourceLanguage;  // Tmx: the pair of languages used
    std::string targetLanguage;
    bool operator==(const MemoryEntry &) const = default;
};

struct TranslationMemory
{
    MemoryUnits units;
    MemoryIndex index;
    std::vector<size_t> unitsPerEntry;  // units read from each entry
    std::vector<std::string> problems;  // per entry: why it could not be read, or empty
};

// Builds into memory the units of document (the document's units, origin
// kDocumentOrigin) followed by those of each entry (origin: its place in
// entries), and their index. An entry that cannot be read is left out with
// its reason in problems. progress(percent) is called now and then, from
// the calling thread; cancel, when it becomes true, stops the build and
// returns false, memory then being incomplete.
bool BuildMemory(TranslationMemory &memory, const MemoryUnits &document, const std::vector<MemoryEntry> &entries,
                 const std::function<void(int)> &progress, const std::atomic<bool> &cancel);

} // namespace quillet::memory
