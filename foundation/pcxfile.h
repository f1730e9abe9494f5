// The PCX picture as it lies on disk: the 128-byte header, run-length image
// data and the 256-colour palette in the last 768 bytes (8 bits a component),
// led by the marker 0x0C. Shared by the game's decoder and the data tools.
#pragma once
#include <cstdint>

struct PcxHeaderRaw {
    uint8_t manufacturer;  // 10
    uint8_t version;       // 5: with a 256-colour palette
    uint8_t encoding;      // 1: run-length
    uint8_t bits_per_pixel;
    uint8_t xmin[2];
    uint8_t ymin[2];
    uint8_t xmax[2];  // width - 1
    uint8_t ymax[2];  // height - 1
    uint8_t hdpi[2];
    uint8_t vdpi[2];
    uint8_t ega_palette[48];
    uint8_t reserved;
    uint8_t planes;
    uint8_t bytes_per_line[2];
    uint8_t palette_info[2];
    uint8_t hscreen[2];
    uint8_t vscreen[2];
    uint8_t filler[54];
};
static_assert(sizeof(PcxHeaderRaw) == 128, "the PCX header is 128 bytes");

constexpr uint8_t PCX_MANUFACTURER = 10;
constexpr uint8_t PCX_VERSION = 5;
constexpr uint8_t PCX_RUN_LENGTH = 1;
constexpr uint32_t PCX_HEADER_BYTES = 128;
constexpr uint32_t PCX_PALETTE_BYTES = 768;
constexpr uint8_t PCX_PALETTE_MARKER = 0x0C;

// A byte from 0xC0 up is a run of (byte - 0xC0) pixels of the colour in the next byte.
constexpr uint8_t PCX_RUN = 0xC0;
constexpr uint32_t PCX_MAX_RUN = 63;
