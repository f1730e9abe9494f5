// Writes ballpark wall profiles (.BND) from fence points, and reads the point
// lists that bndwrite takes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "onfield/bndfile.h"

namespace bndw {

struct Point {
    int16_t x, z;    // field inches
    int16_t height;  // wall height in inches
};

// The angle of a ground point round the park centre, as the game measures it.
int32_t PointAngle(int16_t x, int16_t z);

// A profile from at least 3 fence points in any order: each takes its angle, the
// points go in ascending order, and a last point one full circle after the first
// repeats it, so every angle from the first point on has its pair of points.
// Angles after the list are -1. Fails on fewer than 3 or more than 127 points and
// on two points at one angle.
bool BuildProfile(const std::vector<Point>& points, BndProfile& out, std::string& error);

// The 1,280 file bytes of a profile.
std::vector<uint8_t> Encode(const BndProfile& profile);

// Writes the file whole (through a temporary name).
bool WriteFile(const std::string& path, const BndProfile& profile, std::string& error);

// Lines "x z height"; blank lines and lines starting with '#' are skipped.
bool ParsePoints(const std::string& text, std::vector<Point>& out, std::string& error);

}  // namespace bndw
