// Writes single-plane 8-bit PCX pictures and 6-bit .pal palettes in the forms
// the game reads, and turns binary PPM pictures into indexed ones.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/palette.h"
#include "foundation/pcxfile.h"

namespace pcxw {

// An indexed picture: width x height colour indices, row by row, and its
// palette of 8-bit components.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    std::array<uint8_t, PCX_PALETTE_BYTES> palette{};
};

// The whole file: a filled header (version 5, run-length, 8 bits, one plane,
// bytes per line = width), PCX runs that end at each row's end, 0x0C and the palette.
bool EncodePcx(const Picture& picture, std::vector<uint8_t>& out, std::string& error);

// A .pal file: the 768 bytes of 6-bit components (each at most 63).
bool EncodePal(const uint8_t* rgb6, std::vector<uint8_t>& out, std::string& error);
// The 6-bit palette of an 8-bit one (each component >> 2).
std::array<uint8_t, PALETTE_BYTES> To6Bit(const std::array<uint8_t, PCX_PALETTE_BYTES>& rgb8);

// A binary PPM ("P6", maxval 255) as width, height and RGB triples.
bool ReadPpm(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgb,
             std::string& error);
// Indexes RGB triples: palette entries in the order the colours first appear,
// so index 0 is the colour of the top-left pixel. More than 256 colours fail.
bool IndexColours(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb, Picture& picture,
                  std::string& error);

}  // namespace pcxw
