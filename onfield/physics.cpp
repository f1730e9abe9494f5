/*
 * Moves the ball through the air and off the ground, and looks ahead to where it will go.
 * record_ball_path runs a copy of the ball through the flight one tick at a time and stores the
 * points in ball_path; afterwards actor_physics_step plays those points back by flight_tick.
 * recording_path selects between the two. begin_prediction and end_prediction bracket a look-ahead
 * and keep the step length and playback position, while ball_has_bounced has to be saved by the
 * function that looks ahead. Positions and velocities are a whole part plus a 1/256 fraction.
 */
#include "onfield/physics.h"

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "league/park.h"
#include "match/game_frame.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/field_tables.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/pitch.h"
#include "onfield/walls.h"

PathPoint ball_path[BALL_PATH_POINTS];
uint32_t ball_path_count;
int16_t flight_tick;
int16_t flight_tick_companion;
uint32_t recording_path;
// Index in ball_path of a recorded wall contact, -1 for none; a later contact replaces an earlier
// one.
int32_t path_event_point = -1;
uint8_t path_event_code;
WindDrift wind_drift;

// Parks 0, 5, 6, 11, 19, 20, 21, 22, 24 and 25 are the lively ones.
const uint16_t ground_restitution[GROUND_PARKS] = {90, 86, 86, 86, 86, 90, 90, 86, 86, 86, 86, 90, 86, 86,
                                                   86, 86, 86, 86, 86, 90, 90, 90, 90, 86, 90, 90, 86, 86};
// Both tables hold fractions of 256 for ground_bounce: 190 keeps about 74 percent of the
// horizontal speed, and a restitution of 90 about 35 percent of the vertical.
const uint16_t ground_friction[GROUND_PARKS] = {190, 182, 182, 182, 182, 190, 190, 182, 182, 182, 182, 190, 182, 182,
                                                182, 182, 182, 182, 182, 190, 190, 190, 190, 182, 190, 190, 182, 182};

namespace {

constexpr uint16_t GRAVITY = 110;    // 1/256 inch per tick per tick
constexpr uint16_t ONE_AND_HALF = 128;  // the fraction of 1.5
constexpr int16_t GROUND = 4;
constexpr int16_t BOUNCE_HEIGHT = 3;
constexpr int16_t THROW_KEEPS_BELOW = 15;
constexpr int16_t MOUND = 513;
constexpr int16_t FAR_FROM_MOUND = PITCH_CURVE_POINTS - 1;
constexpr int16_t CURVE_ANGLE = 315;
constexpr int16_t PULL_IN_STEP = 10;

struct Saved {
    bool running;
    PhysicsStep step;
    int16_t tick, companion;
};
Saved prediction;
// Kept apart from the prediction's own copy, so a prediction run between save_flight_tick and
// restore_flight_tick does not overwrite them.
int16_t saved_tick, saved_companion;

// The fraction counts upwards for negative values too: -2 and 128 give -384, which is -1.5.
int32_t join(int16_t i, uint16_t f) { return int32_t{i} * 256 + f; }

void add_to(int16_t* i, uint16_t* f, int16_t bi, uint16_t bf) { fix_add(*i, *f, bi, bf, i, f); }

// Gravity of the step: 2.25 times for a batted ball.
void gravity_of(bool strong, int16_t* gi, uint16_t* gf) {
    *gi = 0;
    *gf = GRAVITY;
    if (!strong) return;
    fix_mul(*gi, *gf, 1, ONE_AND_HALF, gi, gf);
    fix_mul(*gi, *gf, 1, ONE_AND_HALF, gi, gf);
}

bool is_batted(uint16_t state) { return state == BALL_BATTED || (state == BALL_HOME_RUN && game_mode == GM_DERBY); }

PathPoint position_of(const ActorMotion& m) { return {m.x, m.y, m.z}; }

void put(ActorMotion& m, PathPoint p) {
    m.x = p.x;
    m.y = p.y;
    m.z = p.z;
}

void record_point(const ActorMotion& m) {
    if (ball_path_count < BALL_PATH_POINTS) ball_path[ball_path_count++] = position_of(m);
}

// A foul-territory wall contact that left the ball over fair ground: it goes back
// into foul ground and is pulled in along the other axis, at most to 0.
void pull_in(ActorMotion& m) {
    int16_t* other;
    // The smaller coordinate is the one set to -1: from (4, 300) the ball goes to (-1, 300), then
    // z falls by 10 at a time while the point is beyond the wall.
    if (m.x <= m.z) {
        m.x = -1;
        other = &m.z;
    } else {
        m.z = -1;
        other = &m.x;
    }
    while (beyond_wall(m.x, m.z) && *other != 0) {
        if (*other > 0)
            *other = static_cast<int16_t>(*other > PULL_IN_STEP ? *other - PULL_IN_STEP : 0);
        else
            *other = static_cast<int16_t>(*other < -PULL_IN_STEP ? *other + PULL_IN_STEP : 0);
    }
}

// A copy of an actor whose motion pointer points at its own copy of the motion.
}  // namespace

