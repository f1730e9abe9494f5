// Little-endian words at any alignment, for file bytes.
#pragma once
#include <cstdint>
#include <cstring>

// Both bytes promote to int, so the shift cannot overflow. Bytes 34 12 give 0x1234 on a host of
// either byte order.
inline uint16_t LE_Get16(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline uint32_t LE_Get32(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    // Each byte is widened to unsigned before shifting, because a top byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

inline float LE_GetF32(const void* p) {
    uint32_t w = LE_Get32(p);
    float f;
    // The bit pattern is copied because reading the word through a float pointer would break the
    // aliasing rules.
    std::memcpy(&f, &w, sizeof f);
    return f;
}

inline void LE_Put16(void* p, uint16_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

inline void LE_Put32(void* p, uint32_t v) {
    uint8_t* b = static_cast<uint8_t*>(p);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
