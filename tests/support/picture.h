// Pictures of 16-bit surfaces written as binary PPM files, to look at what a
// test or a benchmark drew.
#pragma once
#include <cstdint>
#include <string>

namespace picture {

// 8-bit red, green and blue of a 16-bit pixel (x1r5g5b5, or 5-6-5).
void Expand(uint16_t pixel, bool rgb565, uint8_t rgb[3]);
// Rows of `pitch` bytes; false when the file cannot be written.
bool SavePpm(const std::string& path, const uint8_t* pixels, int width, int height, int pitch, bool rgb565);

}  // namespace picture