void advance_axis(int16_t* p, uint16_t* p_frac, const int16_t* v, const uint16_t* v_frac) {
    int16_t di;
    uint16_t df;
    fix_mul(*v, *v_frac, physics_step.ticks, physics_step.fraction, &di, &df);
    add_to(p, p_frac, di, df);
}

void gravity_step(Actor* actor) {
    ActorMotion& m = *actor->motion;
    int16_t gi;
    uint16_t gf;
    gravity_of(m.action == BALL_BATTED, &gi, &gf);
    fix_sub(m.vel_y, m.vel_frac_y, gi, gf, &m.vel_y, &m.vel_frac_y);
}

void ground_bounce(Actor* actor) {
    ActorMotion& m = *actor->motion;
    const int park = clamp_park_index();
    m.y = BOUNCE_HEIGHT;
    m.frac_y = 0;
    // The whole part is negated and the fraction dropped: a fall at 20 with restitution 90 rises
    // at 20 * 90 / 256, about 7.
    m.vel_y = static_cast<int16_t>(-m.vel_y);
    m.vel_frac_y = 0;
    fix_mul(m.vel_y, m.vel_frac_y, 0, ground_restitution[park], &m.vel_y, &m.vel_frac_y);
    uint32_t f = ground_friction[park];
    const int b = m.vel_y < 0 ? -m.vel_y : m.vel_y;
    // Weak bounces lose less horizontal speed, so a ball that hardly rises rolls on: with b = 7
    // and f = 190 the factor is (256 + 190) / 2 = 223, and with b = 0 it is 248 of 256.
    if (b < 8) f = ((8 - b) * 256 + f) / (9 - b);
    int16_t vx, vz;
    uint16_t vxf, vzf;
    fix_mul(m.vel_x, m.vel_frac_x, 0, static_cast<uint16_t>(f), &vx, &vxf);
    fix_mul(m.vel_z, m.vel_frac_z, 0, static_cast<uint16_t>(f), &vz, &vzf);
    if (m.action == BALL_THROWN) {
        // A throw that friction would bring below 15 on both axes keeps its present horizontal
        // speed. It therefore goes on towards its target, and passing the target is what ends the
        // recording in record_ball_path.
        const int32_t keep = THROW_KEEPS_BELOW * 256;
        const int32_t jx = join(vx, vxf), jz = join(vz, vzf);
        if (jx > -keep && jx < keep && jz > -keep && jz < keep) return;
    }
    m.vel_x = vx;
    m.vel_frac_x = vxf;
    m.vel_z = vz;
    m.vel_frac_z = vzf;
}

