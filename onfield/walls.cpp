#include "onfield/walls.h"

#include <cstdio>

#include "engine/platform/le.h"
#include "foundation/fatal.h"
#include "foundation/gamefile.h"
#include "foundation/intmath.h"
#include "foundation/stream_hold.h"
#include "foundation/teams.h"
#include "league/park.h"

BndProfile ballpark_walls;
int16_t wall_point_count;
int16_t wall_inner_radius = 32767;

namespace {

constexpr int NO_PARK = -1;
int last_park = NO_PARK;

int16_t from_centre(int v) { return static_cast<int16_t>(v - BND_CENTRE); }

int32_t centre_distance(int x, int z) { return approx_distance(from_centre(x), from_centre(z)); }

int32_t point_angle(int16_t x, int16_t z) { return fixed_atan2_fine(from_centre(z), from_centre(x)); }

void parse(const uint8_t* bytes, BndProfile* out) {
    for (int i = 0; i < BND_POINTS; ++i) {
        out->angle[i] = static_cast<int32_t>(LE_Get32(bytes + BND_ANGLE_AT + 4 * i));
        out->x[i] = static_cast<int16_t>(LE_Get16(bytes + BND_X_AT + 2 * i));
        out->height[i] = static_cast<int16_t>(LE_Get16(bytes + BND_HEIGHT_AT + 2 * i));
        out->z[i] = static_cast<int16_t>(LE_Get16(bytes + BND_Z_AT + 2 * i));
    }
}

}  // namespace

void reset_ballpark_walls() {
    last_park = NO_PARK;
    wall_point_count = 0;
    wall_inner_radius = 32767;
}

void load_ballpark_walls(int8_t park) {
    const int index = park_index(park);
    if (index == last_park) return;
    char name[32];
    std::snprintf(name, sizeof name, "BND\\%s.BND", team_asset_prefixes[index]);
    char failure[96];
    uint8_t bytes[BND_FILE_SIZE];
    IoHandle* file = open_game_file(name, GAME_FILE_READ);
    if (!file) {
        std::snprintf(failure, sizeof failure, "Couldn't open the wall profile %s.", name);
        fatal_error(failure, -1);
    }
    stream_hold_begin();
    const int32_t got = IO_Read(file, bytes, static_cast<int32_t>(BND_FILE_SIZE));
    stream_hold_end();
    IO_Close(file);
    if (got != static_cast<int32_t>(BND_FILE_SIZE)) {
        std::snprintf(failure, sizeof failure, "The wall profile %s is shorter than %d bytes.", name,
                      static_cast<int>(BND_FILE_SIZE));
        fatal_error(failure, -1);
    }
    BndProfile profile;
    parse(bytes, &profile);
    int count = 0;
    while (count < BND_POINTS && profile.angle[count] >= 0) ++count;
    if (count < 3) {
        std::snprintf(failure, sizeof failure, "The wall profile %s has fewer than 3 points.", name);
        fatal_error(failure, -1);
    }
    int32_t nearest = 32767;
    for (int i = 0; i < count; ++i) {
        if (profile.x[i] >= 0 && profile.z[i] >= 0) {
            const int32_t d = centre_distance(profile.x[i], profile.z[i]);
            if (d < nearest) nearest = d;
        }
    }
    ballpark_walls = profile;
    wall_point_count = static_cast<int16_t>(count);
    wall_inner_radius = static_cast<int16_t>(nearest * 15 / 16);
    last_park = index;
}

WallBracket wall_angle_bracket(int32_t angle) {
    const BndProfile& w = ballpark_walls;
    int i = 0, j = 1;
    while (j < wall_point_count) {
        if (w.angle[i] <= angle && angle < w.angle[j]) return {i, j};
        i = j;
        ++j;
    }
    return {i, 0};
}

bool beyond_wall(int16_t x, int16_t z) {
    if (wall_point_count == 0) return false;
    if (x > 0 && z > 0 && centre_distance(x, z) < wall_inner_radius) return false;
    const BndProfile& w = ballpark_walls;
    const WallBracket b = wall_angle_bracket(point_angle(x, z));
    const int16_t to_point = fixed_atan2(static_cast<int16_t>(z - w.z[b.i]), static_cast<int16_t>(x - w.x[b.i]));
    const int16_t along = fixed_atan2(static_cast<int16_t>(w.z[b.j] - w.z[b.i]), static_cast<int16_t>(w.x[b.j] - w.x[b.i]));
    int side = to_point - along;
    if (side < 0) side += 360;
    return side > 180;
}

int wall_point_on_ray(int16_t x, int16_t z, int16_t* wx, int16_t* wz) {
    if (wall_point_count == 0) return 0;
    const BndProfile& w = ballpark_walls;
    const int32_t a = point_angle(x, z);
    const WallBracket b = wall_angle_bracket(a);
    const int64_t span = static_cast<int64_t>(w.angle[b.j]) - w.angle[b.i];
    if (span == 0) return 0;
    const int64_t t = static_cast<int32_t>(256 * (static_cast<int64_t>(a) - w.angle[b.i]) / span);
    const int16_t fx = static_cast<int16_t>(w.x[b.i] + (w.x[b.j] - w.x[b.i]) * t / 256);
    const int16_t fz = static_cast<int16_t>(w.z[b.i] + (w.z[b.j] - w.z[b.i]) * t / 256);
    *wx = fx;
    *wz = fz;
    return centre_distance(fx, fz) <= centre_distance(x, z) ? 1 : 0;
}
