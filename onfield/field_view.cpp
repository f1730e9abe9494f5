/*
 * Chooses camera views that keep a play in sight. Points of interest go into an end-marked list;
 * place_camera_for_points computes a position behind them, while search_view tries steps between
 * two views until the points fit. frame_fielding_play ties this together: from the mode, the
 * predicted flight and the role of the chasing fielder it picks a computed or fixed view and
 * starts the camera move. Fixed views also stand in where a computed position would lie beyond the
 * wall.
 */
#include "onfield/field_view.h"
#include "foundation/options.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/flight.h"
#include "onfield/script_builtins.h"
#include "onfield/walls.h"

#include "foundation/intmath.h"
#include "onfield/walls.h"

namespace {

bool is_end(const GroundPoint& p) { return p.x == POINT_LIST_END.x && p.z == POINT_LIST_END.z; }

int32_t home_distance(const GroundPoint& p) { return approx_distance(p.x, p.z); }

constexpr PlacedCamera DEFAULT_PLACEMENT = {3600, 480, 3600, 13, 225, false};
constexpr int16_t PLACED_PITCH = 13;
constexpr int16_t PLACED_HEIGHT = 144;

// Degrees are clamped to 0..90 so that the index stays within that part of the table.
int32_t tan_q8(int32_t degrees) { return tan_table[degrees < 0 ? 0 : degrees > 90 ? 90 : degrees]; }

}  // namespace

void clear_points(PointList* list) { list->p[0] = POINT_LIST_END; }

int point_count(const PointList* list) {
    int n = 0;
    while (n < POINT_LIST_SIZE && !is_end(list->p[n])) ++n;
    return n;
}

void add_point(PointList* list, int16_t x, int16_t z) {
    const int n = point_count(list);
    // The end marker needs a slot of its own, so a full list holds one point less than
    // POINT_LIST_SIZE and further points are dropped. The list must have been cleared before its
    // first use.
    if (n + 1 >= POINT_LIST_SIZE) return;
    list->p[n] = {x, z};
    list->p[n + 1] = POINT_LIST_END;
}

// Returns whole points, not just coordinates, so each extreme keeps its other coordinate too. For
// an empty list the four stay at the end marker.
PointExtremes point_extremes(const PointList* list) {
    const int n = point_count(list);
    PointExtremes e = {POINT_LIST_END, POINT_LIST_END, POINT_LIST_END, POINT_LIST_END};
    for (int i = 0; i < n; ++i) {
        const GroundPoint& p = list->p[i];
        if (i == 0 || p.x < e.min_x.x) e.min_x = p;
        if (i == 0 || p.z < e.min_z.z) e.min_z = p;
        if (i == 0 || p.x > e.max_x.x) e.max_x = p;
        if (i == 0 || p.z > e.max_z.z) e.max_z = p;
    }
    return e;
}

bool farthest_point(const PointList* list, GroundPoint* out) {
    const int n = point_count(list);
    // The test for i == 0 comes first so that *out is not read before it has been written; an
    // empty list leaves it untouched.
    for (int i = 0; i < n; ++i)
        if (i == 0 || home_distance(list->p[i]) > home_distance(*out)) *out = list->p[i];
    return n > 0;
}

bool bearing_range(GroundPoint from, const PointList* list, BearingRange* out) {
    bool any = false;
    const int n = point_count(list);
    for (int i = 0; i < n; ++i) {
        const GroundPoint& p = list->p[i];
        // A point equal to the origin of the bearings has no direction, so it is skipped. If
        // nothing else is in the list the result is false and *out stays unset.
        if (p.x == from.x && p.z == from.z) continue;
        const int16_t b = fixed_atan2(static_cast<int16_t>(p.z - from.z), static_cast<int16_t>(p.x - from.x));
        if (!any || b > out->max_bearing) {
            out->max_bearing = b;
            out->max_point = p;
        }
        if (!any || b < out->min_bearing) {
            out->min_bearing = b;
            out->min_point = p;
        }
        any = true;
    }
    return any;
}

bool max_projection(const PointList* list, int32_t cos_q8, int32_t sin_q8, int32_t* value, GroundPoint* point) {
    const int n = point_count(list);
    for (int i = 0; i < n; ++i) {
        const GroundPoint& p = list->p[i];
        // The result keeps the 8 fraction bits of the cosine and sine: 1080 inches straight along
        // the direction give 276480.
        const int32_t v = p.x * cos_q8 + p.z * sin_q8;
        if (i == 0 || v > *value) {
            *value = v;
            *point = p;
        }
    }
    return n > 0;
}

