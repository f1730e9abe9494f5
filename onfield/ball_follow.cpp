/*
 * Steers the play camera while a ball is in play. follow_director runs once a frame and steps
 * ball_view_state from waiting to following and then, on a throw, may hold the camera still or
 * keep the home plate view to the end; follow_view picks the view from who is playing and from the
 * view option. Both views work out a camera position from the followed fielder and the ball, let
 * check_marker report a catch marker outside the picture, and pass the result to aim_camera. The
 * director clears that report before anything else, so the views have to run after it. Home plate
 * is the origin of the field coordinates.
 */
#include "onfield/ball_follow.h"

#include <cstdlib>
#include <initializer_list>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/field_view.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/play_flow.h"
#include "onfield/script_builtins.h"
#include "onfield/walls.h"

int32_t marker_offscreen;
// Written together with marker_offscreen and not cleared with it, so it holds an old bearing while
// the flag is 0.
int16_t marker_bearing;

namespace {

constexpr uint8_t CAMERA_SPEED_SMOOTH = 2;

// FOLLOW_HELD has no case of its own in follow_director, so the camera is left as it stands until
// ball_view_state is set anew.
constexpr uint16_t FOLLOW_WAITING = 1, FOLLOWING = 2, FOLLOW_HELD = 3, FOLLOW_TO_END = 4;
constexpr GameEvent EV_CONTACT = 163;
constexpr int16_t CIRCLE = 1080;
constexpr uint8_t VIEW_FIELDER = 0, VIEW_HOME_PLATE = 1;

struct Point {
    int32_t x, z;
};

bool smooth() { return game_options.camera_speed == CAMERA_SPEED_SMOOTH; }
bool fielding_practice() { return game_mode == GM_FIELDING_PRACTICE; }
bool ball_loose() { return ball_actor && ball_actor->motion->action == BALL_BATTED; }

Actor* practice_fielder() {
    const ActorRoleEntry* e = actor_role(game_options.practice_position + 1);
    return e && e->global ? *e->global : nullptr;
}

// Null both when no role is chosen and when the role has no actor, so callers test one result for
// both cases.
Actor* chosen_fielder() {
    if (chosen_fielder_role == NO_FIELDER_ROLE) return nullptr;
    const ActorRoleEntry* e = actor_role(chosen_fielder_role);
    return e && e->global ? *e->global : nullptr;
}

// The fielder the FIELDER view follows.
Actor* followed_fielder() {
    if (fielding_practice()) return practice_fielder();
    if (Actor* c = chosen_fielder()) return c;
    return chasing_actor();
}

int32_t distance_from_home(int32_t x, int32_t z) {
    return distance_2d(static_cast<int16_t>(x), static_cast<int16_t>(z));
}

// An angle in 1/256 degree round home plate, 0..92159.
int32_t fine_angle(int32_t x, int32_t z) { return fixed_atan2_fine(static_cast<int16_t>(z), static_cast<int16_t>(x)); }

// The point r from home along the fine angle, between whole degrees by the fraction.
Point along(int32_t fine, int32_t r) {
    // A fine angle of 90 * 256 + 64 lies a quarter of the way from the 90 degree point to the 91
    // degree point. The modulo lets 359 blend into 0. The angle must not be negative, and r has to
    // fit 16 bits.
    const int32_t deg = (fine >> 8) % 360, frac = fine & 255;
    const int32_t x0 = fixed_cos_mul(static_cast<int16_t>(deg), static_cast<int16_t>(r));
    const int32_t z0 = fixed_sin_mul(static_cast<int16_t>(deg), static_cast<int16_t>(r));
    const int32_t x1 = fixed_cos_mul(static_cast<int16_t>((deg + 1) % 360), static_cast<int16_t>(r));
    const int32_t z1 = fixed_sin_mul(static_cast<int16_t>((deg + 1) % 360), static_cast<int16_t>(r));
    return {x0 + (x1 - x0) * frac / 256, z0 + (z1 - z0) * frac / 256};
}

// Pitch and yaw, whole degrees and 1/256 fractions, from the camera to the point.
struct Aim {
    int16_t pitch, pitch_frac, yaw, yaw_frac;
};
// Pitch is positive downward: a camera 360 above its target and 360 away from it gets 45. Looking
// up wraps round instead of going negative, so 10 degrees up is 350.
Aim aim(int32_t cx, int32_t cy, int32_t cz, int32_t tx, int32_t ty, int32_t tz) {
    const int32_t dx = tx - cx, dz = tz - cz;
    const int32_t horizontal = distance_2d(static_cast<int16_t>(dx), static_cast<int16_t>(dz));
    int32_t down = fixed_atan2_fine(static_cast<int16_t>(cy - ty), static_cast<int16_t>(horizontal));
    int32_t bearing = fixed_atan2_fine(static_cast<int16_t>(dz), static_cast<int16_t>(dx));
    // Camera yaw runs the other way round from the bearing, 0 along z.
    int32_t yaw = (90 * 256 - bearing) % (360 * 256);
    // The remainder keeps the sign of the dividend: a bearing of 180 degrees gives -90 here and
    // becomes 270.
    if (yaw < 0) yaw += 360 * 256;
    return {static_cast<int16_t>(down >> 8), static_cast<int16_t>(down & 255), static_cast<int16_t>(yaw >> 8),
            static_cast<int16_t>(yaw & 255)};
}

void aim_camera(bool start, int32_t x, int32_t y, int32_t z, const Aim& a, int16_t fov) {
    const int16_t cx = static_cast<int16_t>(x), cy = static_cast<int16_t>(y), cz = static_cast<int16_t>(z);
    if (start)
        camera_move_to(cx, cy, cz, a.pitch, a.pitch_frac, a.yaw, a.yaw_frac, 0, 0, fov);
    else
        camera_place(cx, cy, cz, a.pitch, a.pitch_frac, a.yaw, a.yaw_frac, 0, 0, fov, 0);
}

// The catch marker is off the screen of the second camera: flag it and its bearing.
void check_marker(int32_t look_x, int32_t look_z, int16_t fov) {
    // Leaves by the early returns with the flag still 0. Both views call this before aim_camera,
    // so the test uses the second camera's record as it stands before the new aim.
    const Actor* m = catch_marker_actor;
    if (!m || !m->render || !m->render->visible || !ball_actor) return;
    const uint16_t state = ball_actor->motion->action;
    if (state == BALL_HELD || state == BALL_WITH_PITCHER || program_state == PS_HUMAN_BATS) return;
    const SecondCameraRecord& c = camera_second;
    const CameraView cam{c.x, c.y, c.z, c.pitch, c.yaw, c.roll, c.fov};
    if (ground_point_in_view(cam, m->motion->x, m->motion->z, c.pitch, c.yaw, fov)) return;
    marker_offscreen = 1;
    // The bearing runs from the point looked at to the marker, not from the camera.
    marker_bearing = fixed_atan2(static_cast<int16_t>(m->motion->z - look_z), static_cast<int16_t>(m->motion->x - look_x));
}

}  // namespace

