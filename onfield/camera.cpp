/*
 * Keeps two cameras and one target view, and moves them once per frame in camera_update. A move
 * request stores its goal in camera_target at once and sets up camera_move, which then carries the
 * main camera there tick by tick, or in one cut when the length is 0. With the SMOOTH setting the
 * drawn view is the second camera, which chases camera_target itself and not the main camera's
 * path. Nothing moves until camera_update runs, and physics_step must already hold that frame's
 * ticks. The preset and view-cone tests at the end only read this state, as do the parameter
 * getters.
 */
#include "onfield/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/frame.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/projection.h"
#include "match/game_frame.h"
#include "onfield/events.h"
#include "onfield/interception.h"
#include "onfield/play_flow.h"
#include "onfield/walls.h"

// Each row is x, y, z, pitch, yaw, roll, field of view. Callers use the row number directly, so
// the order must stay. Row 0 also has a role in camera_move_towards, where leaving it with a large
// turn reverses the camera first.
const CameraView camera_presets[CAMERA_PRESETS] = {
    {-175, 36, -175, -2, 45, 0, 40},   {1060, 181, 1060, 8, 225, 0, 18}, {-500, 300, -500, 10, 45, 0, 60},
    {1512, 192, -432, 5, 315, 0, 60},  {1512, 192, 1512, 5, 225, 0, 60}, {-432, 192, 1512, 5, 135, 0, 60},
    {-432, 192, -432, 5, 45, 0, 60},   {1060, 181, 1060, 8, 225, 0, 18}, {1300, 450, 1300, 13, 225, 0, 30},
    {-1000, 600, -1000, 15, 45, 0, 60}, {-500, 300, -500, 10, 45, 0, 60}, {400, 350, 150, 10, 75, 0, 60},
    {400, 350, 400, 10, 45, 0, 60},    {150, 350, 400, 10, 15, 0, 60},
};

// The flight ends with radius 0 on its end centre, so its last point is (-500, 300, -500) with
// pitch 10, yaw 45 and field of view 60, the same view as presets 2 and 10.
const CameraPath batting_side_opening = {60, 360, 2, 225, 1800, 0, 1800, 1800, -500, -500, 648, 300, -2, 10, 45, 45};
// Ends in the same way on preset 8: (1300, 450, 1300), pitch 13, yaw 225, field of view 30.
// Changing one without the other would make a jump between them.
const CameraPath fielding_side_opening = {30, 360, 2, 90, 1650, 0, 1650, 1650, 1300, 1300, 96, 450, -6, 13, 225, 225};

CameraRecord camera_main;
SecondCameraRecord camera_second;
CameraTarget camera_target;
uint8_t camera_moving;
uint8_t camera_move_delay;
uint8_t camera_flip;
int32_t camera_second_jump;
uint8_t camera_changed;
CameraView camera_saved;
CameraMove camera_move;
CameraChase camera_chase;
uint8_t show_fence, show_stands_left = 1, show_stands_right = 1;