// Treats margin as half the angle of view. The point farthest from home is the apex from which the
// bearings to the other points are taken. A narrow spread is simply centred; a wide one needs the
// apex moved back. The camera then stands behind the apex, raised if the wall is in between. Lists
// without two distinct points get the default placement.
PlacedCamera place_camera_for_points(const PointList* list, int16_t margin) {
    GroundPoint far;
    BearingRange r;
    if (!farthest_point(list, &far) || !bearing_range(far, list, &r) || r.max_bearing - r.min_bearing < 0)
        return DEFAULT_PLACEMENT;

    GroundPoint base = far;
    int32_t yaw;
    const int32_t spread = r.max_bearing - r.min_bearing;
    if (spread > 2 * margin) {
        int32_t edge, turn;
        // One edge of the view is laid through the farthest point and the end of the range nearer
        // home, and the yaw turns inward from it by margin. The direction in turn is perpendicular
        // to the opposite edge and points out of the view.
        if (home_distance(r.min_point) <= home_distance(r.max_point)) {
            edge = r.min_bearing;
            yaw = r.min_bearing + margin;
            turn = r.min_bearing + 2 * margin + 90;
        } else {
            edge = r.max_bearing;
            yaw = r.max_bearing - margin;
            turn = r.max_bearing - 2 * margin - 90;
        }
        int32_t c, s;
        fixed_cos_sin_q8(turn, &c, &s);
        int32_t largest;
        GroundPoint at;
        if (!max_projection(list, c, s, &largest, &at)) return DEFAULT_PLACEMENT;
        const int32_t sine = fixed_sin_q8(wrap_degrees(2 * margin));
        if (sine != 0) {
            // Moving back along the first edge by d shifts the opposite edge outward by d times
            // the sine of the full angle, so the overhang is divided by that sine. Both carry 8
            // fraction bits, which cancel. With margin 30, a point 100 inches outside moves the
            // apex back about 115.
            const int32_t back = (largest - (far.x * c + far.z * s)) / sine;
            offset_by_angle(wrap_degrees(edge + 180), static_cast<int16_t>(back), &base.x, &base.z);
        }
    } else {
        yaw = (r.min_bearing + r.max_bearing) / 2;
    }

    const int32_t near = near_ground_distance(margin, PLACED_PITCH, PLACED_HEIGHT);
    int32_t height = PLACED_HEIGHT;
    int16_t wx, wz;
    if (wall_point_on_ray(base.x, base.z, &wx, &wz)) {
        const int32_t past = approx_distance(static_cast<int16_t>(base.x - wx), static_cast<int16_t>(base.z - wz));
        // Raises the camera in proportion to how far the apex lies from the wall point, so that it
        // can look over. For margin 30 the angle is 30 * 400 / 640 + 13 = 31 degrees.
        height += tan_q8(margin * 400 / 640 + PLACED_PITCH) * past >> 8;
    }
    PlacedCamera out;
    out.x = base.x;
    out.z = base.z;
    offset_by_angle(wrap_degrees(yaw + 180), static_cast<int16_t>(near), &out.x, &out.z);
    out.y = static_cast<int16_t>(height);
    out.pitch = PLACED_PITCH;
    // Bearings here run from the x axis towards z, camera yaw from the z axis towards x: bearing
    // 45 stays 45, while 180 becomes 450 - 180 = 270.
    out.yaw = wrap_degrees(yaw <= 90 ? 90 - yaw : 450 - yaw);
    out.placed = true;
    return out;
}

CameraView corner_view(int16_t x, int16_t z) {
    const bool far_x = x >= 520, far_z = z >= 520;
    // The split at 520 on each axis gives presets 3, 4, 5 and 6 for the corners at first, second,
    // third and home.
    const int preset = far_x && !far_z ? 3 : far_x && far_z ? 4 : !far_x && far_z ? 5 : 6;
    return camera_presets[preset];
}

