// Palette files (".pal"): 256 entries of red, green and blue, each 0..63.
#pragma once
#include <cstdint>

constexpr uint32_t PALETTE_ENTRIES = 256;
constexpr uint32_t PALETTE_BYTES = 768;
constexpr uint8_t PALETTE_COMPONENT_MAX = 63;

// Reads the file's 768 bytes into rgb; false, with nothing read, when it cannot
// be opened. A short file leaves the rest of rgb as it was.
bool load_palette_file(const char* path, uint8_t rgb[PALETTE_BYTES]);
