// The frame-animation file (.flm) as it lies on disk: an 8-byte header, a table
// of 12-byte frame records and the frames' run-length data in frame order.
// Little-endian; shared by the player and the data tools.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "animation files are read as they lie");

struct FlmHeader {
    uint16_t reserved0;
    uint16_t frame_count;
    uint32_t reserved1;
};
static_assert(sizeof(FlmHeader) == 8);

// One frame: the size of its run-length data (0: the picture does not change)
// and the inclusive corners of the rectangle it decodes to, row by row. Frame 0
// is a whole picture; in later frames index 0 is transparent.
struct FlmFrame {
    uint16_t packed_size;
    uint16_t x0, x1;
    uint16_t y0, y1;
    uint16_t reserved;
};
static_assert(sizeof(FlmFrame) == 12);
static_assert(offsetof(FlmFrame, x0) == 2 && offsetof(FlmFrame, y0) == 6);

constexpr size_t FLM_HEADER_SIZE = sizeof(FlmHeader);
constexpr size_t FLM_FRAME_SIZE = sizeof(FlmFrame);

// The video board's picture: 64 x 64 8-bit indices into the board's palette.
constexpr uint32_t FLM_BOARD_SIDE = 64;

inline FlmHeader flm_header_from(const uint8_t* bytes) {
    FlmHeader h;
    std::memcpy(&h, bytes, sizeof h);
    return h;
}
inline FlmFrame flm_frame_from(const uint8_t* bytes) {
    FlmFrame f;
    std::memcpy(&f, bytes, sizeof f);
    return f;
}

// Pixels a frame decodes to: (x1 + 1 - x0) x (y1 + 1 - y0); 0 for a frame whose
// corners are the wrong way round.
inline uint32_t flm_frame_pixels(const FlmFrame& f) {
    if (f.x1 < f.x0 || f.y1 < f.y0) return 0;
    return (uint32_t{f.x1} + 1 - f.x0) * (uint32_t{f.y1} + 1 - f.y0);
}
