/*
 * Gathers all the texts into one MemoryUnits first and indexes them last, because the index refers
 * to units by their place. The document's units come first, so they have the lowest numbers and
 * win ties in the index. A failing entry costs only its own units; cancelling ends the whole
 * build.
 */
#include "memory/memorybuild.h"

#include "files/platformerror.h"
#include "memory/tmxreader.h"

namespace quillet::memory {

bool BuildMemory(TranslationMemory &memory, const MemoryUnits &document, const std::vector<MemoryEntry> &entries,
                 const std::function<void(int)> &progress, const std::atomic<bool> &cancel)
{
    memory = TranslationMemory();
    memory.units.append(document);
    // Reading takes the first half of the progress, indexing the second.
    const size_t steps = entries.size() + 1;
    for (size_t e = 0; e < entries.size(); ++e) {
        if (cancel)
            return false;
        // Three entries give four steps, so this reports 12, 25 and 37.
        if (progress)
            progress(static_cast<int>(50 * (e + 1) / steps));
        const MemoryEntry &entry = entries[e];
        std::string problem;
        MemoryUnits units;
        try {
            if (entry.kind == MemoryEntry::Kind::FxtPair)
                units = LoadFxtPair(entry.path, entry.translationPath, static_cast<int>(e));
            else
                units = ReadTmx(entry.path, entry.sourceLanguage, entry.targetLanguage, static_cast<int>(e)).units;
        } catch (const files::CommandError &error) {
            problem = error.what();
        }
        // Runs for a failed entry too, with 0 units, so both lists stay parallel to entries.
        memory.unitsPerEntry.push_back(units.size());
        memory.problems.push_back(problem);
        memory.units.append(units);
    }
    return memory.index.build(memory.units, [&](size_t done, size_t total) {
        if (progress && total)
            progress(50 + static_cast<int>(50 * done / total));
        // The index asks only every 32768 units, so a cancel takes effect at the next such call.
        return !cancel;
    });
}

} // namespace quillet::memory
