#pragma once

// The units of a translation memory: pairs of a source text and its
// translation (Windows-1251 bytes in display form), each with the entry of
// the memory it came from. The bytes of all units lie in one buffer, so a
// million units cost two allocations, not two million.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::files {
struct IoLimits;
}

namespace quillet::memory {

// The origin of the units of the open document: their translation is the
// document row's, looked up when it is needed (the unit's tag is the row of
// the source text it stands for).
constexpr int kDocumentOrigin = -1;

class MemoryUnits
{
public:
    // Appends a unit. tag is the caller's (the source row for the document).
    void add(std::string_view source, std::string_view translation, int origin, int32_t tag = 0);
    void reserve(size_t units, size_t bytes);
    // Appends every unit of other, its origins kept.
    void append(const MemoryUnits &other);

    size_t size() const { return m_units.size(); }
    bool empty() const { return m_units.empty(); }
    std::string_view source(size_t i) const { return {m_bytes.data() + m_units[i].at, m_units[i].sourceSize}; }
    std::string_view translation(size_t i) const
    {
        return {m_bytes.data() + m_units[i].at + m_units[i].sourceSize, m_units[i].translationSize};
    }
    int origin(size_t i) const { return m_units[i].origin; }
    int32_t tag(size_t i) const { return m_units[i].tag; }

private:
    struct Unit
    {
        uint64_t at;
        uint32_t sourceSize, translationSize;
        int32_t origin, tag;
    };
    std::string m_bytes;
    std::vector<Unit> m_units;
};

// Returns the units of an FXT pair: for each named entry of the source file
// whose name (in any case) the translation file has with a text that is
// neither empty nor the source's, the two texts. Both are read as the
// editor reads them, with the loaded font map. Throws PlatformError as
// LoadFxtFile does, for either file.
MemoryUnits LoadFxtPair(const std::string &sourcePath, const std::string &translationPath, int origin,
                        files::IoLimits *limits = nullptr);

} // namespace quillet::memory
