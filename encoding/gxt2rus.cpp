#include "encoding/gxt2rus.h"

#include "files/textfile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

// The conversions use AVX-512 where the processor has it (chosen when the
// program runs); not on Windows, whose compilers here do not keep the stack
// aligned for its registers.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#define QUILLET_TRANSLATE_VECTORS 1
#include <immintrin.h>
#else
#define QUILLET_TRANSLATE_VECTORS 0
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace GXT2Rus {

// Capital and small letter pairs, then the characters that map to
// themselves. Ь and ь have no entry.
const std::string_view CyrillicLetters(
    "\xC0\xE0\xC1\xE1\xC2\xE2\xC3\xE3\xC4\xE4\xC5\xE5\xC6\xE6\xC7\xE7\xC8\xE8\xC9\xE9" // А..Й
    "\xCA\xEA\xCB\xEB\xCC\xEC\xCD\xED\xCE\xEE\xCF\xEF\xD0\xF0\xD1\xF1\xD2\xF2\xD3\xF3" // К..У
    "\xD4\xF4\xD5\xF5\xD6\xF6\xD7\xF7\xD8\xF8\xD9\xF9\xDA\xFA\xDB\xFB\xDE\xFE\xDF\xFF" // Ф..Я
    "#@(){}[]`^~\xA8\xB8\xB9|\xDD\xFD\xAF\xBF\xB2\xB3_",
    82);

const std::string_view FallbackGlyphs(
    "Aa66BbFfDdEeGg33NnNn"
    "KkLlMmHhOoZzPpCcTtYy"
    "VvXxQq44WwWwJjSsUuRr"
    "#@(){}[]`^~\xA8\xB8\xB9|\xDD\xFD\xAF\xBF\xB2\xB3_",
    82);

namespace {

std::string makeTemplate()
{
    std::string t;
    for (int c = 0x20; c <= 0x7D; ++c)
        t.push_back(static_cast<char>(c));
    t.push_back('(');
    for (int c = 0x7F; c <= 0xAF; ++c)
        t.push_back(static_cast<char>(c));
    return t;
}

using Table = std::array<char, 256>;

struct State
{
    std::string fontMap = std::string(kSlotCount, ' ');
    std::string glyphTemplate = makeTemplate();
    Table toDisplay {};
    Table toGame {};
    std::array<bool, 256> unwritable {};
    // Two byte ranges [low, low + width] that hold every unwritable byte
    // (and maybe some others), for a quick look at sixteen bytes at a time;
    // an unused one repeats the first.
    std::array<unsigned char, 2> suspectLow {};
    std::array<unsigned char, 2> suspectWidth {};
    unsigned generation = 0;
    Reporter *reporter = nullptr;
};

State &state()
{
    static State s;
    return s;
}

char fallback(char ch)
{
    size_t q = CyrillicLetters.find(ch);
    return q == std::string_view::npos ? ' ' : FallbackGlyphs[q];
}

void rebuildTables()
{
    State &s = state();
    for (int b = 0; b < 256; ++b) {
        char ch = static_cast<char>(b);
        s.toDisplay[b] = SearchGameToDisplay(ch);
        s.toGame[b] = SearchDisplayToGame(ch);
        s.unwritable[b] = s.toGame[b] == ' ' && ch != ' ';
    }
    // The runs of unwritable bytes, the closest two merged until two are
    // left: a map loses the control characters and a stretch of signs
    // above 0x7F, not letters here and there.
    std::vector<std::pair<int, int>> runs;
    for (int b = 0; b < 256; ++b) {
        if (!s.unwritable[b])
            continue;
        if (!runs.empty() && runs.back().second == b - 1)
            runs.back().second = b;
        else
            runs.emplace_back(b, b);
    }
    while (runs.size() > s.suspectLow.size()) {
        size_t closest = 0;
        for (size_t i = 1; i + 1 < runs.size(); ++i)
            if (runs[i + 1].first - runs[i].second < runs[closest + 1].first - runs[closest].second)
                closest = i;
        runs[closest].second = runs[closest + 1].second;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
    }
    if (runs.empty())
        runs.emplace_back(0, 0); // a map writing every byte: blocks with a byte 0 are only looked at twice
    for (size_t i = 0; i < s.suspectLow.size(); ++i) {
        const auto &run = runs[i < runs.size() ? i : 0];
        s.suspectLow[i] = static_cast<unsigned char>(run.first);
        s.suspectWidth[i] = static_cast<unsigned char>(run.second - run.first);
    }
    ++s.generation;
}

struct TablesAtStart
{
    TablesAtStart() { rebuildTables(); }
} tablesAtStart;

void applyMapLine(const std::vector<std::string> &lines)
{
    State &s = state();
    for (const std::string &line : lines) {
        if (line.compare(0, 5, "SYMB=") != 0)
            continue;
        std::string_view rest(line);
        rest.remove_prefix(5);
        while (!rest.empty() && static_cast<unsigned char>(rest.back()) <= 0x20)
            rest.remove_suffix(1);
        s.fontMap = PadToLength(rest, kSlotCount);
        // Only the first map line fills slots.
        break;
    }
}

void resetMap()
{
    State &s = state();
    s.fontMap.assign(kSlotCount, ' ');
    s.glyphTemplate = PadToLength(makeTemplate(), kSlotCount);
}

} // namespace

const std::string &FontMap()
{
    return state().fontMap;
}

const std::string &GlyphTemplate()
{
    return state().glyphTemplate;
}

Reporter *SetReporter(Reporter *reporter)
{
    Reporter *previous = state().reporter;
    state().reporter = reporter;
    return previous;
}

std::string PadToLength(std::string_view text, int length)
{
    if (length <= 0)
        return {};
    std::string result(text.substr(0, static_cast<size_t>(length)));
    result.resize(static_cast<size_t>(length), ' ');
    return result;
}

bool LoadFontMap(const std::string &folder, quillet::files::IoLimits *limits)
{
    const std::string path = quillet::files::FolderWithSeparator(folder) + "FONTS.dtf";

    resetMap();
    std::vector<std::string> lines;
    quillet::files::ReadStatus status = quillet::files::ReadSettingsLines(path, lines, limits);
    Reporter *reporter = state().reporter;
    if (status == quillet::files::ReadStatus::CannotOpen) {
        rebuildTables();
        if (reporter)
            reporter->showError("Файл FONTS.dtf не найден. Программа будет закрыта.");
        return false;
    }
    // The lines read before a failed read still fill their slots.
    applyMapLine(lines);
    rebuildTables();
    if (status == quillet::files::ReadStatus::ReadFailed) {
        if (reporter)
            reporter->showMessage("Не удалось прочитать строку из файла");
        return false;
    }
    return true;
}

void LoadFontMapFromBytes(std::string_view fileBytes)
{
    resetMap();
    applyMapLine(quillet::files::SplitSettingsLines(fileBytes));
    rebuildTables();
}

std::string FontMapFileBytes(std::string_view slots)
{
    return "SYMB=" + PadToLength(slots, kSlotCount) + "\r\n";
}

void SaveFontMapFile(const std::string &folder, std::string_view slots, quillet::files::IoLimits *limits)
{
    quillet::files::WriteFileSafely(quillet::files::FolderWithSeparator(folder) + "FONTS.dtf", FontMapFileBytes(slots),
                                    limits);
}

char SearchGameToDisplay(char ch)
{
    const State &s = state();
    size_t p = s.glyphTemplate.find(ch);
    if (p == std::string::npos)
        return fallback(ch);
    return s.fontMap[p] == ' ' ? ch : s.fontMap[p];
}

char SearchDisplayToGame(char ch)
{
    const State &s = state();
    size_t p = s.fontMap.find(ch);
    if (p == std::string::npos)
        return fallback(ch);
    return s.glyphTemplate[p];
}

namespace {

// Replaces every byte of data by its entry in table, eight bytes to a word.
// The table never lies in data, which lets the loads and stores overlap.
void translateWords(const unsigned char *__restrict table, char *__restrict data, size_t size)
{
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        uint64_t out = 0;
        for (int k = 0; k < 8; ++k)
            out |= uint64_t(table[(word >> (8 * k)) & 0xFF]) << (8 * k);
        std::memcpy(data + i, &out, 8);
    }
    for (; i < size; ++i)
        data[i] = static_cast<char>(table[static_cast<unsigned char>(data[i])]);
}

#if QUILLET_TRANSLATE_VECTORS
#define QUILLET_VECTOR_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Returns the entry of each of 64 bytes in the table held in four registers.
// The processor looks bytes up in a 128-byte table in one instruction
// (AVX-512 VBMI): the low and the high half of the table each give every
// byte's entry, and the byte's top bit chooses.
QUILLET_VECTOR_TARGET inline __m512i lookUp(__m512i bytes, __m512i low0, __m512i low1, __m512i high0, __m512i high1)
{
    const __m512i low = _mm512_permutex2var_epi8(low0, bytes, low1);
    const __m512i high = _mm512_permutex2var_epi8(high0, bytes, high1);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(bytes), low, high);
}

