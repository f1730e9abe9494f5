/*
 * Moves players and turns them to the play. For straight runs move_actor_to stores start, target
 * and velocity in the actor's motion, and arrived later compares the position with both points;
 * send_actor_to adds an action code and a running pose on top. The human's fielder takes another
 * route: pad_fielder_update reads the pad, tests the new spot against walls and screen, and writes
 * the position itself. Headings are degrees with 0 along +z and 90 along +x, and speeds are 8.8
 * fixed point in inches per tick.
 */
#include "onfield/movement.h"

#include "engine/platform/pads.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/projection.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/catcher.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/physics.h"
#include "onfield/pitcher.h"
#include "onfield/sequence.h"
#include "onfield/walls.h"

// Catcher, pitcher, the infielders on their bases, the outfielders, batter, runner, the
// umpires and the mitt; other roles stand at (0, 0).
const int16_t role_home_spots_x[45] = {
    0, -72, 513, 1080, 1080, 540, 0, 3600, 2200, 400, 0, -32, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -32,
    0, 0, -84, 1128, 1212, -48, -72, 0, 0, 0, 0, 0, 0, 0, 0,
};
const int16_t role_home_spots_z[45] = {
    0, -72, 513, 0, 1080, 1080, 1080, 400, 2200, 3600, 0, -32, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, -102, -48, 1080, 1128, -72, 0, 0, 0, 0, 0, 0, 0, 0,
};

