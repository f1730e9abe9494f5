/*
 * Turns fence points into a wall profile and its file bytes. ParsePoints reads the points from
 * text, BuildProfile sorts them by the angle PointAngle gives and closes the circle, Encode lays
 * the profile out as bytes, and WriteFile stores those. The steps that can fail return false and
 * leave a message in error.
 */
#include "tools/bndwrite/bndwriter.h"

#include <algorithm>
#include <sstream>

#include "engine/platform/le.h"
#include "foundation/intmath.h"
#include "tools/toolfiles/toolfiles.h"

namespace bndw {

// The z offset goes first and the x offset second, in the y, x order of atan2, both taken from
// BND_CENTRE.
int32_t PointAngle(int16_t x, int16_t z) {
    return fixed_atan2_fine(static_cast<int16_t>(z - BND_CENTRE), static_cast<int16_t>(x - BND_CENTRE));
}

bool BuildProfile(const std::vector<Point>& points, BndProfile& out, std::string& error) {
    // One of the BND_POINTS slots is held back for the closing point added below.
    if (points.size() < 3 || points.size() > BND_POINTS - 1) {
        error = "a profile has 3 to " + std::to_string(BND_POINTS - 1) + " points, not " +
                std::to_string(points.size());
        return false;
    }
    struct Angled {
        int32_t angle;
        Point p;
    };
    std::vector<Angled> sorted;
    for (const Point& p : points) sorted.push_back({PointAngle(p.x, p.z), p});
    std::stable_sort(sorted.begin(), sorted.end(), [](const Angled& a, const Angled& b) { return a.angle < b.angle; });
    // After the sort equal angles are neighbours, so comparing adjacent pairs finds every
    // duplicate.
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].angle == sorted[i - 1].angle) {
            error = "two points at angle " + std::to_string(sorted[i].angle);
            return false;
        }
    }
    // If the first point lies at angle 100, the last entry is the same point at 100 +
    // BND_FULL_CIRCLE.
    sorted.push_back({sorted.front().angle + BND_FULL_CIRCLE, sorted.front().p});
    out = {};
    for (int i = 0; i < BND_POINTS; ++i) {
        if (i < static_cast<int>(sorted.size())) {
            out.angle[i] = sorted[i].angle;
            out.x[i] = sorted[i].p.x;
            out.z[i] = sorted[i].p.z;
            out.height[i] = sorted[i].p.height;
        } else {
            // Only the angle marks an unused slot; its other fields keep what the reset above gave
            // them.
            out.angle[i] = -1;
        }
    }
    return true;
}

std::vector<uint8_t> Encode(const BndProfile& profile) {
    std::vector<uint8_t> bytes(BND_FILE_SIZE);
    for (int i = 0; i < BND_POINTS; ++i) {
        // The fields are stored as separate arrays, not point by point: slot 3 has its angle 12
        // bytes into the angle array and its x 6 bytes into the x array. The unsigned casts keep
        // the bit pattern, so -1 is stored as four FF bytes.
        LE_Put32(&bytes[BND_ANGLE_AT + 4 * i], static_cast<uint32_t>(profile.angle[i]));
        LE_Put16(&bytes[BND_X_AT + 2 * i], static_cast<uint16_t>(profile.x[i]));
        LE_Put16(&bytes[BND_HEIGHT_AT + 2 * i], static_cast<uint16_t>(profile.height[i]));
        LE_Put16(&bytes[BND_Z_AT + 2 * i], static_cast<uint16_t>(profile.z[i]));
    }
    return bytes;
}

bool WriteFile(const std::string& path, const BndProfile& profile, std::string& error) {
    if (toolfiles::WriteWhole(path, Encode(profile))) return true;
    error = "cannot write " + path;
    return false;
}

bool ParsePoints(const std::string& text, std::vector<Point>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        long x, z, height;
        std::string rest;
        // Reading into long lets the range be tested before the values are narrowed. Any fourth
        // field is refused, even a trailing "# note". Points are appended to out, which is not
        // cleared first.
        if (!(fields >> x >> z >> height) || (fields >> rest) || x < -32768 || x > 32767 || z < -32768 ||
            z > 32767 || height < -32768 || height > 32767) {
            error = "line " + std::to_string(number) + ": expected \"x z height\" in 16-bit inches";
            return false;
        }
        out.push_back({static_cast<int16_t>(x), static_cast<int16_t>(z), static_cast<int16_t>(height)});
    }
    return true;
}

}  // namespace bndw
