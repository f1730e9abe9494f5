/*
 * Loads a ballpark's wall as a ring of points around a centre and answers questions about it:
 * whether a point is beyond it, where a ray from the centre meets it, and what a ball does on
 * reaching it. The queries share one pattern: the point's angle about the centre picks two
 * neighbouring wall points, and the segment between them stands for the wall. load_ballpark_walls
 * must run first; with no points loaded the queries report no wall.
 */
#include "onfield/walls.h"

#include <cstdio>

#include "engine/platform/le.h"
#include "foundation/fatal.h"
#include "foundation/gamefile.h"
#include "foundation/intmath.h"
#include "foundation/stream_hold.h"
#include "foundation/teams.h"
#include "league/park.h"
#include "onfield/actors.h"

BndProfile ballpark_walls;
int16_t wall_point_count;
// In the quadrant where x and z are positive, points nearer the centre than this count as inside
// without any angle work.
int16_t wall_inner_radius = 32767;

namespace {

constexpr int NO_PARK = -1;
// The park now loaded, so that asking for it again costs no file access.
int last_park = NO_PARK;

int16_t from_centre(int v) { return static_cast<int16_t>(v - BND_CENTRE); }

int32_t centre_distance(int x, int z) { return approx_distance(from_centre(x), from_centre(z)); }

// Must be in the same units and from the same zero as the file's angles, since the two are
// compared directly.
int32_t point_angle(int16_t x, int16_t z) { return fixed_atan2_fine(from_centre(z), from_centre(x)); }

// Each field is stored as a block of its own, little-endian: 32-bit angles, 16-bit coordinates and
// heights.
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
    // Forgetting the park makes the next load read the file again, even for the same one.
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
    // The list ends at the first negative angle or when the table is full.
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
    // A straight segment can pass nearer the centre than either of its ends, so the radius is
    // drawn in by a sixteenth: 1600 becomes 1500.
    wall_inner_radius = static_cast<int16_t>(nearest * 15 / 16);
    last_park = index;
}

// Expects rising angles. With points at 10, 100 and 200, an angle of 150 gives {1, 2}, while 250
// and 5 both give {2, 0}, the segment that closes the ring.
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
    // The angle from the segment's direction to the point, brought into 0..359. Over 180 is the
    // outer side: along = 90 and to_point = 45 give 315, beyond. A point exactly on the line, at 0
    // or 180, is not beyond.
    int side = to_point - along;
    if (side < 0) side += 360;
    return side > 180;
}

// Returns 1 when the wall is no farther from the centre than the point. The outputs are also
// written for a 0 of that kind, but stay untouched with no wall loaded or a segment of no angular
// width.
int wall_point_on_ray(int16_t x, int16_t z, int16_t* wx, int16_t* wz) {
    if (wall_point_count == 0) return 0;
    const BndProfile& w = ballpark_walls;
    const int32_t a = point_angle(x, z);
    const WallBracket b = wall_angle_bracket(a);
    const int64_t span = static_cast<int64_t>(w.angle[b.j]) - w.angle[b.i];
    if (span == 0) return 0;
    // The share of the segment in 1/256: between angles 100 and 300, 150 gives 64, a quarter.
    const int64_t t = static_cast<int32_t>(256 * (static_cast<int64_t>(a) - w.angle[b.i]) / span);
    const int16_t fx = static_cast<int16_t>(w.x[b.i] + (w.x[b.j] - w.x[b.i]) * t / 256);
    const int16_t fz = static_cast<int16_t>(w.z[b.i] + (w.z[b.j] - w.z[b.i]) * t / 256);
    *wx = fx;
    *wz = fz;
    return centre_distance(fx, fz) <= centre_distance(x, z) ? 1 : 0;
}

