// Wall profiles for tests and benchmarks, written with the wall profile writer
// into a game folder (a profile that cannot be built throws std::runtime_error).
#pragma once
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/teams.h"
#include "tests/support/io_files.h"
#include "tools/bndwrite/bndwriter.h"

namespace wallfix {

// `count` fence points on a circle of `radius` inches round the park centre,
// the first at angle 0.
inline std::vector<bndw::Point> Circle(int radius, int count, int16_t height = 96) {
    std::vector<bndw::Point> out;
    for (int k = 0; k < count; ++k) {
        const double a = 2 * M_PI * k / count;
        out.push_back({static_cast<int16_t>(std::lround(BND_CENTRE + radius * std::cos(a))),
                       static_cast<int16_t>(std::lround(BND_CENTRE + radius * std::sin(a))), height});
    }
    return out;
}

inline std::string ProfilePath(const std::string& root, int park) {
    return root + "BND/" + team_asset_prefixes[park] + ".BND";
}

inline void WriteBytes(const std::string& root, int park, const std::vector<uint8_t>& bytes) {
    ioenv::WriteFile(ProfilePath(root, park), bytes);
}

inline void WriteProfile(const std::string& root, int park, const std::vector<bndw::Point>& points) {
    BndProfile profile;
    std::string error;
    if (!bndw::BuildProfile(points, profile, error)) throw std::runtime_error("wall profile: " + error);
    WriteBytes(root, park, bndw::Encode(profile));
}

}  // namespace wallfix