namespace {

constexpr uint8_t CAMERA_IMMEDIATE = 0;
constexpr uint8_t CAMERA_FAST = 1;
constexpr uint8_t CAMERA_SMOOTH = 2;
constexpr int16_t EV_CAMERA_HOLD = 132;  // while set, a running move waits

constexpr int32_t ONE = 256;
constexpr int32_t FULL_TURN = 360 * ONE;
constexpr int32_t HALF_TURN = 180 * ONE;

// Indexes the step and value arrays of CameraMove; the start and goal lists in camera_move_towards
// must keep this same order.
enum MoveAxis { AX_X, AX_Y, AX_Z, AX_PITCH, AX_YAW, AX_ROLL, AX_FOV };

bool smooth() { return game_options.camera_speed == CAMERA_SMOOTH; }

// The drawn camera's whole values.
CameraView drawn_view() {
    // The setting is read at each call, so a change of option switches the drawn camera at the
    // next query.
    if (smooth())
        return {camera_second.x, camera_second.y, camera_second.z, camera_second.pitch, camera_second.yaw,
                camera_second.roll, camera_second.fov};
    return {camera_main.x, camera_main.y, camera_main.z, camera_main.pitch, camera_main.yaw, camera_main.roll,
            camera_main.fov};
}

bool same_view(const CameraView& a, const CameraView& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.pitch == b.pitch && a.yaw == b.yaw && a.roll == b.roll &&
           a.fov == b.fov;
}

// The signed difference from `from` to `to` the shorter way round, in the angles' units.
int32_t shorter_turn(int32_t from, int32_t to, int32_t full) {
    // Both angles must lie within one turn of each other. From 350 to 10 with a full turn of 360,
    // d is -340 and becomes 20. An exact half turn keeps its sign.
    int32_t d = to - from;
    if (d > full / 2) d -= full;
    if (d < -full / 2) d += full;
    return d;
}

int32_t wrap_fine(int32_t a) {
    while (a < 0) a += FULL_TURN;
    while (a >= FULL_TURN) a -= FULL_TURN;
    return a;
}

// The parameters alternate whole and fraction, while CameraTarget groups the three wholes before
// the three fractions, so the values are reordered here.
void store_target(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw, int16_t yaw_frac,
                  int16_t roll, int16_t roll_frac, int16_t fov) {
    camera_target = {x, y, z, pitch, yaw, roll, pitch_frac, yaw_frac, roll_frac, fov};
}

// The arithmetic shift rounds down and the mask keeps a fraction of 0..255, so the pair also
// rebuilds negative values: -1 gives whole -1 and fraction 255, and -256 + 255 is -1.
int16_t whole(int32_t v) { return static_cast<int16_t>(v >> 8); }
int16_t fraction(int32_t v) { return static_cast<int16_t>(v & 255); }

// floor(sqrt(n)) for the 1/256-unit steps of the chase, whose squares pass 32 bits.
int64_t root(int64_t n) {
    // The floating-point root may round to a neighbouring integer; the two loops then bring it to
    // the exact floor.
    int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// a / b for 8.8 values (a x 256 / b, truncated), in 64 bits.
int64_t div88(int64_t a, int64_t b) { return a * ONE / b; }

// Moves `value` by `step` towards `target` without passing it.
int32_t approach(int32_t value, int32_t step, int32_t target) {
    const int32_t next = value + step;
    if ((step > 0 && next > target) || (step < 0 && next < target)) return target;
    return next;
}

// One frame of the second camera's chase of the target; true when it moved.
bool chase_second_camera() {
    SecondCameraRecord& s = camera_second;
    const CameraTarget& t = camera_target;
    // A pending jump must be taken by camera_update first; chasing before it would start from a
    // position about to be replaced.
    if (camera_second_jump) return false;
    const SecondCameraRecord before = s;
    const bool arrived = s.x == t.x && s.y == t.y && s.z == t.z && s.x_frac == 0 && s.y_frac == 0 && s.z_frac == 0 &&
                         s.pitch == t.pitch && s.yaw == t.yaw && s.roll == t.roll && s.pitch_frac == t.pitch_frac &&
                         s.yaw_frac == t.yaw_frac && s.roll_frac == t.roll_frac && s.fov == t.fov && s.fov_frac == 0;
    // An arrived camera still runs one more pass while last_step is not 0, so that the step and
    // the growth count fall back to 0 before the next chase.
    if (arrived && camera_chase.last_step == 0) return false;

    // The largest single-axis distance in whole inches sets how gently the chase closes in.
    const int32_t m = std::max({std::abs(t.x - s.x), std::abs(t.y - s.y), std::abs(t.z - s.z)});
    // About 1/k of the remaining distance is covered per tick. Under 120 inches k falls linearly
    // towards 2, so the approach does not drag on: with k = 8 and 60 inches left, 6 * 60 / 120 + 2
    // gives 5.
    int32_t k = ball_view_state == 4 ? 4 : 8;
    if (m < 120) k = (k - 2) * m / 120 + 2;
    // Elapsed simulation time in 1/256 ticks. Two ticks (512) halve the rate and so double the
    // step, which ties the speed to time and not to frames. With no time elapsed the rate of one
    // tick is used, which also avoids dividing by zero.
    const int64_t sim = physics_step.ticks * ONE + physics_step.fraction;
    const int64_t rate = sim > 0 ? div88(k * ONE, sim) : k * ONE;

    // Position, in 1/256 inch.
    int32_t pos[3] = {s.x * ONE + s.x_frac, s.y * ONE + s.y_frac, s.z * ONE + s.z_frac};
    const int32_t goal[3] = {t.x * ONE, t.y * ONE, t.z * ONE};
    int64_t step[3];
    for (int a = 0; a < 3; ++a) step[a] = div88(goal[a] - pos[a], rate);
    int64_t h = root(step[0] * step[0] + step[2] * step[2]);
    // Acceleration is limited only while the horizontal step grows. The first five growing frames
    // add 1/6 to 5/6 of the increase and from the sixth the full step is used. From rest with h =
    // 2560 (10 inches), the first step is 2560 * 1 / 6 = 426, about 1.7 inches.
    if (h > camera_chase.last_step) {
        if (camera_chase.growing < 6) ++camera_chase.growing;
        if (camera_chase.growing < 6) {
            const int64_t limited = camera_chase.last_step + (h - camera_chase.last_step) * camera_chase.growing / 6;
            // The height step is scaled by the same ratio, so the direction of travel is kept. h
            // is above last_step here and so is not 0.
            for (int a = 0; a < 3; ++a) step[a] = step[a] * limited / h;
            h = limited;
        }
    } else {
        camera_chase.growing = 0;
    }
    // With many ticks in one frame the step can exceed the distance left, so approach stops it at
    // the goal.
    for (int a = 0; a < 3; ++a) pos[a] = approach(pos[a], static_cast<int32_t>(step[a]), goal[a]);
    camera_chase.last_step = static_cast<int32_t>(h);

    // Pitch and yaw turn the shorter way, the field of view widens or narrows.
    struct Turning {
        int16_t* whole;
        int16_t* frac;
        int32_t target;
        bool wraps;
    };
    // Field of view stands third and roll last because the chase loop takes only the first three
    // entries, while the final snap goes through all four.
    Turning angles[4] = {{&s.pitch, &s.pitch_frac, wrap_fine(t.pitch * ONE + t.pitch_frac), true},
                         {&s.yaw, &s.yaw_frac, wrap_fine(t.yaw * ONE + t.yaw_frac), true},
                         {&s.fov, &s.fov_frac, t.fov * ONE, false},
                         {&s.roll, &s.roll_frac, wrap_fine(t.roll * ONE + t.roll_frac), true}};
    auto difference = [](const Turning& a) {
        const int32_t now = *a.whole * ONE + *a.frac;
        return a.wraps ? shorter_turn(now, a.target, FULL_TURN) : a.target - now;
    };
    auto take = [](Turning& a, int32_t value) {
        if (a.wraps) value = wrap_fine(value);
        *a.whole = whole(value);
        *a.frac = fraction(value);
    };
    for (int a = 0; a < 3; ++a) {  // roll is not chased
        const int32_t d = difference(angles[a]);
        if (d == 0) continue;
        const int32_t now = *angles[a].whole * ONE + *angles[a].frac;
        // The turn runs from 0 towards the signed difference d, so it is limited to d even where
        // the angle crosses 0 degrees.
        take(angles[a], now + approach(0, static_cast<int32_t>(div88(d, rate)), d));
    }
    // Once the horizontal step is 0, truncated divisions can leave a small remainder that would
    // not close. Anything within 32/256 of a unit, about an eighth, is set to its goal. Roll
    // changes in the chase only through this snap.
    if (camera_chase.last_step == 0) {
        for (int a = 0; a < 3; ++a)
            if (std::abs(goal[a] - pos[a]) < 33) pos[a] = goal[a];
        for (Turning& a : angles)
            if (std::abs(difference(a)) < 33) take(a, a.target);
    }
    s.x = whole(pos[0]);
    s.x_frac = fraction(pos[0]);
    s.y = whole(pos[1]);
    s.y_frac = fraction(pos[1]);
    s.z = whole(pos[2]);
    s.z_frac = fraction(pos[2]);
    // The record holds nothing but int16_t fields and has no padding, so comparing bytes is the
    // same as comparing values.
    return std::memcmp(&before, &s, sizeof s) != 0;
}

}  // namespace

int16_t wrap_degrees(int32_t a) {
    while (a < 0) a += 360;
    while (a >= 360) a -= 360;
    return static_cast<int16_t>(a);
}

void wrap_degrees_in_place(int16_t* a) { *a = wrap_degrees(*a); }

void update_stadium_flags(int16_t x, int16_t z) {
    show_fence = 0;
    // In this state the stand flags keep their last values; only the fence flag is cleared.
    if (program_state == PS_POSITIONING) return;
    show_stands_left = 1;
    show_stands_right = 1;
    // A stand is hidden only for a camera beyond the wall on the outfield side. At (3700, 2000)
    // beyond the wall, z is below 3600 and keeps the left stands, while x is not and hides the
    // right ones.
    if (x >= 0 && z >= 0 && (x > 3000 || z > 3000) && beyond_wall(x, z)) {
        show_stands_left = z < 3600;
        show_stands_right = x < 3600;
    }
}

void camera_set_main(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw,
                     int16_t yaw_frac, int16_t roll, int16_t roll_frac, int16_t fov, int16_t fov_frac) {
    camera_main = {x, y, z, pitch, pitch_frac, yaw, yaw_frac, roll, roll_frac, fov, fov_frac};
    // The flags follow the camera that is drawn, so with SMOOTH the new main position does not
    // decide them.
    if (smooth())
        update_stadium_flags(camera_second.x, camera_second.z);
    else
        update_stadium_flags(x, z);
    request_redraw_new_view();
    camera_apply_projection();
    camera_changed = 1;
}

void camera_set_second(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw,
                       int16_t yaw_frac, int16_t roll, int16_t roll_frac, int16_t fov, int16_t fov_frac) {
    // The position fractions start at 0; the angle fractions are regrouped to match the record's
    // order.
    camera_second = {x, y, z, 0, 0, 0, pitch, yaw, roll, pitch_frac, yaw_frac, roll_frac, fov, fov_frac};
    request_redraw_new_view();
    camera_apply_projection();
    camera_changed = 1;
}

void camera_set(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw, int16_t yaw_frac,
                int16_t roll, int16_t roll_frac, int16_t fov, int16_t fov_frac) {
    if (smooth())
        camera_set_second(x, y, z, pitch, pitch_frac, yaw, yaw_frac, roll, roll_frac, fov, fov_frac);
    else
        camera_set_main(x, y, z, pitch, pitch_frac, yaw, yaw_frac, roll, roll_frac, fov, fov_frac);
    // Without storing the target as well, the smooth chase would pull the second camera away again
    // towards the old one.
    store_target(x, y, z, pitch, pitch_frac, yaw, yaw_frac, roll, roll_frac, fov);
    update_stadium_flags(x, z);
}

void camera_place(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw, int16_t yaw_frac,
                  int16_t roll, int16_t roll_frac, int16_t fov, int16_t fov_frac) {
    // With SMOOTH this does not cut the picture: the second camera stays where it is and chases
    // the new target.
    camera_set_main(x, y, z, pitch, pitch_frac, yaw, yaw_frac, roll, roll_frac, fov, fov_frac);
    store_target(x, y, z, pitch, pitch_frac, yaw, yaw_frac, roll, roll_frac, fov);
}

void camera_move_towards(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t yaw, int16_t roll, int16_t fov,
                         int16_t frames, int16_t curve_kind, int16_t d1, int16_t a1, int16_t flag, int16_t d2,
                         int16_t a2, int16_t /*spare*/, int16_t delay) {
    const CameraView to = {x, y, z, pitch, yaw, roll, fov};
    // The comparison uses whole values of the drawn camera. On a match the function returns before
    // changing anything, so a move already running goes on.
    if (same_view(drawn_view(), to)) return;
    const uint8_t speed = game_options.camera_speed;
    // The unscaled frame count is tested, so only a requested cut makes the second camera jump; a
    // timed move lets it chase.
    if (speed == CAMERA_SMOOTH && frames == 0) camera_second_jump = 1;

    const CameraRecord& from = camera_main;
    int32_t start_yaw = from.yaw;
    camera_move_delay = static_cast<uint8_t>(delay);
    // A request for 60 frames becomes 120 with SMOOTH, 15 with FAST and 0 with IMMEDIATE. With
    // FAST, fewer than 4 frames also become a cut.
    if (speed == CAMERA_SMOOTH)
        frames = static_cast<int16_t>(frames * 2);
    else if (speed == CAMERA_FAST)
        frames = static_cast<int16_t>(frames >> 2);
    else if (speed == CAMERA_IMMEDIATE)
        frames = 0;

    camera_flip = 0;
    // A turn of more than 90 degrees away from preset 0 begins with the camera reversed. From yaw
    // 45 to 225, the start yaw becomes 225 and no turn is left to interpolate.
    if ((speed == CAMERA_FAST || speed == CAMERA_SMOOTH) && std::abs(shorter_turn(from.yaw, yaw, 360)) > 90 &&
        camera_at_preset(0)) {
        const int16_t quarter = static_cast<int16_t>(
            approx_distance(static_cast<int16_t>(x - from.x), static_cast<int16_t>(z - from.z)) / 4);
        camera_move.turn_x = static_cast<int16_t>(from.x + fixed_sin_mul(wrap_degrees(yaw), quarter));
        camera_move.turn_z = static_cast<int16_t>(from.z + fixed_cos_mul(wrap_degrees(yaw), quarter));
        start_yaw = wrap_degrees(from.yaw + 180);
        camera_flip = 1;
    }

    // The goal is stored before any delay or step, because the landing of the move and the smooth
    // chase both read it.
    store_target(x, y, z, pitch, 0, yaw, 0, roll, 0, fov);
    camera_move.elapsed = 0;
    camera_move.length = frames;
    camera_move.curve_kind = curve_kind;
    camera_move.d1 = d1;
    camera_move.a1 = a1;
    camera_move.flag = flag;
    camera_move.d2 = d2;
    camera_move.a2 = a2;
    camera_moving = 1;
    if (frames > 0) {
        const int32_t start[7] = {from.x, from.y, from.z, from.pitch, start_yaw, from.roll, from.fov};
        const int32_t goal[7] = {x, y, z, pitch, yaw, roll, fov};
        for (int a = 0; a < 7; ++a) {
            const bool turns = a == AX_PITCH || a == AX_YAW || a == AX_ROLL;
            const int32_t d = turns ? shorter_turn(start[a], goal[a], 360) : goal[a] - start[a];
            // Change per tick in 1/256 units, truncated: 100 inches over 60 frames gives 426,
            // which adds up to 25560 and not 25600. The landing in camera_update therefore copies
            // the target and does not rely on the sum.
            camera_move.step[a] = static_cast<int32_t>(div88(d * ONE, frames * ONE));
            camera_move.value[a] = start[a] * ONE;
        }
    }
}

void camera_move_to(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t /*pitch_frac*/, int16_t yaw,
                    int16_t /*yaw_frac*/, int16_t roll, int16_t /*roll_frac*/, int16_t fov) {
    // Length 0 makes the next camera_update land on the target, and with SMOOTH it also requests
    // the second camera's jump.
    camera_move_towards(x, y, z, pitch, yaw, roll, fov, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void camera_to_preset(int n) {
    // The index is not checked; n must be 0..13.
    const CameraView& p = camera_presets[n];
    camera_move_to(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov);
}

void camera_stop_move() {
    // The stored target stays, so with SMOOTH the second camera still finishes its chase.
    camera_moving = 0;
    camera_flip = 0;
    camera_move_delay = 0;
}

void camera_update() {
    int32_t t = physics_step.ticks;
    if (camera_moving && camera_move_delay) {
        // Ticks beyond the delay count for the move: with a delay of 5 and 2 ticks per frame, 3
        // and then 1 remain, and the third frame moves by 1 tick. While waiting, the return also
        // holds back the smooth chase and a pending jump.
        if (t > camera_move_delay) {
            t -= camera_move_delay;
            camera_move_delay = 0;
        } else {
            camera_move_delay = static_cast<uint8_t>(camera_move_delay - t);
            return;
        }
    }
    // The hold event stops the main camera's progress only; the SMOOTH part below still runs.
    if (camera_moving && !event_is_set(EV_CAMERA_HOLD)) {
        if (camera_flip) {
            // Turns the yaw by 180 degrees and keeps it within 0..359, matching the reversed start
            // yaw of the move.
            camera_main.yaw = static_cast<int16_t>(camera_main.yaw < 180 ? camera_main.yaw + 180 : camera_main.yaw - 180);
            camera_main.x = camera_move.turn_x;
            camera_main.z = camera_move.turn_z;
            camera_flip = 0;
        }
        camera_move.elapsed = static_cast<int16_t>(camera_move.elapsed + t);
        // A length of 0 fails this test at once, which is how a cut reaches the landing branch.
        if (camera_move.elapsed < camera_move.length) {
            int32_t* v = camera_move.value;
            for (int a = 0; a < 7; ++a) v[a] += camera_move.step[a] * t;
            // Angles are wrapped after each step because a shorter turn may cross 0 degrees;
            // positions and field of view must not be wrapped.
            for (int a : {AX_PITCH, AX_YAW, AX_ROLL}) v[a] = wrap_fine(v[a]);
            camera_set_main(whole(v[AX_X]), whole(v[AX_Y]), whole(v[AX_Z]), whole(v[AX_PITCH]), fraction(v[AX_PITCH]),
                            whole(v[AX_YAW]), fraction(v[AX_YAW]), whole(v[AX_ROLL]), fraction(v[AX_ROLL]),
                            whole(v[AX_FOV]), fraction(v[AX_FOV]));
        } else {
            camera_moving = 0;
            const CameraTarget& g = camera_target;
            camera_set_main(g.x, g.y, g.z, g.pitch, g.pitch_frac, g.yaw, g.yaw_frac, g.roll, g.roll_frac, g.fov, 0);
        }
    }
    if (smooth()) {
        // The jump is cleared first, since the chase below refuses to run while it is set.
        if (camera_second_jump) {
            camera_second_jump = 0;
            const CameraTarget& g = camera_target;
            camera_set_second(g.x, g.y, g.z, g.pitch, g.pitch_frac, g.yaw, g.yaw_frac, g.roll, g.roll_frac, g.fov, 0);
        }
        if (chase_second_camera()) {
            update_stadium_flags(camera_second.x, camera_second.z);
            camera_apply_projection();
            camera_build_view_matrix();
            camera_changed = 1;
        }
    }
}

void camera_save() {
    // Takes the main camera's whole values even with SMOOTH; fractions are lost.
    camera_saved = {camera_main.x, camera_main.y, camera_main.z, camera_main.pitch, camera_main.yaw, camera_main.roll,
                    camera_main.fov};
}

void camera_restore() {
    const CameraView& s = camera_saved;
    // The return is a cut carried out by the next camera_update, and does nothing if the drawn
    // camera already stands there.
    camera_move_to(s.x, s.y, s.z, s.pitch, 0, s.yaw, 0, s.roll, 0, s.fov);
}

bool camera_at_preset(int n) { return same_view(drawn_view(), camera_presets[n]); }

bool target_is_preset(int n) {
    const CameraTarget& t = camera_target;
    return same_view({t.x, t.y, t.z, t.pitch, t.yaw, t.roll, t.fov}, camera_presets[n]);
}

// False once the move has landed, even though the target is still that preset.
bool camera_moving_to_preset(int n) { return camera_moving && target_is_preset(n); }

bool camera_near_preset(int n) {
    const CameraView c = drawn_view();
    const CameraView& p = camera_presets[n];
    // Differences go the shorter way round, so yaw 359 and 1 are 2 degrees apart and count as
    // near. Pitch and field of view are not compared.
    return std::abs(c.x - p.x) <= 200 && std::abs(c.y - p.y) <= 200 && std::abs(c.z - p.z) <= 200 &&
           std::abs(shorter_turn(c.yaw, p.yaw, 360)) <= 2 && std::abs(shorter_turn(c.roll, p.roll, 360)) <= 2;
}

void get_camera_params(int16_t* x, int16_t* y, int16_t* z, int16_t* pitch, int16_t* yaw, int16_t* roll,
                       int16_t* fov) {
    const CameraView c = drawn_view();
    *x = c.x;
    *y = c.y;
    *z = c.z;
    *pitch = c.pitch;
    *yaw = c.yaw;
    *roll = c.roll;
    *fov = c.fov;
}

int16_t camera_heading() { return drawn_view().yaw; }

CameraPathPoint camera_path_point(int32_t t, const CameraPath& p) {
    const int64_t T = p.frames;
    const int64_t t2 = static_cast<int64_t>(t) * t;
    // The field of view starts at 50 and changes evenly: with an end value of 60 over 360 frames,
    // frame 180 gives 55. p.frames must not be 0.
    const int16_t fov = static_cast<int16_t>((p.end_fov - 50) * t / T + 50);
    // The camera circles the moving centre by one degree per frame, so 360 frames make a full
    // circle.
    const int16_t orbit = wrap_degrees(p.start_angle + t);
    // The radius changes with the square of time, slowly at first: from 1800 to 0 over 360 frames,
    // frame 180 still has 1350.
    const int16_t radius = static_cast<int16_t>(p.start_radius + (p.end_radius - p.start_radius) * t2 / (T * T));
    const int32_t cx = static_cast<int32_t>(p.start_cx + (p.end_cx - p.start_cx) * t / T);
    const int32_t cz = static_cast<int32_t>(p.start_cz + (p.end_cz - p.start_cz) * t / T);
    const int64_t pitch_travel = static_cast<int64_t>(p.end_pitch - p.start_pitch) * t;
    CameraPathPoint out;
    out.x = static_cast<int16_t>(cx + fixed_cos_mul(orbit, radius));
    out.z = static_cast<int16_t>(cz + fixed_sin_mul(orbit, radius));
    out.y = static_cast<int16_t>(p.start_height + (p.end_height - p.start_height) * t / T);
    out.pitch = static_cast<int16_t>(p.start_pitch + pitch_travel / T);
    // The remainder of the pitch division, in 1/256 degree. From -2 to 10 over 360 frames, frame
    // 45 has a travel of 540, giving pitch -1 and fraction 128, or -0.5 degrees.
    out.pitch_frac = static_cast<int16_t>((pitch_travel % T) * 256 / T);
    // Subtracting t turns the view against the orbit angle at the same rate, and the squared term
    // adds the path's own change of yaw.
    out.yaw = wrap_degrees(static_cast<int32_t>(p.start_yaw + (p.end_yaw - p.start_yaw) * t2 / (T * T) - t));
    out.fov = fov;
    return out;
}

void camera_path_start(const CameraPath& path) {
    const CameraPathPoint p = camera_path_point(0, path);
    camera_move_to(p.x, p.y, p.z, p.pitch, p.pitch_frac, p.yaw, 0, 0, 0, p.fov);
}

bool in_view_cone(FieldPoint p, int16_t cx, int16_t cz, int16_t yaw, int16_t fov) {
    const int32_t bearing = fixed_atan2(static_cast<int16_t>(p.x - cx), static_cast<int16_t>(p.z - cz));
    const int32_t low = wrap_degrees(yaw - fov / 2 + 360);
    const int32_t high = wrap_degrees(yaw + fov / 2);
    const int32_t span = wrap_degrees(high - low);
    // Measuring from the low edge makes a cone across 0 degrees work. With yaw 10 and field of
    // view 60 the edges are 340 and 40 and the span is 60; bearing 5 lies 25 from the low edge and
    // is inside, bearing 320 lies 340 from it and is outside.
    return wrap_degrees(bearing - low) <= span;
}

int32_t near_ground_distance(int16_t fov, int16_t pitch, int16_t height) {
    // The angle of the lower screen edge, measured from straight down. With pitch 10 and field of
    // view 60, 60 * 200 / 640 is 18 and a is 62; from height 300 the edge meets the ground at
    // roughly 564 inches. The clamps keep the table index within 0..90.
    int32_t a = 90 - (pitch + (fov & ~1) * 200 / 640);
    if (a < 0) a = 0;
    if (a > 90) a = 90;
    return tan_table[a] * height >> 8;
}

bool point_visible_from(FieldPoint p, int16_t cx, int16_t cy, int16_t cz, int16_t pitch, int16_t yaw,
                        int16_t /*yaw_frac*/, int16_t fov) {
    if (!in_view_cone(p, cx, cz, yaw, fov)) return false;
    // Only the near limit is tested: there is no far limit, and the point's own height plays no
    // part.
    return distance_2d(static_cast<int16_t>(p.x - cx), static_cast<int16_t>(p.z - cz)) >=
           near_ground_distance(fov, pitch, cy);
}

bool camera_sees(int16_t x, int16_t y, int16_t z) {
    // Uses the main camera whatever the setting, unlike the preset tests, which use the drawn one.
    const CameraRecord& c = camera_main;
    return point_visible_from({x, y, z}, c.x, c.y, c.z, c.pitch, c.yaw, c.yaw_frac, c.fov);
}

// Angle 0 points along +x here, with cosine on x and sine on z. The camera's yaw has them the
// other way round, with 0 along +z, so a yaw cannot be passed in unchanged.
void offset_by_angle(int16_t angle, int16_t distance, int16_t* x, int16_t* z) {
    *x = static_cast<int16_t>(*x + fixed_cos_mul(wrap_degrees(angle), distance));
    *z = static_cast<int16_t>(*z + fixed_sin_mul(wrap_degrees(angle), distance));
}

void reset_cameras() {
    camera_main = {};
    camera_second = {};
    camera_target = {};
    camera_moving = 0;
    camera_move_delay = 0;
    camera_flip = 0;
    camera_second_jump = 0;
    camera_changed = 0;
    camera_saved = {};
    camera_move = {};
    camera_chase = {};
    show_fence = 0;
    // The stands start as shown, so these two flags go back to 1 while the other state is zeroed.
    show_stands_left = 1;
    show_stands_right = 1;
}