bool ground_point_in_view(const CameraView& camera, int16_t x, int16_t z, int16_t pitch, int16_t yaw, int16_t fov) {
    const int32_t dx = x - camera.x, dz = z - camera.z;
    // Turns camera yaw, 0 along z, into a bearing, 0 along x; it is the reverse of the step in
    // aim.
    const int32_t heading = wrap_degrees(static_cast<int16_t>(90 - yaw));
    const int32_t bearing = fixed_atan2(static_cast<int16_t>(dz), static_cast<int16_t>(dx));
    int32_t off = std::abs(bearing - heading) % 360;
    // The shorter way round: a bearing of 350 against a heading of 10 differs by 340, which counts
    // as 20.
    if (off > 180) off = 360 - off;
    if (off > fov / 2) return false;
    const int32_t d = distance_2d(static_cast<int16_t>(dx), static_cast<int16_t>(dz));
    const int32_t v = fov * 70 / 200;  // 70 % of the half field of view
    const int32_t h = camera.y;
    // An upward pitch is stored as 350 and the like; here it becomes -10 so that the edge angles
    // can be compared with the horizon.
    const int32_t p = pitch > 180 ? pitch - 360 : pitch;
    // Farther than where the lower edge meets the ground, nearer than the upper edge's.
    const int32_t low = p + v, high = p - v;
    // The edge ray has dropped by tan * d at the point's distance. With height 360, pitch 30 and
    // field of view 45, v is 15, so the edges look down 45 and 15 degrees and ground from 360 to
    // about 1343 away is in view.
    if (low > 0 && low < 90 && static_cast<int32_t>(fixed_tan_mul(static_cast<int16_t>(low), static_cast<int16_t>(d))) < h)
        return false;
    if (high > 0 && high < 90 && static_cast<int32_t>(fixed_tan_mul(static_cast<int16_t>(high), static_cast<int16_t>(d))) >= h)
        return false;
    // With the lower edge at or above the horizon no ground is in the picture. An upper edge above
    // the horizon merely removes the far limit.
    return low > 0;
}