int actor_physics_step(Actor* actor) {
    ActorMotion& m = *actor->motion;
    m.start_x = m.x;
    m.start_y = m.y;
    m.start_z = m.z;
    const PathPoint before = position_of(m);
    const bool batted = is_batted(m.action);
    // Wind drift is added once per call, not once per tick, and ends with the first bounce.
    if (game_options.wind && m.action == BALL_BATTED && !ball_has_bounced) {
        add_to(&m.x, &m.frac_x, wind_drift.x, wind_drift.x_frac);
        add_to(&m.z, &m.frac_z, wind_drift.z, wind_drift.z_frac);
    }
    advance_axis(&m.x, &m.frac_x, &m.vel_x, &m.vel_frac_x);
    advance_axis(&m.z, &m.frac_z, &m.vel_z, &m.vel_frac_z);
    // Gravity changes the velocity before the height moves, tick by tick, so two ticks in one call
    // give the same height as two calls of one tick.
    for (int16_t t = 0; t < physics_step.ticks; ++t) {
        gravity_step(actor);
        add_to(&m.y, &m.frac_y, m.vel_y, m.vel_frac_y);
    }
    if (physics_step.fraction) {
        const uint16_t f = physics_step.fraction;
        int16_t gi, di;
        uint16_t gf, df;
        gravity_of(m.action == BALL_BATTED || m.action == BALL_HOME_RUN, &gi, &gf);
        fix_mul(gi, gf, 0, f, &gi, &gf);
        fix_sub(m.vel_y, m.vel_frac_y, gi, gf, &m.vel_y, &m.vel_frac_y);
        fix_mul(m.vel_y, m.vel_frac_y, 0, f, &di, &df);
        add_to(&m.y, &m.frac_y, di, df);
    }

    // In playback the position worked out above is replaced by a recorded point on each whole
    // tick, so those sums shape the path while recording.
    const int16_t whole = frame_ticks();
    int result = CONTACT_NONE;
    PathPoint shown = before;  // where playback last put the actor
    for (int16_t t = 0; t < whole; ++t) {
        if (!recording_path) {
            // Only recorded points are played; past them the actor holds and stops.
            const int32_t count = static_cast<int32_t>(ball_path_count);
            // flight_tick moves on after its point is read and stays on the last one, where the
            // ball is stopped.
            if (flight_tick >= 0 && flight_tick < count) {
                m.start_x = m.x;
                m.start_y = m.y;
                m.start_z = m.z;
                shown = ball_path[flight_tick];
                if (flight_tick < count - 1)
                    ++flight_tick;
                else
                    stop_actor(actor);
            } else {
                stop_actor(actor);
            }
            put(m, shown);
            m.frac_x = m.frac_y = m.frac_z = 0;
        } else {
            record_point(m);
        }
        if (batted) {
            int code = ball_wall_contact(actor);
            if (recording_path) {
                // While recording, a wall hit is noted with its point and code, so that playback
                // can report the code when flight_tick gets there.
                if ((code == CONTACT_WALL_FAIR || code == CONTACT_WALL_FOUL) && ball_path_count > 0) {
                    if (code == CONTACT_WALL_FOUL && m.x >= 0 && m.z >= 0)
                        pull_in(m);
                    else
                        ball_path[ball_path_count - 1] = position_of(m);
                    path_event_point = static_cast<int32_t>(ball_path_count) - 1;
                    path_event_code = static_cast<uint8_t>(code);
                }
            } else if (path_event_point >= 0 && flight_tick == path_event_point) {
                code = path_event_code;
            }
            // A wall contact replaces what was found earlier in the call; otherwise the first
            // result other than CONTACT_NONE stays.
            if (result == CONTACT_NONE || code == CONTACT_WALL_FAIR || code == CONTACT_WALL_FOUL) result = code;
        }
        if (m.y < GROUND) {
            if (!ball_has_bounced) {
                // After a wall hit in this call the ball is set at 4 inches and not yet counted as
                // landed, so CONTACT_LANDED does not overwrite the wall result.
                if (result == CONTACT_WALL_FAIR || result == CONTACT_WALL_FOUL) {
                    m.y = GROUND;
                } else {
                    result = CONTACT_LANDED;
                    ball_has_bounced = 1;
                    ground_bounce(actor);
                }
            } else {
                ground_bounce(actor);
            }
        }
    }
    return result;
}

void straight_step(Actor* actor) {
    ActorMotion& m = *actor->motion;
    m.start_x = m.x;
    m.start_y = m.y;
    m.start_z = m.z;
    advance_axis(&m.x, &m.frac_x, &m.vel_x, &m.vel_frac_x);
    advance_axis(&m.y, &m.frac_y, &m.vel_y, &m.vel_frac_y);
    advance_axis(&m.z, &m.frac_z, &m.vel_z, &m.vel_frac_z);
}