// Walks from *camera towards end and takes the first view that shows both corners, leaving the
// choice in *camera as well. The starting view is tried first. The end view is the fallback and is
// taken without a test, also when steps is 0.
CameraView search_view(int steps, const PointList* list, CameraView* camera, const CameraView& end) {
    const PointExtremes e = point_extremes(list);
    // The corners pair separate extremes, so they span the box around the list and need not be
    // points of it.
    const FieldPoint corners[2] = {{e.min_x.x, 0, e.min_z.z}, {e.max_x.x, 0, e.max_z.z}};
    const CameraView start = *camera;
    const int32_t from[7] = {start.x, start.y, start.z, start.pitch, start.yaw, start.roll, start.fov};
    const int32_t to[7] = {end.x, end.y, end.z, end.pitch, end.yaw, end.roll, end.fov};
    int32_t value[7], step[7];
    for (int a = 0; a < 7; ++a) {
        value[a] = from[a] * 256;
        // Steps carry 8 fraction bits so that small changes are not lost: a height going from 36
        // to 3120 in 10 steps rises by about 308.4, and the second view tried is at 344.
        step[a] = steps > 0 ? (to[a] - from[a]) * 256 / steps : 0;
    }
    for (int k = 0; k < steps; ++k) {
        const CameraView c = {static_cast<int16_t>(value[0] >> 8), static_cast<int16_t>(value[1] >> 8),
                              static_cast<int16_t>(value[2] >> 8), static_cast<int16_t>(value[3] >> 8),
                              static_cast<int16_t>(value[4] >> 8), static_cast<int16_t>(value[5] >> 8),
                              static_cast<int16_t>(value[6] >> 8)};
        bool seen = true;
        for (const FieldPoint& p : corners)
            seen = seen && point_visible_from(p, c.x, c.y, c.z, c.pitch, c.yaw, 0, c.fov);
        if (seen) return *camera = c;
        for (int a = 0; a < 7; ++a) value[a] += step[a];
    }
    return *camera = end;
}

namespace {

constexpr uint8_t VIEW_HOME_PLATE = 1;
constexpr int16_t FRAME_MARGIN = 30;
constexpr int THIRD_BASE_ROLE = 6;

void move_to_view(const CameraView& v, uint32_t frames, uint32_t delay, uint32_t spare) {
    camera_move_towards(v.x, v.y, v.z, v.pitch, v.yaw, v.roll, v.fov, static_cast<int16_t>(frames), 0, 0, 0, 0, 0, 0,
                        static_cast<int16_t>(spare), static_cast<int16_t>(delay));
}

// The field of view of 60 is twice FRAME_MARGIN; the placement assumes this angle, so the two have
// to change together.
CameraView placed_view(const PlacedCamera& c) { return {c.x, c.y, c.z, c.pitch, c.yaw, 0, 60}; }

// Without a chaser the role is 0, which leads the callers to their general fallback view.
int chaser_role() {
    const Actor* c = chasing_actor();
    return c ? c->motion->role : 0;
}

}  // namespace

PlacedCamera frame_points(uint32_t include_bases, int16_t x, int16_t z, uint32_t deep) {
    PointList list;
    clear_points(&list);
    add_point(&list, x, z);
    if (deep) {
        add_point(&list, predicted_landing.x, predicted_landing.z);
        add_point(&list, predicted_wall_or_rest.x, predicted_wall_or_rest.z);
    }
    add_point(&list, predicted_landing.x, predicted_landing.z);
    if (include_bases) {
        add_point(&list, 1080, 0);
        add_point(&list, 1080, 1080);
        add_point(&list, 0, 1080);
    }
    if (ball_actor) add_point(&list, ball_actor->motion->x, ball_actor->motion->z);
    // Points that coincide do no harm, but if the list holds no two distinct ones the default
    // placement comes back.
    return place_camera_for_points(&list, FRAME_MARGIN);
}

CameraView place_with_fallback(uint32_t include_bases, int16_t x, int16_t z, uint32_t deep, const CameraView& fallback) {
    const PlacedCamera c = frame_points(include_bases, x, z, deep);
    // Only the computed position is checked against the wall; the fallback is used as given.
    return beyond_wall(c.x, c.z) ? fallback : placed_view(c);
}

