// The ballpark wall profile file "BND\" + park prefix + ".BND" as it lies on disk:
// 1,280 little-endian bytes. Shared by the wall reader and the data tools.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int BND_POINTS = 128;
constexpr size_t BND_FILE_SIZE = 1280;

// Offsets of the four columns: the angle of each point round the park centre in
// 1/256 degree (i32, ascending; the list ends at the first negative angle or
// after 128), then x, the wall height and z of each point (i16, inches).
constexpr size_t BND_ANGLE_AT = 0x000;
constexpr size_t BND_X_AT = 0x200;
constexpr size_t BND_HEIGHT_AT = 0x300;
constexpr size_t BND_Z_AT = 0x400;

// The profile as parsed: the file's four columns.
struct BndProfile {
    int32_t angle[BND_POINTS];
    int16_t x[BND_POINTS];
    int16_t height[BND_POINTS];
    int16_t z[BND_POINTS];
};
static_assert(sizeof(BndProfile) == BND_FILE_SIZE);
static_assert(offsetof(BndProfile, x) == BND_X_AT);
static_assert(offsetof(BndProfile, height) == BND_HEIGHT_AT);
static_assert(offsetof(BndProfile, z) == BND_Z_AT);

// Angles are measured round the park centre in field inches, as the angle of
// (z - 1440, x - 1440): 0 towards +x (right field), a full circle 92,160.
constexpr int16_t BND_CENTRE = 1440;
constexpr int32_t BND_FULL_CIRCLE = 92160;
