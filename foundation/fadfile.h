// The .fad stream file as it lies on disk: a run of chunks of 4-bit IMA
// ADPCM, each decoded on its own from the state in its header. Shared by the
// game's streaming player and the data tools.
#pragma once
#include <cstdint>

#include "engine/platform/le.h"

// Chunk header, little-endian: u16 unused, u16 data bytes n, u16 unused,
// i16 predictor, u16 step index; then n bytes of codes, high nibble first,
// two 16-bit mono samples at 22050 Hz a byte.
constexpr uint32_t FAD_HEADER_BYTES = 10;
constexpr uint32_t FAD_MAX_DATA = 1024;
constexpr uint32_t FAD_MIN_FILE = 256;  // shorter files are skipped
constexpr uint32_t FAD_RATE = 22050;
constexpr int32_t ADPCM_MAX_INDEX = 88;

struct FadChunkHeader {
    uint16_t data_bytes;
    int16_t predictor;
    uint16_t step_index;
};

inline FadChunkHeader FAD_ReadHeader(const uint8_t* p) {
    return {LE_Get16(p + 2), static_cast<int16_t>(LE_Get16(p + 6)), LE_Get16(p + 8)};
}

inline void FAD_WriteHeader(uint8_t* p, const FadChunkHeader& h) {
    LE_Put16(p, 0);
    LE_Put16(p + 2, h.data_bytes);
    LE_Put16(p + 4, 0);
    LE_Put16(p + 6, static_cast<uint16_t>(h.predictor));
    LE_Put16(p + 8, h.step_index);
}

inline constexpr int8_t adpcm_index_table[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

inline constexpr int16_t adpcm_step_table[ADPCM_MAX_INDEX + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The running state of a decoder or an encoder.
struct AdpcmState {
    int32_t predictor;
    int32_t index;  // 0..88
};

// One code through the decoder: the new sample, the state moved on.
inline int32_t ADPCM_Step(AdpcmState* s, uint32_t code) {
    const int32_t step = adpcm_step_table[s->index];
    s->index += adpcm_index_table[code & 15];
    if (s->index < 0) s->index = 0;
    if (s->index > ADPCM_MAX_INDEX) s->index = ADPCM_MAX_INDEX;
    const int32_t d = ((static_cast<int32_t>(code & 7) * 2 + 1) * step) >> 3;
    int32_t p = (code & 8) ? s->predictor - d : s->predictor + d;
    if (p < -32768) p = -32768;
    if (p > 32767) p = 32767;
    s->predictor = p;
    return p;
}