// Takes the actor back to the stored start in whole inches; fractions and velocity stay as they
// are.
void restore_start(Actor* actor) {
    ActorMotion& m = *actor->motion;
    m.x = m.start_x;
    m.y = m.start_y;
    m.z = m.start_z;
}

void set_actor_position(Actor* actor, int16_t x, int16_t y, int16_t z) {
    ActorMotion& m = *actor->motion;
    m.x = m.start_x = m.shown_x = x;
    m.y = m.start_y = m.shown_y = y;
    m.z = m.start_z = m.shown_z = z;
    m.frac_x = m.frac_y = m.frac_z = 0;
}

void stop_actor(Actor* actor) {
    ActorMotion& m = *actor->motion;
    m.vel_x = m.vel_y = m.vel_z = 0;
    m.vel_frac_x = m.vel_frac_y = m.vel_frac_z = 0;
}

// Looks at the whole parts alone, so 0 and 200/256 counts as standing still.
// predict_rest_point_into ends its loop on this test.
int velocity_is_zero(const Actor* actor) {
    const ActorMotion& m = *actor->motion;
    return m.vel_x == 0 && m.vel_y == 0 && m.vel_z == 0 ? 1 : 0;
}

void split_over_ticks(int16_t* v, uint16_t* v_frac, int16_t ticks, int16_t distance) {
    // A move shorter than one tick is done in a single tick, which also avoids dividing by zero.
    if (ticks < 1) {
        *v = distance;
        *v_frac = 0;
        return;
    }
    fix_div(distance, 0, ticks, 0, v, v_frac);
}

// One axis past the point is enough, while standing exactly on it does not count. An axis without
// velocity is ignored.
int passed_point(int16_t x, int16_t z, const Actor* actor) {
    const ActorMotion& m = *actor->motion;
    const int32_t vx = join(m.vel_x, m.vel_frac_x), vz = join(m.vel_z, m.vel_frac_z);
    if ((vx > 0 && m.x > x) || (vx < 0 && m.x < x)) return 1;
    if ((vz > 0 && m.z > z) || (vz < 0 && m.z < z)) return 1;
    return 0;
}

void record_ball_path(int32_t ticks, uint32_t straight, uint32_t until_arrival) {
    const ActorMotion& real = *ball_actor->motion;
    ActorCopy copy(ball_actor);
    // The copy's landing sets the shared flag, which must be put back or the real ball would count
    // as having bounced before it flies.
    const uint8_t bounced = ball_has_bounced;
    recording_path = 1;
    // Zeroed before begin_prediction saves it, so that end_prediction leaves playback at the first
    // point.
    flight_tick = flight_tick_companion = 0;
    ball_path_count = 0;
    path_event_point = -1;
    path_event_code = 0;
    begin_prediction();
    for (int32_t steps = 1;; ++steps) {
        if (straight) {
            straight_step(&copy.node);
            record_point(copy.motion);
        } else {
            actor_physics_step(&copy.node);
        }
        if (until_arrival) {
            // The real ball does not move in this loop. Without horizontal velocity it could not
            // pass its target, so the loop ends after one step.
            const bool still = real.vel_x == 0 && real.vel_z == 0 && real.vel_frac_x == 0 && real.vel_frac_z == 0;
            if (still || passed_point(real.target_x, real.target_z, &copy.node)) break;
        } else if (steps >= ticks) {
            break;
        }
    }
    recording_path = 0;
    end_prediction();
    ball_has_bounced = bounced;
}