CameraView catcher_play_view() {
    PointList list;
    clear_points(&list);
    add_point(&list, 0, 0);
    if (catcher_actor) add_point(&list, catcher_actor->motion->x, catcher_actor->motion->z);
    if (ball_actor) add_point(&list, ball_actor->motion->x, ball_actor->motion->z);
    add_point(&list, predicted_wall_or_rest.x, predicted_wall_or_rest.z);
    add_point(&list, predicted_landing.x, predicted_landing.z);
    // The search begins low and close behind home and climbs backwards along the same diagonal, so
    // the closest tried view that shows the play wins.
    CameraView from{-215, 36, -215, -2, 45, 0, 40};
    const CameraView to{-2500, 3120, -2500, 35, 45, 0, 45};
    return search_view(10, &list, &from, to);
}

// The tests run from special to general, and the early ones return: a human at bat keeps his own
// camera, and the home-plate option overrides every mode. Mode 0 then skips the foul-side tests
// and goes straight to a corner preset.
void frame_fielding_play(int16_t x, int16_t z, uint32_t mode, uint32_t deep, uint32_t delay, uint32_t frames,
                         uint32_t spare) {
    if (program_state == PS_HUMAN_BATS) return;
    if (game_options.view == VIEW_HOME_PLATE) {
        if (ball_actor && ball_actor->motion->action == BALL_BATTED)
            hit_camera_fixed_view();
        else
            move_to_view({-1000, 600, -1000, 15, 45, 0, 45}, 25, delay, spare);
        return;
    }
    const int role = chaser_role();
    if (mode != 0) {
        const FlightPoint& rest = predicted_wall_or_rest;
        // True for a flight ending behind home or just outside either foul line: (-50, 300)
        // qualifies, while (-50, 2000) goes on to the target tests below. The chaser's role then
        // picks the fallback side.
        if ((rest.x < 0 && rest.z < 1200) || (rest.z < 0 && rest.x < 1200)) {
            CameraView v;
            if (role == ROLE_FIRST_BASE)
                v = place_with_fallback(1, x, z, deep, {2468, 556, 80, 15, 275, 0, 60});
            else if (role == THIRD_BASE_ROLE)
                v = place_with_fallback(1, x, z, deep, {80, 556, 2468, 15, 175, 0, 60});
            else if (role == ROLE_CATCHER)
                v = catcher_play_view();
            else
                v = place_with_fallback(1, x, z, deep, {-1000, 600, -1000, 15, 45, 0, 45});
            move_to_view(v, frames, delay, spare);
            return;
        }
        const ActorMotion* b = ball_actor ? ball_actor->motion : nullptr;
        // A negative target x lies outside the line from home to third, a negative target z
        // outside the line from home to first; each has its own high fallback view.
        if (b && b->target_x < 0) {
            move_to_view(place_with_fallback(0, x, z, deep, {-130, 1380, 5174, 35, 165, 0, 60}), frames, delay, spare);
            return;
        }
        if (b && b->target_z < 0) {
            move_to_view(place_with_fallback(0, x, z, deep, {5174, 1380, -130, 35, 275, 0, 60}), frames, delay, spare);
            return;
        }
    }
    CameraView v{};
    switch (mode) {
        case 0: v = corner_view(x, z); break;
        case 1:
            // A landing inside the square of the bases gets a fallback suited to the chaser, in
            // case the computed camera ends up beyond the wall. Deeper landings use the computed
            // view without that check.
            if (predicted_landing.x < 1080 && predicted_landing.z < 1080) {
                CameraView fallback{1988, 556, 1988, 15, 225, 0, 60};
                if (role == ROLE_CATCHER) fallback = {-1000, 600, -1000, 15, 45, 0, 60};
                if (role == ROLE_FIRST_BASE) fallback = {2468, 556, 80, 15, 275, 0, 60};
                if (role == THIRD_BASE_ROLE) fallback = {80, 556, 2468, 15, 175, 0, 60};
                v = place_with_fallback(0, x, z, deep, fallback);
            } else {
                v = placed_view(frame_points(0, x, z, deep));
            }
            break;
        // Frames just the given point and the three bases, leaving out the ball and its predicted
        // flight.
        case 4: {
            PointList list;
            clear_points(&list);
            add_point(&list, x, z);
            add_point(&list, 1080, 0);
            add_point(&list, 1080, 1080);
            add_point(&list, 0, 1080);
            v = placed_view(place_camera_for_points(&list, FRAME_MARGIN));
            break;
        }
        default: v = placed_view(frame_points(1, x, z, deep)); break;
    }
    move_to_view(v, frames, delay, spare);
}
