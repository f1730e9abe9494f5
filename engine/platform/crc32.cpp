/*
 * Computes CRC-32 a byte at a time from a table built at compile time; the register is passed in
 * and returned, so data can be fed in pieces.
 */
#include "engine/platform/crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t CRC32_Update(uint32_t reg, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // The low byte picks the table entry, then is shifted out.
    for (size_t i = 0; i < size; ++i) reg = kTable[(reg ^ p[i]) & 0xFF] ^ (reg >> 8);
    return reg;
}

uint32_t WAD_Crc32(const void* data, size_t size) { return CRC32_Final(CRC32_Update(CRC32_INIT, data, size)); }