void throw_ball(int16_t speed, Actor* ball, int16_t x, int16_t y, int16_t z, const Actor* thrower) {
    const int16_t arm_speed = throw_speed_of(thrower);
    if (speed > arm_speed) speed = arm_speed;
    int32_t n = move_actor_to(static_cast<uint32_t>(speed) * 256, ball, x, y, z);
    const ActorMotion& t = *thrower->motion;
    const int16_t range = arm_range_of(thrower);
    // Beyond the arm's range the lift is worked out for a shorter flight, so the ball comes down
    // early and bounces on towards the target.
    if (distance_2d(static_cast<int16_t>(x - t.x), static_cast<int16_t>(z - t.z)) > range) n = range / arm_speed + 1;
    ActorMotion& m = *ball->motion;
    // Half the gravity times the flight: back at its launch height after n ticks.
    const int32_t vy = n != 0 ? n * GRAVITY / 2 : 0;
    // For 40 ticks, 40 * 110 / 2 = 2200 is stored as 8 and 152/256. This replaces the vertical
    // velocity set by move_actor_to.
    m.vel_y = static_cast<int16_t>(vy >> 8);
    m.vel_frac_y = static_cast<uint16_t>(vy & 255);
    // Must be set before recording, because gravity and ground_bounce depend on the action.
    m.action = BALL_THROWN;
    record_ball_path(n, 0, 1);
}

// Plays the flight ahead on a copy and returns the steps until it stops; a ball already at rest
// gives 0 and its own position.
int32_t predict_rest_point_into(const Actor* actor, int16_t* x, int16_t* z) {
    ActorCopy copy(actor);
    const uint8_t bounced = ball_has_bounced;
    begin_prediction();
    int32_t steps = 0;
    // Playback stops the copy at the path's last point; a recorded ball rests by friction.
    while (!velocity_is_zero(&copy.node)) {
        actor_physics_step(&copy.node);
        ++steps;
    }
    end_prediction();
    ball_has_bounced = bounced;
    *x = copy.motion.x;
    *z = copy.motion.z;
    return steps;
}

int32_t predict_rest_point(Actor* actor) {
    ActorMotion& m = *actor->motion;
    return predict_rest_point_into(actor, &m.target_x, &m.target_z);
}

int pitch_shadow_point(Actor* ball) {
    ActorMotion& m = *ball->motion;
    int type = released_pitch.type;
    if (type < 1 || type > PITCH_CURVE_TYPES) type = 1;  // an unknown type does not curve
    int32_t d = distance_2d(static_cast<int16_t>(MOUND - m.x), static_cast<int16_t>(MOUND - m.x));
    int far = 0;
    // Past the last table row that row is used and 1 is returned.
    if (d > FAR_FROM_MOUND) {
        d = FAR_FROM_MOUND;
        far = 1;
    }
    const int16_t a = pitch_shadow_tables[type - 1][d][0], b = pitch_shadow_tables[type - 1][d][1];
    // 315 degrees is at right angles to the 45-degree line from plate to mound, so a shifts the
    // ball sideways while b changes its height. A left-hander mirrors the sideways part. The
    // result goes to the shown position, and the flight itself is not changed.
    int16_t dz = fixed_cos_mul(CURVE_ANGLE, a), dx = fixed_sin_mul(CURVE_ANGLE, a);
    if (pitcher_throws_left()) {
        dz = static_cast<int16_t>(-dz);
        dx = static_cast<int16_t>(-dx);
    }
    m.shown_x = static_cast<int16_t>(m.x + dx);
    m.shown_y = static_cast<int16_t>(m.y + b);
    m.shown_z = static_cast<int16_t>(m.z + dz);
    return far;
}

// Holds one level: a second begin before the end is ignored, and the first end restores the
// values. In between, a step is one whole tick with no fraction, whatever the frame's length.
void begin_prediction() {
    if (prediction.running) return;
    prediction = {true, physics_step, flight_tick, flight_tick_companion};
    physics_step = {1, 0, 1, 0};
}

void end_prediction() {
    if (!prediction.running) return;
    prediction.running = false;
    physics_step = prediction.step;
    flight_tick = prediction.tick;
    flight_tick_companion = prediction.companion;
}

// There is a single slot, so a second save replaces the first.
void save_flight_tick() {
    saved_tick = flight_tick;
    saved_companion = flight_tick_companion;
}

void restore_flight_tick() {
    flight_tick = saved_tick;
    flight_tick_companion = saved_companion;
}
