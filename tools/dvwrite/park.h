// A park scene for the 3D engine's benchmark and pictures: a textured ground
// grid, a ring of outfield wall and sloping textured stands, split into state
// groups with bounding boxes as a stadium model is.
#pragma once
#include <cstdint>

#include "tools/dvwrite/scene.h"

namespace dvw {

struct ParkLayout {
    uint32_t grid = 24;          // ground cells a side
    float ground = 12000.0f;     // inches across
    uint32_t segments = 96;      // of the wall and of the stands
    float wall_radius = 4200.0f;
    float wall_height = 120.0f;
    float stand_radius = 5600.0f;
    float stand_height = 1800.0f;
    uint32_t texture = 64;  // texels a side, 8 bits
    uint32_t groups = 4;    // state groups each of ground, wall and stands
};

// Adds the park as a model named `name` and returns its index.
int32_t AddPark(Database& db, const ParkLayout& layout = {}, const std::string& name = "park");

}  // namespace dvw
