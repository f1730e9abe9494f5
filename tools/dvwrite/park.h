// A park scene for the 3D engine's benchmark and pictures: a textured ground
// grid, a ring of outfield wall and sloping textured stands, split into state
// groups with bounding boxes as a stadium model is.
#pragma once
#include <cstdint>

#include "engine/math/vecmath.h"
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

// The camera the park is looked at with: 300 inches up at x = z = -450,
// pitched down 10 degrees, turned `heading` degrees from the z axis towards x.
// A world-to-view matrix (column vectors; the view looks along -z).
Matrix4 ParkCamera(float heading_degrees);
constexpr float kParkFieldOfView = 0.8098f;  // radians across the wider side
constexpr float kParkNear = 10.0f;
constexpr float kParkFar = 100000.0f;

// Adds the park as a model named `name` and returns its index.
int32_t AddPark(Database& db, const ParkLayout& layout = {}, const std::string& name = "park");

}  // namespace dvw