namespace {

constexpr uint16_t IDLE = 131, GOING_HOME = 67, DIVE_ACTION = 209, THROWING = 169, DIVING = 171, JUMPING = 170;
constexpr uint16_t CARRYING = 89, HOLDING_WAIT = 140;
constexpr uint8_t ANIM_DIVE = 65, ANIM_JUMP = 64, ANIM_STAND_UP = 58, ANIM_CATCHER_SET = 91;
constexpr uint8_t ANIM_LONG_THROW = 60, ANIM_SHORT_THROW = 70;
constexpr uint8_t SET_FIELD_A = 30, SET_FIELD_B = 31;
constexpr GameEvent EV_THROW = 28;
constexpr int16_t ARRIVAL_RADIUS = 24, CLEARANCE = 36, LONG_THROW = 300;
constexpr int16_t MOUND = 513, CATCHER_SPOT = -72;
constexpr uint32_t PAD_RIGHT = 1u << 25, PAD_UP = 1u << 26, PAD_LEFT = 1u << 27, PAD_DOWN = 1u << 28;
constexpr uint32_t PAD_BURST = 1u << 15, PAD_DIVE = 1u << 9;
constexpr uint16_t BURST_FRACTION = 80;  // 1 + 80/256
constexpr int PITCHING_VIEW = 1, HIGH_CENTRE = 8;

bool is_fielder(uint16_t role) { return role >= 1 && role <= 9; }

int sign(int32_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The whole ticks a move of d inches takes at the 8.8 speed: the integer part of d / speed.
int32_t ticks_for(int32_t d, uint32_t speed) {
    // A zero speed cannot divide the distance, so the move is given one tick.
    if (speed == 0) return 1;
    // fix_div takes 16-bit whole parts, so larger values go through the 64-bit division below. 100
    // inches at 1.5 (384) is 25600 / 384 = 66 ticks.
    if (d <= INT16_MAX && speed <= static_cast<uint32_t>(INT16_MAX) * 256) {
        int16_t ti;
        uint16_t tf;
        fix_div(static_cast<int16_t>(d), 0, static_cast<int16_t>(speed >> 8), static_cast<uint16_t>(speed & 255), &ti,
                &tf);
        return ti;
    }
    return static_cast<int32_t>((int64_t{d} << 8) / speed);
}

// The camera's 45-degree sector.
int camera_sector() { return facing_of_heading(camera_heading()); }

// offset is added to the heading from the camera to the player. fallback is the straight heading
// tried when a diagonal step is blocked, and fallback_facing its pad direction: down-right (135)
// falls back to straight down, 180 and 4.
struct Heading {
    int16_t offset;
    bool diagonal;
    int16_t fallback;
    int16_t fallback_facing;
};
// By pad direction 0..7.
constexpr Heading HEADINGS[8] = {
    {0, false, 0, 0},   {45, true, 0, 0},    {90, false, 0, 0},  {135, true, 180, 4},
    {180, false, 0, 0}, {225, true, 180, 4}, {270, false, 0, 0}, {315, true, 0, 0},
};

void step_point(const ActorMotion& m, int16_t heading, int16_t d, int16_t* x, int16_t* z) {
    *x = static_cast<int16_t>(m.x + fixed_sin_mul(heading, d));
    *z = static_cast<int16_t>(m.z + fixed_cos_mul(heading, d));
}

}  // namespace

// Sets the move up without taking a step. The tick count comes from the horizontal distance alone
// and y is spread over the same ticks, so the axes finish together: 180 by 240 inches is 300,
// which at 6 inches per tick takes 50 ticks at 3.6 and 4.8 per tick. The start point is stored
// because arrived needs it.
int32_t move_actor_to(uint32_t speed, Actor* actor, int16_t x, int16_t y, int16_t z) {
    ActorMotion& m = *actor->motion;
    face_point(actor, x, z);
    m.move_clock = 0;
    m.target_x = x;
    m.target_y = y;
    m.target_z = z;
    const int16_t dx = static_cast<int16_t>(x - m.x), dy = static_cast<int16_t>(y - m.y),
                  dz = static_cast<int16_t>(z - m.z);
    const int32_t ticks = ticks_for(distance_2d(dx, dz), speed);
    m.start_x = m.x;
    m.start_y = m.y;
    m.start_z = m.z;
    const int16_t t = static_cast<int16_t>(ticks > INT16_MAX ? INT16_MAX : ticks);
    split_over_ticks(&m.vel_x, &m.vel_frac_x, t, dx);
    split_over_ticks(&m.vel_z, &m.vel_frac_z, t, dz);
    split_over_ticks(&m.vel_y, &m.vel_frac_y, t, dy);
    return ticks;
}

int32_t run_at_mph(int16_t mph, uint16_t action, Actor* actor, int16_t x, int16_t y, int16_t z) {
    actor->motion->action = action;
    // 63360 inches in a mile over 108000 ticks in an hour, which is 30 ticks a second; 15 mph
    // gives 8 whole inches per tick.
    const int32_t inches = int32_t{mph} * 63360 / 108000;
    return move_actor_to(static_cast<uint32_t>(inches) * 256, actor, x, y, z);
}

void send_actor_to(uint32_t speed, Actor* actor, int16_t x, int16_t z, uint16_t action) {
    ActorMotion& m = *actor->motion;
    // A fielder still in the dive animation is neither turned nor given a new velocity here; he
    // gets the target and an action code.
    if (action == IDLE && actor->sequence->animation == ANIM_DIVE) {
        m.target_x = x;
        m.target_z = z;
        m.action = DIVE_ACTION;
        return;
    }
    // This tests the action he had before the call, not the one passed in.
    if (m.x == x && m.z == z && (m.action == GOING_HOME || m.action == IDLE)) {
        stop_at_position(actor);
        m.action = IDLE;
        return;
    }
    move_actor_to(speed, actor, x, 0, z);
    m.action = action;
    // arrived reads the start and target that move_actor_to has just written, so it must come
    // after it; a fielder already within 24 inches gets no running pose.
    if (!is_fielder(m.role) || arrived(actor)) return;
    pose_for_run(actor, 0);
}

void init_actor_move(Actor* actor, int16_t x, int16_t y, int16_t z, int16_t tx, int16_t ty, int16_t tz) {
    ActorMotion& m = *actor->motion;
    m.x = m.start_x = x;
    m.y = m.start_y = y;
    m.z = m.start_z = z;
    face_point(actor, tx, tz);
    m.target_x = tx;
    m.target_y = ty;
    m.target_z = tz;
    stop_actor(actor);
}

int arrived(const Actor* actor) {
    const ActorMotion& m = *actor->motion;
    if (m.x == m.target_x && m.z == m.target_z) return 1;
    // An axis is passed when the target now lies on the other side than it did at the start: going
    // from 0 to 100 and standing at 103, the signs are 1 and -1. An axis with no travel gives 0
    // and is ignored.
    if (sign(m.target_x - m.start_x) * sign(m.target_x - m.x) < 0 ||
        sign(m.target_z - m.start_z) * sign(m.target_z - m.z) < 0)
        return 1;
    const int32_t ax = m.target_x - m.x, az = m.target_z - m.z;
    if (ax > ARRIVAL_RADIUS || ax < -ARRIVAL_RADIUS || az > ARRIVAL_RADIUS || az < -ARRIVAL_RADIUS) return 0;
    const int32_t d = distance_2d(static_cast<int16_t>(ax), static_cast<int16_t>(az));
    const int32_t from_start =
        distance_2d(static_cast<int16_t>(m.target_x - m.start_x), static_cast<int16_t>(m.target_z - m.start_z));
    // The second test ends short moves that drifted away: with the start 20 inches from the
    // target, a distance of 26 counts as arrived.
    return d < ARRIVAL_RADIUS || d >= from_start + 6 ? 1 : 0;
}

void snap_to_target(Actor* actor) {
    ActorMotion& m = *actor->motion;
    m.x = m.target_x;
    m.y = m.target_y;
    m.z = m.target_z;
}

// With the target on the actor's own position arrived returns 1; the velocity is left alone.
void stop_at_position(Actor* actor) {
    ActorMotion& m = *actor->motion;
    m.target_x = m.x;
    m.target_y = m.y;
    m.target_z = m.z;
}

void get_role_home_spot(const Actor* actor, int16_t* x, int16_t* z) {
    const uint16_t role = actor->motion->role;
    *x = role < 45 ? role_home_spots_x[role] : 0;
    *z = role < 45 ? role_home_spots_z[role] : 0;
}

void fielder_home_spot(const Actor* actor, int16_t* x, int16_t* z) {
    // Alignment entries: first, second, third base, shortstop, left, centre, right field.
    static constexpr int8_t ENTRY[10] = {-1, -1, -1, 0, 1, 3, 2, 6, 5, 4};
    // ENTRY turns the role into the alignment's order, which differs: role 5 takes entry 3
    // (shortstop) and role 7 entry 6 (right field). Roles that match no branch leave x and z
    // untouched.
    const uint16_t role = actor->motion->role;
    if (role == ROLE_PITCHER) {
        *x = *z = MOUND;
    } else if (role == ROLE_CATCHER) {
        *x = *z = CATCHER_SPOT;
    } else if (role < 10 && ENTRY[role] >= 0) {
        fielder_alignment_spot(static_cast<uint8_t>(ENTRY[role]), x, z);
    }
}

void send_fielder_home(Actor* actor) {
    // Preset with his own position because fielder_home_spot leaves the pair alone for other
    // roles; such an actor is sent to where he stands.
    int16_t x = actor->motion->x, z = actor->motion->z;
    fielder_home_spot(actor, &x, &z);
    send_actor_to(run_speed_of(actor), actor, x, z, GOING_HOME);
}

void send_fielder_to_spot(Actor* actor, uint32_t speed) {
    int16_t x, z;
    get_role_home_spot(actor, &x, &z);
    send_actor_to(speed, actor, x, z, GOING_HOME);
}

// In these camera views the catcher keeps his set pose and is not turned to the point.
void face_and_stand(Actor* actor, int16_t x, int16_t z) {
    if (actor->motion->role == ROLE_CATCHER &&
        (camera_at_preset(PITCHING_VIEW) || camera_moving_to_preset(HIGH_CENTRE))) {
        start_actor_sequence(ANIM_CATCHER_SET, actor, 0);
        return;
    }
    face_point(actor, x, z);
    start_sequence_in_set(actor, ANIM_STAND_UP, SET_FIELD_A, SET_FIELD_B, 0);
    step_sequence(actor);
}

// Picks a point to look at and passes it to face_and_stand. The first matching branch wins, and
// one that sets nothing leaves (0, 0), home plate. The order is: practice or no ball, the ball
// with the pitcher on the mound, no runner moving, the ball behind the plate, the ball in flight,
// and last the ball held, when the lead runner decides.
void face_the_play(Actor* actor) {
    const ActorMotion& m = *actor->motion;
    int16_t x = 0, z = 0;
    const ActorMotion* b = ball_actor ? ball_actor->motion : nullptr;
    // The closing rule: a throw to where he stands, else home plate.
    auto closing = [&] {
        if (b && b->action == BALL_THROWN && b->target_x == m.x && b->target_z == m.z) {
            x = b->x;
            z = b->z;
        }
    };
    const ActorMotion* p = pitcher_actor ? pitcher_actor->motion : nullptr;
    if (game_mode == GM_FIELDING_PRACTICE || !b) {
    } else if (b->action == BALL_WITH_PITCHER && p && p->x == MOUND && p->z == MOUND &&
               (camera_at_preset(1) || camera_at_preset(0) || camera_at_preset(8) || camera_at_preset(10))) {
        closing();
    } else if (no_runner_moving() || catcher_has_pitch()) {
        closing();
    } else if ((b->x < 0 && b->z < 0) || (camera_at_preset(0) && b->action != BALL_BATTED)) {
        closing();
    } else if (b->action != BALL_HELD && b->action != BALL_WITH_PITCHER) {
        // A batted ball, or a throw coming to him, is followed by its position; otherwise he looks
        // at where the ball is going.
        const bool on_target = m.x == b->target_x && m.z == b->target_z;
        if (b->action == BALL_BATTED || on_target) {
            x = b->x;
            z = b->z;
        } else {
            x = b->target_x;
            z = b->target_z;
        }
    } else {
        int16_t lx = 0, lz = 0;
        lead_runner_spot(&lx, &lz);
        // If his own target is the lead runner's spot he would be looking at himself, so he looks
        // to the mound when that spot is the plate and to the plate otherwise. With no runner the
        // spot stays (0, 0).
        if (m.target_x == lx && m.target_z == lz) {
            x = z = (lx == 0 && lz == 0) ? MOUND : 0;
        } else {
            x = lx;
            z = lz;
        }
    }
    face_and_stand(actor, x, z);
}

// Leaves x and z as they were when no runner qualifies, so the caller presets them. A runner whose
// action is 100 is skipped, and on equal base codes the earlier slot wins.
void lead_runner_spot(int16_t* x, int16_t* z) {
    const Actor* lead = nullptr;
    for (const Actor* r : runner_slots)
        if (r && r->motion->action != 100 && (!lead || r->motion->base_code > lead->motion->base_code)) lead = r;
    if (!lead) return;
    *x = lead->motion->x;
    *z = lead->motion->z;
}

void start_throw_motion(Actor* thrower, int16_t x, int16_t z) {
    const ActorMotion& m = *thrower->motion;
    thrower->motion->action = THROWING;
    post_event_next(EV_THROW);
    if (distance_2d(static_cast<int16_t>(x - m.x), static_cast<int16_t>(z - m.z)) >= LONG_THROW)
        start_sequence_in_set(thrower, ANIM_LONG_THROW, 32, 33, 0);
    else
        start_sequence_in_set(thrower, ANIM_SHORT_THROW, 34, 35, 0);
    face_point(thrower, x, z);
}

// With opposite directions held, up beats down and left beats right. A null pad counts as nothing
// held.
uint16_t pad_direction(const Pad* pad) {
    const uint32_t held = pad ? pad->current : 0;
    const bool left = held & PAD_LEFT, right = held & PAD_RIGHT;
    if (held & PAD_UP) return left ? 7 : right ? 1 : 0;
    if (held & PAD_DOWN) return left ? 5 : right ? 3 : 4;
    if (left) return 6;
    if (right) return 2;
    return PAD_NO_DIRECTION;
}

void set_facing_from_pad(Actor* actor, int16_t direction) {
    // PAD_NO_DIRECTION becomes -1 as an int16_t, so it ends here too.
    if (direction < 0 || direction > 7) return;
    actor->render->facing = static_cast<uint8_t>((direction + camera_sector()) % 8);
}

int spot_is_clear(int16_t x, int16_t z) {
    // The wall is tested 36 inches out on both sides along each axis, so the spot keeps that
    // clearance in those four directions.
    if (beyond_wall(static_cast<int16_t>(x - CLEARANCE), z) || beyond_wall(static_cast<int16_t>(x + CLEARANCE), z) ||
        beyond_wall(x, static_cast<int16_t>(z - CLEARANCE)) || beyond_wall(x, static_cast<int16_t>(z + CLEARANCE)))
        return 0;
    // With camera_speed 2 the screen test is skipped unless the camera is at one of presets 3 to
    // 6.
    if (game_options.camera_speed == 2 && !camera_at_preset(3) && !camera_at_preset(4) && !camera_at_preset(5) &&
        !camera_at_preset(6))
        return 1;
    // A point that cannot be projected keeps the off-screen start values.
    int16_t sx = -1, sy = -1;
    project_to_screen(x, 0, z, &sx, &sy);
    return sx >= 0 && sx < scale_w(640) && sy >= 0 && sy < scale_h(400) ? 1 : 0;
}

void pad_move_to(int16_t x, int16_t z, Actor* actor, uint8_t burst) {
    ActorMotion& m = *actor->motion;
    // The velocity has to be taken before the position is overwritten; it is the whole
    // displacement of this step, not a per-tick speed.
    m.vel_x = static_cast<int16_t>(x - m.x);
    m.vel_z = static_cast<int16_t>(z - m.z);
    m.vel_frac_x = m.vel_frac_z = 0;
    m.x = x;
    m.z = z;
    pose_for_run(actor, burst);
    snapshot_position(actor);
}

// Halves towards the actor: from 100 to 116 it tries 116, 108, 104, 102, 101 and then 100. The
// limit of seven ends the loop when even his own spot is not clear.
int pad_step_towards(Actor* actor, int16_t x, int16_t z, uint8_t burst) {
    const ActorMotion& m = *actor->motion;
    for (int halvings = 0; !spot_is_clear(x, z); ++halvings) {
        if (halvings == 7) return 0;
        x = static_cast<int16_t>((m.x + x) / 2);
        z = static_cast<int16_t>((m.z + z) / 2);
    }
    pad_move_to(x, z, actor, burst);
    return 1;
}

void pad_fielder_update(Actor* actor) {
    ActorMotion& m = *actor->motion;
    Pad* pad = nullptr;
    get_player_pads(&pad, nullptr);
    const uint16_t dir = pad_direction(pad);
    const uint32_t held = pad ? pad->current : 0, pressed = pad ? pad->pressed : 0;
    uint8_t burst = 0;
    const uint32_t speed = run_speed_of(actor);
    int16_t di;
    uint16_t df;
    fix_mul(static_cast<int16_t>(speed >> 8), static_cast<uint16_t>(speed & 255), physics_step.ticks,
            physics_step.fraction, &di, &df);
    if (held & PAD_BURST) {
        burst = 1;
        // A burst multiplies the step by 1.3125, so 16 inches become 21.
        fix_mul(di, df, 1, BURST_FRACTION, &di, &df);
    }
    int16_t cx, cy, cz, pitch, yaw, roll, fov;
    get_camera_params(&cx, &cy, &cz, &pitch, &yaw, &roll, &fov);
    // Up on the pad means away from the camera, so directions are measured from the line between
    // camera and player.
    const int16_t camera_angle = fixed_atan2(static_cast<int16_t>(m.x - cx), static_cast<int16_t>(m.z - cz));
    const bool moving = dir != PAD_NO_DIRECTION;
    const Heading h = moving ? HEADINGS[dir] : Heading{};
    const int16_t heading = wrap_degrees(h.offset + camera_angle);
    if (moving) set_facing_from_pad(actor, static_cast<int16_t>(dir));

    // A dive or jump ends the update early. With a direction held he dives that way at 1.5 times
    // the run speed in whole inches, so 12 becomes 18 and the burst does not count; without one he
    // jumps on the spot.
    if ((pressed & PAD_DIVE) && m.action != CARRYING && m.action != HOLDING_WAIT) {
        stop_actor(actor);
        actor->sequence->animation = ANIM_NONE;
        int16_t dive;
        uint16_t dive_frac;
        fix_mul(static_cast<int16_t>(speed >> 8), static_cast<uint16_t>(speed & 255), 1, 128, &dive, &dive_frac);
        if (moving) {
            m.vel_z = fixed_cos_mul(heading, dive);
            m.vel_x = fixed_sin_mul(heading, dive);
            start_sequence_in_set(actor, ANIM_DIVE, SET_FIELD_A, SET_FIELD_B, 1);
            m.action = DIVING;
        } else {
            start_sequence_in_set(actor, ANIM_JUMP, SET_FIELD_A, SET_FIELD_B, 1);
            m.action = JUMPING;
        }
        return;
    }
    if (moving) {
        int16_t tx, tz;
        step_point(m, heading, di, &tx, &tz);
        // Up and down may shorten a blocked step, while left and right take the whole step or
        // none. A blocked diagonal turns to straight up or down, where shortening applies again.
        if (!h.diagonal) {
            if (dir == 0 || dir == 4) {
                if (pad_step_towards(actor, tx, tz, burst)) return;
            } else if (spot_is_clear(tx, tz)) {
                pad_move_to(tx, tz, actor, burst);
                return;
            }
        } else {
            if (spot_is_clear(tx, tz)) {
                pad_move_to(tx, tz, actor, burst);
                return;
            }
            const int16_t fallback = wrap_degrees(h.fallback + camera_angle);
            set_facing_from_pad(actor, h.fallback_facing);
            step_point(m, fallback, di, &tx, &tz);
            if (pad_step_towards(actor, tx, tz, burst)) return;
        }
    }
    // Reached when no direction is held or the step was blocked. A blocked diagonal has turned him
    // to the fallback direction, so the held one is set again before face_the_play.
    if (moving) set_facing_from_pad(actor, static_cast<int16_t>(dir));
    face_the_play(actor);
    if (!spot_is_clear(m.x, m.z) && !camera_moving && game_options.camera_speed != 2) frame_hit_camera(0, 0, 0);
    snapshot_position(actor);
}