void home_plate_view(uint32_t start) {
    if (!ball_actor) return;
    // Leaves the camera alone while the ball is loose but neither ball_batted nor the contact
    // event is set yet.
    if (!(ball_batted || event_is_set(EV_CONTACT) || !ball_loose())) return;
    const ActorMotion& b = *ball_actor->motion;
    const Actor* followed = nullptr;
    if (fielding_practice())
        followed = practice_fielder();
    else if (match_in_play() && ball_loose())
        followed = chasing_actor();
    const Point f = followed ? Point{followed->motion->x, followed->motion->z} : Point{b.x, b.z};

    // In these two modes the camera's direction comes from the predicted landing point, while the
    // look point f is still the ball.
    const bool landing = game_mode == GM_DERBY || game_mode == GM_BATTING_PRACTICE;
    int32_t fine = landing ? fine_angle(predicted_landing.x, predicted_landing.z) : fine_angle(f.x, f.z);
    // Folds directions outside the quarter between the axes back into it at a third of the rate:
    // 120 degrees becomes 80, 300 becomes 20. A full turn folds to 0, so the camera does not jump
    // where the angle wraps.
    if (fine > 90 * 256) fine = 90 * 256 - (fine - 90 * 256) / 3;
    if (fine < 0) fine += 360 * 256;
    // Opposite the viewing direction, so the camera has home plate between itself and the play.
    Point cam = along((fine + 180 * 256) % (360 * 256), CIRCLE);
    if (!start) {
        // After the first call the camera moves along with whichever of the two points is nearer
        // home; a tie goes to the followed point. The starting call leaves it at the circle round
        // home.
        const bool followed_nearer = distance_from_home(f.x, f.z) <= distance_from_home(b.x, b.z);
        const Point shift = followed_nearer ? f : Point{b.x, b.z};
        cam.x += shift.x;
        cam.z += shift.z;
    }
    int32_t height = 360;
    if (!ball_loose() || fielding_practice()) {
        // Measured from the corner at (-1080, -1080). Below 1440 the camera sits 600 back on both
        // axes at height 480, from 2640 on the ordinary placing holds, and between them both are
        // blended. A point at home is about 1527 away, so t is 87 and the height 472.
        const int32_t d = distance_2d(static_cast<int16_t>(f.x + CIRCLE), static_cast<int16_t>(f.z + CIRCLE));
        const Point before{f.x - 600, f.z - 600};
        if (d < 1440) {
            cam = before;
            height = 480;
        } else if (d < 2640) {
            const int32_t t = d - 1440;  // of 1200
            cam = {before.x + (cam.x - before.x) * t / 1200, before.z + (cam.z - before.z) * t / 1200};
            height = 480 - 120 * t / 1200;
        }
        if (cam.x < -CIRCLE) cam.x = -CIRCLE;
        if (cam.z < -CIRCLE) cam.z = -CIRCLE;
    }
    const int32_t look_y = match_in_play() && ball_shadow_actor ? ball_shadow_actor->motion->y : b.y;
    check_marker(f.x, f.z, 45);
    aim_camera(start != 0, cam.x, height, cam.z, aim(cam.x, height, cam.z, f.x, look_y, f.z), 45);
}