// translateWords 64 bytes at a time; a text's last bytes (a short text's
// all) go through a mask.
QUILLET_VECTOR_TARGET void translateVectors(const unsigned char *table, char *data, size_t size)
{
    const __m512i low0 = _mm512_loadu_si512(table);
    const __m512i low1 = _mm512_loadu_si512(table + 64);
    const __m512i high0 = _mm512_loadu_si512(table + 128);
    const __m512i high1 = _mm512_loadu_si512(table + 192);
    size_t i = 0;
    for (; i + 64 <= size; i += 64)
        _mm512_storeu_si512(data + i, lookUp(_mm512_loadu_si512(data + i), low0, low1, high0, high1));
    if (i < size) {
        const __mmask64 rest = ~uint64_t(0) >> (64 - (size - i));
        _mm512_mask_storeu_epi8(data + i, rest,
                                lookUp(_mm512_maskz_loadu_epi8(rest, data + i), low0, low1, high0, high1));
    }
}

bool hasVectors()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                         && __builtin_cpu_supports("avx512vbmi");
    return has;
}
#endif

void translate(const unsigned char *table, char *data, size_t size)
{
#if QUILLET_TRANSLATE_VECTORS
    if (hasVectors())
        return translateVectors(table, data, size);
#endif
    translateWords(table, data, size);
}

} // namespace

