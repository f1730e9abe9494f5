// Encodes bytes in the game's run-length code (decoded by rle_decode).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rlew {

// Repeats of three or more bytes become repeat runs, everything else literal
// runs; every run holds 1 to 127 bytes.
std::vector<uint8_t> Encode(const uint8_t* data, size_t size);
inline std::vector<uint8_t> Encode(const std::vector<uint8_t>& data) { return Encode(data.data(), data.size()); }

}  // namespace rlew