void fielder_view(uint32_t start) {
    Actor* fielder = followed_fielder();
    if (!fielder || !ball_actor) return;
    const bool marker = catch_marker_actor && catch_marker_actor->render && catch_marker_actor->render->visible;
    const ActorMotion& look_m = marker ? *catch_marker_actor->motion : *ball_actor->motion;
    const bool catcher = fielder->motion->role == ROLE_CATCHER;
    // For the catcher, angles and distances are measured from (6000, 6000) in the outfield instead
    // of from home plate.
    const int32_t shift = catcher ? -6000 : 0;
    const Point p1{fielder->motion->x + shift, fielder->motion->z + shift};
    const Point p2{look_m.x + shift, look_m.z + shift};
    const int32_t height = catcher ? 792 : 264;
    const int16_t pitch = catcher ? 30 : 10;

    // Wide enough for both points, with the field of view's margin.
    const int32_t a1 = fine_angle(p1.x, p1.z), a2 = fine_angle(p2.x, p2.z);
    const int32_t middle = (a1 + a2) / 2;
    const int32_t half = std::abs(a1 - a2) / 2 / 256;
    const int32_t sin_a = fixed_sin_q8(static_cast<int16_t>(half)), cos_a = fixed_sin_q8(static_cast<int16_t>(90 - half));
    const int32_t tan11 = fixed_tan_mul(11, 256);
    int32_t distance = 0;
    for (const Point& p : {p1, p2}) {
        const int32_t r = distance_from_home(p.x, p.z);
        // The distance along the middle line at which a point half the spread to the side is 11
        // degrees off centre. For r 2000 and a half spread of 10 degrees that is about 3750; with
        // no spread it is r itself, and the minimum of r + 936 takes over.
        const int32_t fit = (tan11 ? r * sin_a / tan11 : 0) + r * cos_a / 256;
        const int32_t need = fit > r + 936 ? fit : r + 936;
        if (need > distance) distance = need;
    }
    Point cam = along(middle, distance);
    // The wall is tested 540 short of the camera, so the camera may stand a little beyond it.
    // Farther out, it falls back to the fielder's own line, 1380 past him.
    const Point check = along(middle, distance - 540);
    int32_t cam_angle = middle;
    if (beyond_wall(static_cast<int16_t>(check.x), static_cast<int16_t>(check.z))) {
        cam_angle = fine_angle(p1.x, p1.z);
        cam = along(cam_angle, distance_from_home(p1.x, p1.z) + 1380);
    }
    int32_t yaw = 270 - (cam_angle >> 8);
    yaw = wrap_degrees(static_cast<int16_t>(yaw));
    int32_t cx = cam.x, cz = cam.z;
    if (catcher) {
        cx -= 6000;
        cz -= 6000;
    } else {
        if (cx < 0) cx = 0;
        if (cz < 0) cz = 0;
        const int32_t fx = fielder->motion->x, fz = fielder->motion->z;
        const int32_t dx = cx - fx, dz = cz - fz;
        // Clamping to the field's quarter can push the camera onto the fielder. He then gets 540
        // of room on the same bearing, and the yaw is turned to face him again.
        if (distance_2d(static_cast<int16_t>(dx), static_cast<int16_t>(dz)) < 540) {
            const int16_t bearing = fixed_atan2(static_cast<int16_t>(dz), static_cast<int16_t>(dx));
            cx = fx + fixed_cos_mul(bearing, 540);
            cz = fz + fixed_sin_mul(bearing, 540);
            yaw = wrap_degrees(static_cast<int16_t>(90 - wrap_degrees(static_cast<int16_t>(bearing + 180))));
        }
    }
    check_marker(p2.x - shift, p2.z - shift, 35);
    const Aim a{pitch, 0, static_cast<int16_t>(yaw), 0};
    aim_camera(start != 0, cx, height, cz, a, 35);
}

namespace {

// The follow view that fits the situation; start 1 moves the camera, 0 places it.
void follow_view(uint32_t start) {
    // The view option counts only where a person fields; a human batter gets the home plate view
    // whatever it says.
    if (program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS || fielding_practice()) {
        if (game_options.view == VIEW_HOME_PLATE)
            home_plate_view(start);
        else
            fielder_view(start);
    } else if (program_state == PS_HUMAN_BATS ||
               ((game_mode == GM_BATTING_PRACTICE || game_mode == GM_DERBY || game_mode == GM_PITCHING_PRACTICE) &&
                ball_loose())) {
        home_plate_view(start);
    }
}

}  // namespace

void follow_start() { follow_view(1); }

void follow_continue() { follow_view(0); }

void follow_director() {
    // Cleared before the early returns, so a stale flag cannot outlast the follow.
    marker_offscreen = 0;  // for this frame only
    if (game_over || !ball_actor) return;
    if (!fielding_practice() && play_state != 23 && play_state != 24) return;
    switch (ball_view_state) {
        case FOLLOWING:
            if (ball_actor->motion->action == BALL_THROWN) {
                if (game_options.view == VIEW_FIELDER && program_state != PS_HUMAN_BATS) {
                    // In the fielder view a throw is followed only while a fielder is chosen;
                    // otherwise the camera stops for good in this state.
                    if (chosen_fielder())
                        follow_continue();
                    else
                        ball_view_state = FOLLOW_HELD;
                } else {
                    ball_view_state = FOLLOW_TO_END;
                    home_plate_view(0);
                }
            } else {
                follow_continue();
            }
            break;
        case FOLLOW_TO_END: home_plate_view(0); break;
        case FOLLOW_WAITING:
            // The change to FOLLOWING makes this start happen once; later frames place the camera
            // instead of moving it.
            if (ball_phase == 11 && (chasing_actor() || is_derby_or_practice()) &&
                ((ball_loose() && ball_batted) || event_is_set(EV_CONTACT))) {
                follow_start();
                ball_view_state = FOLLOWING;
            }
            break;
        default: break;
    }
}

void follow_play_camera(uint32_t) {
    // With the other camera speeds this does nothing.
    if (smooth()) home_plate_view(0);
}
