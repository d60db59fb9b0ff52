#pragma once

// The checksum that guards each record of a recovery journal: CRC-32C (the
// Castagnoli polynomial, reflected 0x82F63B78, as iSCSI and ext4 use it),
// which x86-64 processors compute in hardware.

#include <cstdint>
#include <string_view>

namespace quillet::recovery {

// Returns the CRC-32C of bytes, going on from crc, the CRC of the bytes
// before them (0 to start). Crc32c("123456789") is 0xE3069283. Never fails.
uint32_t Crc32c(std::string_view bytes, uint32_t crc = 0);

// The same, computed without the processor's instruction, as where there is
// none. For tests.
uint32_t Crc32cPortable(std::string_view bytes, uint32_t crc = 0);

} // namespace quillet::recovery
