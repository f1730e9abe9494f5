// CRC-32 (IEEE 802.3, reflected, initial value and final complement 0xFFFFFFFF).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t CRC32_INIT = 0xFFFFFFFFu;

// Runs the register over more bytes; start with CRC32_INIT, finish with CRC32_Final.
uint32_t CRC32_Update(uint32_t reg, const void* data, size_t size);
inline uint32_t CRC32_Final(uint32_t reg) { return ~reg; }

// The CRC of a whole block; 0 for no bytes.
uint32_t WAD_Crc32(const void* data, size_t size);
