/*
 * Turns a surface of 16-bit pixels into a binary PPM image of three bytes a pixel: SavePpm steps
 * through the rows by their pitch, has Expand widen each pixel into a row buffer, and writes that
 * buffer once a row.
 */
#include "tests/support/picture.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace picture {

void Expand(uint16_t p, bool rgb565, uint8_t rgb[3]) {
    if (rgb565) {
        // Channels are shifted up with their low bits left zero, so a full 5-bit 31 becomes 248,
        // not 255.
        rgb[0] = static_cast<uint8_t>(((p >> 11) & 31) << 3);
        rgb[1] = static_cast<uint8_t>(((p >> 5) & 63) << 2);
    } else {
        rgb[0] = static_cast<uint8_t>(((p >> 10) & 31) << 3);
        rgb[1] = static_cast<uint8_t>(((p >> 5) & 31) << 3);
    }
    rgb[2] = static_cast<uint8_t>((p & 31) << 3);
}

bool SavePpm(const std::string& path, const uint8_t* pixels, int width, int height, int pitch, bool rgb565) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint16_t p;
            std::memcpy(&p, pixels + static_cast<size_t>(y) * pitch + 2 * x, 2);
            Expand(p, rgb565, &row[3 * static_cast<size_t>(x)]);
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

}  // namespace picture