void GameToDisplayInPlace(char *data, size_t size)
{
    translate(reinterpret_cast<const unsigned char *>(state().toDisplay.data()), data, size);
}

void DisplayToGameInPlace(char *data, size_t size)
{
    translate(reinterpret_cast<const unsigned char *>(state().toGame.data()), data, size);
}

void GameToDisplayInPlace(std::string &text)
{
    GameToDisplayInPlace(text.data(), text.size());
}

void DisplayToGameInPlace(std::string &text)
{
    DisplayToGameInPlace(text.data(), text.size());
}

std::string GameToDisplay(std::string_view text)
{
    std::string result(text);
    GameToDisplayInPlace(result);
    return result;
}

std::string DisplayToGame(std::string_view text)
{
    std::string result(text);
    DisplayToGameInPlace(result);
    return result;
}

bool IsWritable(char ch)
{
    return !state().unwritable[static_cast<unsigned char>(ch)];
}

size_t CountUnwritable(std::string_view text)
{
    const State &s = state();
    const auto *data = reinterpret_cast<const unsigned char *>(text.data());
    const size_t size = text.size();
    size_t n = 0;
    size_t i = 0;
#if defined(__SSE2__)
    if (size >= 16) {
        // Sixteen bytes at a time: only a block with a byte in a suspect
        // range is looked up byte by byte. A byte is in [low, low + width]
        // when x - low, taken without sign, is at most width.
        const __m128i low0 = _mm_set1_epi8(static_cast<char>(s.suspectLow[0]));
        const __m128i width0 = _mm_set1_epi8(static_cast<char>(s.suspectWidth[0]));
        const __m128i low1 = _mm_set1_epi8(static_cast<char>(s.suspectLow[1]));
        const __m128i width1 = _mm_set1_epi8(static_cast<char>(s.suspectWidth[1]));
        auto suspect = [&](size_t at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
            const __m128i in0 = _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(x, low0), width0), width0);
            const __m128i in1 = _mm_cmpeq_epi8(_mm_max_epu8(_mm_sub_epi8(x, low1), width1), width1);
            return _mm_movemask_epi8(_mm_or_si128(in0, in1)) != 0;
        };
        for (; i + 16 <= size; i += 16)
            if (suspect(i))
                for (size_t k = i; k < i + 16; ++k)
                    n += s.unwritable[data[k]];
        // The rest within the last sixteen bytes, looked at once more.
        if (i < size && !suspect(size - 16))
            return n;
    }
#endif
    for (; i < size; ++i)
        n += s.unwritable[data[i]];
    return n;
}

bool ReadTextIsWritable()
{
    const State &s = state();
    for (int b = 0; b < 256; ++b)
        if (s.unwritable[static_cast<unsigned char>(s.toDisplay[b])])
            return false;
    return true;
}

int CodesLostOnSave()
{
    const State &s = state();
    int lost = 0;
    for (int code = 0x20; code <= 0xAF; ++code) {
        const unsigned char shown = static_cast<unsigned char>(s.toDisplay[code]);
        lost += static_cast<unsigned char>(s.toGame[shown]) != code;
    }
    return lost;
}

std::string CodesLostText(const std::string &path)
{
    const int lost = CodesLostOnSave();
    if (lost == 0)
        return {};
    return "The font map \"" + path + "\" cannot write back " + std::to_string(lost) + " of the "
        + std::to_string(kSlotCount) + " game codes it reads: a text read with it and saved again gets spaces or "
          "other codes there";
}

unsigned MapGeneration()
{
    return state().generation;
}

} // namespace GXT2Rus
