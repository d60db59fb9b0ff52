/*
 * Computes the checksum with the SSE4.2 instruction where the build and the processor have it, and
 * with lookup tables elsewhere. Both paths work on the inverted register and give the same result,
 * so a checksum made by one can be checked or continued by the other.
 */
#include "recovery/crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <nmmintrin.h>
#define QUILLET_CRC32C_HARDWARE 1
#endif

namespace quillet::recovery {

namespace {

// Eight tables, so that eight bytes are taken a step where the processor
// has no instruction for it ("slicing by 8"): table k gives the CRC of a
// byte followed by k zero bytes.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables makeTables()
{
    Tables t {};
    for (uint32_t i = 0; i < 256; ++i) {
        // Table 0 divides one byte bit by bit, low bit first: 128 shifts down to 1 in seven steps,
        // and the eighth gives 0x82F63B78.
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? 0x82F63B78u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Tables kTables = makeTables();

uint32_t littleEndian32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t bySoftware(const unsigned char *p, size_t n, uint32_t c)
{
    while (n >= 8) {
        // The register is folded into the first four bytes. The first byte has seven more after it
        // in this step, hence table 7; the last has none, hence table 0.
        const uint32_t low = littleEndian32(p) ^ c;
        const uint32_t high = littleEndian32(p + 4);
        c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF]
            ^ kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF]
            ^ kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
        p += 8;
        n -= 8;
    }
    while (n--)
        c = kTables[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

#ifdef QUILLET_CRC32C_HARDWARE
__attribute__((target("sse4.2"))) uint32_t byHardware(const unsigned char *p, size_t n, uint32_t c)
{
    uint64_t c64 = c;
    while (n >= 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, as p may have any alignment.
        std::memcpy(&word, p, 8);
        c64 = _mm_crc32_u64(c64, word);
        p += 8;
        n -= 8;
    }
    c = static_cast<uint32_t>(c64);
    while (n--)
        c = _mm_crc32_u8(c, *p++);
    return c;
}

const bool kHasHardware = __builtin_cpu_supports("sse4.2");
#endif

} // namespace

uint32_t Crc32c(std::string_view bytes, uint32_t crc)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
#ifdef QUILLET_CRC32C_HARDWARE
    // Inverting crc on entry undoes the inversion of the earlier result, so a run of bytes can be
    // split anywhere; empty bytes give crc back unchanged.
    if (kHasHardware)
        return ~byHardware(p, bytes.size(), ~crc);
#endif
    return Crc32cPortable(bytes, crc);
}

uint32_t Crc32cPortable(std::string_view bytes, uint32_t crc)
{
    return ~bySoftware(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), ~crc);
}

} // namespace quillet::recovery