namespace {

constexpr uint8_t OVER_FAIR = 1, OVER_FOUL = 2, WALL_FAIR = 3, WALL_FOUL = 4;
constexpr uint16_t REBOUND = 38;  // of 256

int16_t wrap(int32_t degrees) {
    // The remainder keeps the sign of its operand, so -30 stays -30 and needs the 360 added to
    // become 330.
    degrees %= 360;
    return static_cast<int16_t>(degrees < 0 ? degrees + 360 : degrees);
}

// cos and sin of whole degrees in 1/256.
void cos_sin(int32_t degrees, int32_t* c, int32_t* s) { fixed_cos_sin_q8(wrap(degrees), c, s); }

}  // namespace

uint8_t ball_wall_contact(Actor* ball) {
    ActorMotion& m = *ball->motion;
    if (!beyond_wall(m.x, m.z)) return 0;
    // Settled before the bounce moves the ball, so the result tells where it met the wall.
    const bool foul = m.x < 0 || m.z < 0;
    // A ball that was already beyond the wall at its start point is past the fence and cannot
    // bounce off it.
    if (beyond_wall(m.start_x, m.start_z)) return foul ? OVER_FOUL : OVER_FAIR;
    const BndProfile& w = ballpark_walls;
    const int32_t a = point_angle(m.x, m.z);
    const WallBracket b = wall_angle_bracket(a);
    const int64_t span = static_cast<int64_t>(w.angle[b.j]) - w.angle[b.i];
    if (span == 0) return 0;
    const int64_t t = 256 * (static_cast<int64_t>(a) - w.angle[b.i]) / span;
    const int64_t h = w.height[b.i] + t * (w.height[b.j] - w.height[b.i]) / 256;
    // A ball exactly at the height of the fence still strikes it.
    if (m.y > h) return foul ? OVER_FOUL : OVER_FAIR;

    // The ball strikes the fence: mirrored across the segment's line, its
    // horizontal velocity reflected about the segment's normal, 38/256 of it kept.
    const int16_t px = w.x[b.i], pz = w.z[b.i];
    const int16_t s = fixed_atan2(static_cast<int16_t>(w.z[b.j] - pz), static_cast<int16_t>(w.x[b.j] - px));
    const int16_t dx = static_cast<int16_t>(m.x - px), dz = static_cast<int16_t>(m.z - pz);
    const int16_t p = fixed_atan2(dz, dx);
    const int32_t d = approx_distance(dx, dz);
    int32_t c, sn;
    // Mirroring an angle p across a line at angle s gives 2s - p: with s = 90, 80 becomes 100,
    // back on the inner side at the same distance.
    cos_sin(2 * s - p, &c, &sn);
    m.x = static_cast<int16_t>(px + d * c / 256);
    m.z = static_cast<int16_t>(pz + d * sn / 256);
    m.frac_x = m.frac_z = 0;
    // The reversed velocity is what gets mirrored about the normal. With the wall at s = 90 and
    // the ball moving at angle 0, v is 180 and the result 360 - 180 = 180, straight back.
    const int16_t v = fixed_atan2(static_cast<int16_t>(-m.vel_z), static_cast<int16_t>(-m.vel_x));
    const int32_t speed = approx_distance(m.vel_x, m.vel_z);
    cos_sin(2 * (s + 90) - v, &c, &sn);
    const int32_t vx = c * speed * REBOUND / 256, vz = sn * speed * REBOUND / 256;  // 1/256 inch per tick
    // The shift rounds down and the low byte makes up the rest, for negative values too: -3800
    // splits into -15 and 40, that is -15 + 40/256.
    m.vel_x = static_cast<int16_t>(vx >> 8);
    m.vel_frac_x = static_cast<uint16_t>(vx & 255);
    m.vel_z = static_cast<int16_t>(vz >> 8);
    m.vel_frac_z = static_cast<uint16_t>(vz & 255);
    // The vertical speed is scaled but keeps its sign, so a rising ball goes on rising.
    fix_mul(m.vel_y, m.vel_frac_y, 0, REBOUND, &m.vel_y, &m.vel_frac_y);
    return foul ? WALL_FOUL : WALL_FAIR;
}
