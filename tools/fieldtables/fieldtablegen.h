// The field table generator: the pitch curves from their description, and the
// sprite sets' reference frame sizes from the pose table, written as the
// constant tables the game compiles in (onfield/field_tables.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "onfield/field_tables.h"
#include "tools/animasm/animassembler.h"

namespace fieldtab {

// One knot of a curve: at `distance` inches from the mound the offsets are exact.
struct Knot {
    int distance;
    int lateral, vertical;
};

// By pitch type 1..9 (index type - 1) its knots; a type without knots does not curve.
using CurveSource = std::array<std::vector<Knot>, PITCH_CURVE_TYPES>;

// Reads lines "pitch <type> <distance>:<lateral>,<vertical> ..." ('#' starts a
// comment). A curve's knots ascend from distance 0 to PITCH_CURVE_POINTS - 1;
// each type is given once. False with the line and a reason otherwise.
bool ParseCurves(const std::string& text, CurveSource& out, std::string& error);

using Curve = std::array<std::array<int16_t, 2>, PITCH_CURVE_POINTS>;

// The offsets at every inch: a shape-preserving cubic through the knots of each
// offset (exact at the knots, no overshoot between them), rounded to whole inches.
Curve BuildCurve(const std::vector<Knot>& knots);

// Every set the pose table draws (players and umpires) at its nominal size; 0 x 0
// for the others.
std::array<SpriteRefSize, REFERENCE_SETS> ReferenceSizes(const animasm::PoseTable& poses);

// The C++ source of both tables.
std::string EmitTables(const CurveSource& curves, const std::array<SpriteRefSize, REFERENCE_SETS>& sizes,
                       const std::string& curve_file, const std::string& pose_file);

}  // namespace fieldtab
