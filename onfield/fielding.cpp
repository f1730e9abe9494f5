/*
 * Runs the fielders' side of a play, from going for the ball to tagging a runner or throwing.
 * Progress is kept in the action code of each actor and of the ball, and functions test these
 * codes before they act. try_catch picks an animation and an action; complete_catch hands over the
 * ball through take_ball, then looks for a tag or force before a run-or-throw decision.
 * set_up_throw stores the receiver and throw_target, which must be in place before plan_throw
 * works out the speed. Home is the origin of the field, and velocities are a whole part plus
 * 256ths.
 */
#include "onfield/fielding.h"

#include <cstdlib>
#include <initializer_list>

#include "foundation/intmath.h"
#include "foundation/sound.h"
#include "league/match_stats.h"
#include "match/banners.h"
#include "match/layout.h"

#include "foundation/options.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/cues.h"
#include "onfield/events.h"
#include "onfield/field_helpers.h"
#include "onfield/field_view.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/pitcher.h"
#include "onfield/random.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"
#include "onfield/throws.h"

// Written by set_up_throw and read by plan_throw, which also finds the receiver by comparing the
// fielders' own targets with this x and z.
ThrowTarget throw_target;
uint16_t throw_receiver_role = NO_FIELDER_ROLE;
uint8_t relay_throw;
uint16_t relay_man_role = NO_FIELDER_ROLE;
// This role and the chosen one both return to 45 whenever give_ball_to runs, so no steering choice
// outlives the moment a fielder gets the ball.
uint8_t controlled_fielder_role = NO_FIELDER_ROLE;
uint16_t chosen_fielder_role = NO_FIELDER_ROLE;
uint8_t auto_fielding_cancelled;

namespace {

constexpr uint16_t OFF_FIELD = 100, WALKING_OFF = 66, CATCHING = 138, JUMPING = 170, DIVING = 171;
constexpr uint16_t DERBY_PANEL_UP = 192;
constexpr GameEvent EV_LEAVE_FIELD = 55, EV_STOP = 125, EV_WALK_OFF = 85;
constexpr int16_t BALL_IN_HAND = 60, BASE_REACH = 24, THROWN_BALL_REACH = 60, FIRST_BASE = 1080;
constexpr int16_t STRETCH_RANGE = 300, STRETCH_PATH = 12;
constexpr uint8_t ANIM_WALK_OFF = 48, SET_RUNNER = 29, ANIM_STRETCH = 73, ANIM_CATCH = 61;
constexpr int BATTING_VIEW = 0;

// Fielder actions.
constexpr uint16_t HOLDING = 69, DECIDING = 69, HOLDING_AFTER_CATCH = 89, STANDING = 131, TAKING_THROW = 132;
constexpr uint16_t USER_FIELDER = 139, TAGGING = 173, ABOUT_TO_THROW = 203, CHASING_RUNNER = 206;
constexpr uint16_t AUTO_FIELDER = 224;
// Runner actions.
constexpr uint16_t RUNNER_RUNS = 79, ON_BASE = 80, TAGGED_STOPPING = RUNNER_OUT_STOPPING;
constexpr int32_t PHASE_RUNNERS_GO = 2, PHASE_IN_PLAY = 3, PHASE_HELD = 4;
// Animations and their sprite-set pairs.
constexpr uint8_t ANIM_STAND_UP = 58, ANIM_PICK_UP = 63, ANIM_JUMP = 64, ANIM_DIVE = 65, ANIM_TAG = 67;
constexpr uint8_t ANIM_RUN_IN = 68, ANIM_RUN_OUT = 69;
constexpr uint8_t SET_FIELD_A = 30, SET_FIELD_B = 31, SET_CATCH_A = 32, SET_CATCH_B = 33;
constexpr uint8_t SET_RUN_A = 35, SET_RUN_B = 34, SET_LOW_A = 37, SET_LOW_B = 36;
constexpr GameEvent EV_CAUGHT = 72, EV_HOME_RUN = 90, EV_FAR_OUT = 134, EV_FIELDING_PLAY = 168, EV_BOBBLED = 177;
constexpr int16_t BALL_HIGH_IN_HAND = 72, GLOVE_OVERHEAD = 78, THROW_HEIGHT = 48, MOUND = 513;
constexpr int16_t PITCHER_OFF_MOUND = 240, RELAY_LEAD = 480, HIGH_FLY = 300;
constexpr int32_t DIVE_SPEED = 150, FAR_OUT = 3000, AWAY = 2401;
constexpr uint16_t FLY_CALL = 0x8040;
constexpr int32_t SFX_GLOVE = 3;
constexpr uint8_t BANNER_BOBBLED = 12;
constexpr int BASE_USER_CHOICE = 5;

// Joins a whole part and a fraction in 256ths into one signed number, so that velocities can be
// compared and multiplied. For example, -1 with fraction 128 gives -128, which is minus one half.
int32_t join(int16_t i, uint16_t f) { return int32_t{i} * 256 + f; }

// The slot can be empty, so callers that loop over roles 1 to 9 test the result for null.
Actor* fielder_of_role(int role) { return *actor_role(role)->global; }

int32_t distance_from_home(int16_t x, int16_t z) { return distance_2d(x, z); }

// The four mapping tables of the throwing directions (up, right, down, left).
constexpr int8_t DIRECTION_TABLES[4][4] = {
    {3, 2, 1, 4},
    {4, 3, 2, 1},
    {1, 4, 3, 2},
    {2, 1, 4, 3},
};

}  // namespace

void start_actor_sequence(uint8_t animation, Actor* actor, uint8_t restart) {
    anim_start(animation, actor->sequence, restart);
    apply_sequence_opcode(actor, relative_facing(actor->render->facing));
    snapshot_position(actor);
}

// Hides the ball and its shadow, parks the ball at the fielder's spot and ends any steering. The
// pitcher gets a ball state of his own, except in fielding practice, where he counts as an
// ordinary holder. The owner and the play phase are left to take_ball.
void give_ball_to(Actor* fielder) {
    ActorMotion& b = *ball_actor->motion;
    b.action = fielder == pitcher_actor && game_mode != GM_FIELDING_PRACTICE ? BALL_WITH_PITCHER : BALL_HELD;
    hide_actor(ball_actor);
    hide_actor(ball_shadow_actor);
    set_actor_position(ball_actor, fielder->motion->x, BALL_IN_HAND, fielder->motion->z);
    stop_actor(ball_actor);
    controlled_fielder_role = NO_FIELDER_ROLE;
    chosen_fielder_role = NO_FIELDER_ROLE;
}

// Only x and z change; the ball's height, action and velocity stay as they were.
void ball_follows_fielder(Actor* fielder) {
    ball_actor->motion->x = fielder->motion->x;
    ball_actor->motion->z = fielder->motion->z;
}

// The limit is inclusive. The differences are narrowed to 16 bits before the distance is taken, so
// the two points must lie less than 32768 apart on each axis.
int actor_near_point(const Actor* actor, int16_t x, int16_t z, int16_t r) {
    const ActorMotion& m = *actor->motion;
    return distance_2d(static_cast<int16_t>(x - m.x), static_cast<int16_t>(z - m.z)) <= r ? 1 : 0;
}

int base_under_actor(const Actor* actor) {
    for (int base = 1; base <= 4; ++base) {
        // Home is base 4 here but entry 0 in the tables: 4 & 3 is 0, while 1 to 3 stay unchanged.
        const int i = base & 3;  // the spot tables list home first
        if (actor_near_point(actor, base_spots_x[i], base_spots_z[i], BASE_REACH)) return base;
    }
    return -1;
}

int runner_at_base(int base, Actor** out) {
    for (Actor* r : runner_slots) {
        // Base codes count in halves: an even code is a runner on a base, an odd one a runner past
        // it. Codes 6 and 7 both divide to 3, so a runner who has left third is still found for
        // third.
        if (!r || r->motion->action == OFF_FIELD || r->motion->base_code / 2 != base) continue;
        if (out) *out = r;
        return 1;
    }
    return 0;
}

int will_reach_point(const Actor* actor, uint8_t animation, int16_t x, int16_t z, int16_t r) {
    const ActorMotion& m = *actor->motion;
    const uint8_t a = actor->sequence->animation;
    int32_t px = m.x, pz = m.z;
    // Only these animations count as moving; with any other the actor is taken to stay where he
    // is. The position is projected over the length of the animation passed in, not the one now
    // playing. With x 100, speed 2.5 and 10 ticks, (25600 + 640 * 10) >> 8 gives 125.
    if (a == 48 || a == 49 || a == 50 || a == 54 || a == 55 || a == 117) {
        const int32_t t = anim_duration(animation);
        px = (join(m.x, m.frac_x) + join(m.vel_x, m.vel_frac_x) * t) >> 8;
        pz = (join(m.z, m.frac_z) + join(m.vel_z, m.vel_frac_z) * t) >> 8;
    }
    return distance_2d(static_cast<int16_t>(x - px), static_cast<int16_t>(z - pz)) <= r ? 1 : 0;
}

int is_outfielder(const Actor* actor) {
    return actor && actor->motion->role >= 7 && actor->motion->role <= ROLE_LEFT_FIELD ? 1 : 0;
}

// A fielder already standing on the point wins at once. Otherwise the highest role number among
// those heading there is returned, because later matches overwrite earlier ones. Targets must
// match exactly, not just nearly.
Actor* fielder_heading_to(int16_t x, int16_t z, const Actor* except) {
    Actor* last = nullptr;
    for (int role = 1; role <= 9; ++role) {
        Actor* f = fielder_of_role(role);
        if (!f || f == except) continue;
        const ActorMotion& m = *f->motion;
        if (m.target_x != x || m.target_z != z) continue;
        if (m.x == x && m.z == z) return f;
        last = f;
    }
    return last;
}

// Used for dives and jumps only: the fielders reach 36 while the user's side bats and 60
// otherwise.
int16_t catch_reach() { return program_state == PS_HUMAN_BATS ? 36 : 60; }

// A thrown ball is judged by where it is going, not where it is: the fielder has to be within 60
// of its target. A batted ball depends on the ball_batted flag alone, and a held ball is never
// catchable.
int ball_catchable_now(const Actor* fielder) {
    const ActorMotion& b = *ball_actor->motion;
    switch (b.action) {
        case BALL_THROWN:
            return actor_near_point(fielder, b.target_x, b.target_z, THROWN_BALL_REACH);
        case BALL_BATTED:
            return ball_batted ? 1 : 0;
        case BALL_HELD:
        case BALL_WITH_PITCHER:
            return 0;
        default:
            return 1;
    }
}

int fielder_catching() {
    if (is_derby_or_practice()) return 0;
    for (int role = 1; role <= 9; ++role) {
        const Actor* f = fielder_of_role(role);
        if (!f) continue;
        const uint16_t a = f->motion->action;
        // A dive by the steered fielder is left out, so it does not stop another fielder from
        // starting a catch in try_catch.
        if (a == CATCHING || a == JUMPING || (a == DIVING && role != controlled_fielder_role)) return role;
    }
    return 0;
}

// Looks one step ahead by running the physics on a copy of the ball. That step also changes the
// flight tick and ball_has_bounced, which are shared, so both are put back afterwards; otherwise
// the real ball would seem to have advanced or bounced already.
int ball_reaches_fielder(int16_t x, int16_t z, uint8_t animation) {
    const ActorMotion& b = *ball_actor->motion;
    const uint8_t bounced = ball_has_bounced;
    ActorCopy copy(ball_actor);
    save_flight_tick();
    actor_physics_step(&copy.node);
    restore_flight_tick();
    const bool bounced_now = !bounced && ball_has_bounced;
    ball_has_bounced = bounced;
    // A batted ball that touches the ground for the first time in the coming step counts as
    // arrived for these animations, whatever the distance.
    if (bounced_now && b.action == BALL_BATTED &&
        (animation == 62 || animation == 124 || animation == 125 || animation == 64 || animation == 61))
        return 1;
    // Only the axis on which the ball moves faster is compared, since the slower one may hardly
    // change in a step.
    const bool along_x = std::abs(join(b.vel_x, b.vel_frac_x)) > std::abs(join(b.vel_z, b.vel_frac_z));
    const int16_t now = along_x ? b.x : b.z, next = along_x ? copy.motion.x : copy.motion.z;
    const int16_t mine = along_x ? x : z;
    // A throw arrives when the fielder's coordinate lies between the ball's present and next
    // positions, in either direction and with both ends included.
    if (b.action == BALL_THROWN) return (mine >= now && mine <= next) || (mine <= now && mine >= next) ? 1 : 0;
    const int32_t v = along_x ? join(b.vel_x, b.vel_frac_x) : join(b.vel_z, b.vel_frac_z);
    const int32_t copy_home = distance_from_home(copy.motion.x, copy.motion.z), my_home = distance_from_home(x, z);
    // Other balls are compared by distance from home. Below one unit per tick, which includes
    // negative speeds, the ball has arrived once it is nearer home than the fielder. Going outward
    // it has to be past him: with the fielder at 500 and the ball's next position at 510, the
    // answer is 1.
    if (v < 256) return copy_home < my_home ? 1 : 0;
    return my_home < copy_home ? 1 : 0;
}

int first_base_stretch(const Actor* fielder) {
    if (!fielder || fielder->motion->role != ROLE_FIRST_BASE || ball_actor->motion->action != BALL_THROWN) return 0;
    for (const Actor* r : runner_slots) {
        if (!r || r->motion->action == OFF_FIELD) continue;
        const ActorMotion& m = *r->motion;
        // The runner must be between bases, moving towards positive x, close to the first-base
        // line and less than 300 short of the bag. At x 800 the gap is 280 and counts; at 780 it
        // is exactly 300 and does not.
        if ((m.base_code & 1) && m.vel_x >= 1 && m.z < STRETCH_PATH && FIRST_BASE - m.x < STRETCH_RANGE) return 1;
    }
    return 0;
}

// The event is cleared once used, so a single posting stops one fielder and not the next one who
// asks.
void stop_on_event_125(Actor* fielder) {
    if (!event_is_set(EV_STOP)) return;
    stop_actor(fielder);
    clear_event(EV_STOP);
}

// Turns a pad direction into a base number. With the throwing option at 1 the table follows the
// camera, so that a direction matches what is on screen; otherwise table 4 is used. Direction 0
// gives base 2 in table 4 but base 3 in table 1.
int direction_to_base(const Actor* fielder, int direction) {
    int table = 4;
    if (game_options.throwing == 1) {
        int16_t cx, cy, cz, pitch, yaw, roll, fov;
        get_camera_params(&cx, &cy, &cz, &pitch, &yaw, &roll, &fov);
        if (cx < 540 && cz < 540 && fielder && fielder->motion->role == ROLE_CATCHER)
            table = 4;
        else if (camera_at_preset(3))
            table = 1;
        else if (camera_at_preset(4) || camera_at_preset(1))
            table = 2;
        else if (camera_at_preset(5))
            table = 3;
        else
            table = game_options.view == 0 ? 2 : 4;
    }
    return DIRECTION_TABLES[table - 1][direction & 3];
}

// Finds the receiver, first by his target and then by nearness, and slows the throw if it would
// get there before he is ready. The receiver can be null, in which case the thrower's full speed
// stands.
Actor* plan_throw(const Actor* thrower, int32_t* ticks, int32_t* speed) {
    const ActorMotion& t = *thrower->motion;
    int32_t s = throw_speed_of(thrower);
    const int32_t d =
        distance_2d(static_cast<int16_t>(t.x - throw_target.x), static_cast<int16_t>(t.z - throw_target.z));
    const int32_t n = s > 0 ? d / s : 0;
    Actor* receiver = fielder_heading_to(throw_target.x, throw_target.z, thrower);
    if (!receiver) receiver = nearest_fielder(throw_target.x, throw_target.z);
    if (receiver) {
        const ActorMotion& r = *receiver->motion;
        const uint8_t animation = first_base_stretch(receiver) ? ANIM_STRETCH : ANIM_CATCH;
        const uint32_t run = run_speed_of(receiver);
        const int32_t to_target =
            distance_2d(static_cast<int16_t>(r.x - throw_target.x), static_cast<int16_t>(r.z - throw_target.z));
        // Ready time is the catch animation plus the run to the target. Run speed is in 256ths,
        // hence the shift, and zero speed adds no running time. With d 1200 and s 60 the flight is
        // 20 ticks; a receiver 100 away at speed 1280 needs 20, plus a 10-tick animation makes 30,
        // so the throw drops to 1200 / 30 = 40.
        const int32_t ready = anim_duration(animation) + (run ? static_cast<int32_t>((int64_t{to_target} << 8) / run) : 0);
        if (n < ready && d > 0 && ready > 0) s = d / ready;
    }
    *ticks = n;
    *speed = s;
    return receiver;
}

// Called step by step. The walk holds until the camera has left the batting view and come to rest,
// and on arrival the action becomes OFF_FIELD, which makes later calls just keep him hidden.
void batter_walk_off_step(Actor* batter) {
    ActorMotion& m = *batter->motion;
    if (m.action == OFF_FIELD) {
        hide_actor(batter);
        return;
    }
    if (m.action != WALKING_OFF || batter != batter_actor) return;
    if (camera_at_preset(BATTING_VIEW) || camera_moving) return;
    if (batter->sequence->animation != ANIM_WALK_OFF) start_sequence_in_set(batter, ANIM_WALK_OFF, SET_RUNNER, SET_RUNNER, 0);
    post_event_next(EV_WALK_OFF);
    post_event_next(EV_LEAVE_FIELD);
    straight_step_shown(batter);
    step_sequence(batter);
    if (!arrived(batter)) return;
    if (game_mode == GM_DERBY && derby_status_actor) derby_status_actor->motion->action = DERBY_PANEL_UP;
    // With three outs the play is not ended from here.
    if (outs < 3) end_play_now();
    m.action = OFF_FIELD;
    hide_actor(batter);
}

// Holding (69), about to throw (203) and chasing a runner (206) do not count as busy, so
// hold_ball_unless_fielding can replace them. While the user's side bats the answer is 0 for
// everybody, which also means that claim_catch then stops no other fielder.
int actor_is_fielding(const Actor* actor) {
    if (!actor || program_state == PS_HUMAN_BATS) return 0;
    switch (actor->motion->action) {
        case 89: case 138: case 139: case 140: case 170: case 171: case 173: case 224:
            return 1;
        default:
            return 0;
    }
}


// ---- possession

void take_ball(Actor* fielder) {
    give_ball_to(fielder);
    // The owner must be tested before the next statement overwrites it. ROLE_BATTER there means
    // that no fielder has had the ball since it was hit, so the others are reassigned once and not
    // at every later exchange.
    if (ball_owner_role == ROLE_BATTER) reassign_fielders(fielder);
    ball_owner_role = static_cast<uint8_t>(fielder->motion->role);
    // Only a play in progress becomes held; other phases are left alone, so taking the ball cannot
    // move them backwards or forwards.
    if (play_phase == PHASE_IN_PLAY) play_phase = PHASE_HELD;
}

void take_ball_in_hand(Actor* fielder) {
    ActorMotion& b = *ball_actor->motion;
    b.x = fielder->motion->x;
    b.z = fielder->motion->z;
    b.y = BALL_HIGH_IN_HAND;
    take_ball(fielder);
}

// The step comes first so that the ball is placed at the fielder's new position and not one step
// behind him.
int carry_ball_step(Actor* fielder) {
    straight_step(fielder);
    take_ball_in_hand(fielder);
    return arrived(fielder);
}

void hold_ball(Actor* fielder) {
    fielder->motion->action = HOLDING;
    take_ball(fielder);
}

void hold_ball_unless_fielding(Actor* fielder) {
    if (!actor_is_fielding(fielder)) hold_ball(fielder);
}

// ---- catches

void claim_catch(Actor* fielder, uint32_t stop_self) {
    // Fielders who were also after the ball are halted and set to STANDING, leaving one catcher.
    // stop_self is 0 for catches made on the run, where the fielder has to keep his velocity.
    for (int role = 1; role <= 9; ++role) {
        Actor* f = fielder_of_role(role);
        if (!f || f == fielder || !actor_is_fielding(f)) continue;
        f->motion->action = STANDING;
        stop_actor(f);
        stop_at_position(f);
    }
    if (stop_self) {
        stop_actor(fielder);
        stop_at_position(fielder);
    }
    fielder->motion->action = CATCHING;
}

int pickup_slow_ball(Actor* fielder) {
    const ActorMotion& b = *ball_actor->motion;
    const int32_t vy = join(b.vel_y, b.vel_frac_y);
    // The ball has to be nearly on the ground: vertical speed strictly between -5 and 5 per tick,
    // height under 8, and within 72 of the fielder.
    if (vy <= -5 * 256 || vy >= 5 * 256 || b.y >= 8 || !actor_near_point(fielder, b.x, b.z, 72)) return 0;
    face_point(fielder, b.x, b.z);
    start_sequence_in_set(fielder, ANIM_PICK_UP, SET_FIELD_A, SET_FIELD_B, 0);
    claim_catch(fielder, 1);
    return 1;
}

int try_overhead_catch(uint8_t animation, Actor* fielder) {
    const ActorMotion& m = *fielder->motion;
    if (!can_catch_on_path(animation, m.x, GLOVE_OVERHEAD, m.z, 36, 36, fielder)) return 0;
    // For a batted ball he turns towards the origin, which is home; for other balls he keeps his
    // facing.
    if (ball_actor->motion->action == BALL_BATTED) face_point(fielder, 0, 0);
    claim_catch(fielder, 1);
    start_sequence_in_set(fielder, animation, SET_CATCH_A, SET_CATCH_B, 0);
    return 1;
}

// Tries the catches in a fixed order and starts the first that fits: slow pickup, catches on the
// run, low catches, overhead catches, chest-high catch, then dive and jump if allowed. Nothing is
// caught yet; this only sets the animation and the action.
void try_catch(Actor* fielder, uint32_t allow_jump) {
    ActorMotion& m = *fielder->motion;
    const ActorMotion& b = *ball_actor->motion;
    // A throw may be taken only by its intended receiver, and nobody starts a catch while another
    // is catching. pickup_slow_ball must stay last in this chain, because it is not a mere test:
    // when it succeeds it has already started the pickup.
    if ((b.action == BALL_BATTED && !ball_batted) || (b.action == BALL_THROWN && m.role != throw_receiver_role) ||
        b.action == BALL_GROUND_RULE || event_is_set(EV_HOME_RUN) || fielder_catching() != 0 ||
        pickup_slow_ball(fielder))
        return;
    if (b.action != BALL_BATTED) return;
    const uint8_t now = fielder->sequence->animation;
    // The two catches on the run pass 0 to claim_catch, so he is not stopped and the animation
    // plays while he moves.
    if (now == ANIM_RUN_OUT && can_catch_on_path(129, m.x, GLOVE_OVERHEAD, m.z, 36, 36, fielder)) {
        claim_catch(fielder, 0);
        start_sequence_with_opcode(fielder, 129, 13, 27, SET_RUN_A, SET_RUN_B);
        return;
    }
    if (now == ANIM_RUN_IN && can_catch_on_path(130, m.x, GLOVE_OVERHEAD, m.z, 36, 36, fielder)) {
        claim_catch(fielder, 0);
        start_sequence_with_opcode(fielder, 130, 11, 12, SET_RUN_A, SET_RUN_B);
        return;
    }
    const uint8_t facing = fielder->render->facing;
    if (!velocity_is_zero(fielder) && facing >= 2 && facing <= 6 && now != ANIM_STAND_UP &&
        can_reach_low_ball(76, fielder, 60, 24, 0)) {
        claim_catch(fielder, 0);
        start_sequence_with_opcode(fielder, 76, 23, 24, SET_LOW_A, SET_LOW_B);
        return;
    }
    if (can_catch_on_path(71, m.x, 0, m.z, 36, 24, fielder)) {
        claim_catch(fielder, 1);
        face_point(fielder, b.x, b.z);
        start_sequence_in_set(fielder, 71, SET_LOW_A, SET_LOW_B, 0);
        return;
    }
    // The order matters: try_overhead_catch starts the first animation that meets the ball's path,
    // and the rest are not tried.
    for (uint8_t animation : {62, 124, 125})
        if (try_overhead_catch(animation, fielder)) return;
    if (can_catch_on_path(ANIM_CATCH, m.x, 48, m.z, 36, 36, fielder)) {
        claim_catch(fielder, 1);
        face_point(fielder, 0, 0);
        start_sequence_in_set(fielder, ANIM_CATCH, SET_CATCH_B, SET_CATCH_A, 0);
        return;
    }
    if (!allow_jump) return;
    // A speed of -1 means that there is none to compare. Slower balls than 150 are not worth a
    // dive or jump, and the fielder simply keeps running.
    const int32_t g = ball_ground_speed();
    if (g == -1 || g < DIVE_SPEED) return;
    // The dive is tested at a higher speed: 1 and 128 make 1.5 in 256ths, so 4 per tick becomes 6.
    // The whole motion is saved first because the test reads the velocity from the actor himself.
    const ActorMotion saved = m;
    int16_t i;
    uint16_t f;
    fix_mul(m.vel_x, m.vel_frac_x, 1, 128, &i, &f);
    m.vel_x = i;
    m.vel_frac_x = f;
    fix_mul(m.vel_z, m.vel_frac_z, 1, 128, &i, &f);
    m.vel_z = i;
    m.vel_frac_z = f;
    if (can_reach_low_ball(ANIM_DIVE, fielder, catch_reach(), 72, 1)) {
        start_sequence_in_set(fielder, ANIM_DIVE, SET_FIELD_A, SET_FIELD_B, 0);
        // Unlike the catches above, dives and jumps do not go through claim_catch, so the other
        // fielders keep going for the ball in case he misses.
        m.action = DIVING;
        return;
    }
    // The dive does not reach, so the normal velocity has to be restored before the jump is
    // judged, and so that he does not run on at the higher speed.
    m = saved;
    if (can_catch_on_path(ANIM_JUMP, m.x, 120, m.z, catch_reach(), 48, fielder)) {
        stop_actor(fielder);
        start_sequence_in_set(fielder, ANIM_JUMP, SET_FIELD_A, SET_FIELD_B, 0);
        m.action = JUMPING;
    }
}

void complete_catch(Actor* fielder, uint32_t react) {
    // Remembered first, because take_ball changes the ball's action and the tests below need to
    // know how the ball came.
    const uint16_t state = ball_actor->motion->action;
    if (state == BALL_BATTED && !play_record.kept82 && static_cast<uint16_t>(play_call_code) == FLY_CALL)
        flyout_commentary(fielder);
    if (state == BALL_BATTED || state == BALL_THROWN) play_sfx(SFX_GLOVE, 0, 0);
    catch_out(fielder);
    if (state == BALL_BATTED) {
        // Claims the play's first-fielder slot even on a good catch. fielding_error tests that
        // same slot, so a batted ball once caught cannot be bobbled later in the play.
        note_error_fielder(fielder);
        play_record.catcher_fielder = static_cast<uint16_t>(fielder->motion->player_id & PLAYER_ID_MASK);
    }
    post_event_next(EV_CAUGHT);
    take_ball(fielder);
    if (!react || game_mode == GM_FIELDING_PRACTICE) return;
    // A putout or a started tag settles what he does next. Only when neither happened, and he is
    // not busy, is he asked to run or throw.
    if (!tag_or_force(fielder) && !actor_is_fielding(fielder)) decide_run_or_throw(fielder);
}

// Leads to one of three outcomes: in practice the fielder goes back to the user and the ball to
// the origin; while the user's side bats he decides or the play ends; otherwise he becomes the
// holder under the user's control.
void field_ball(Actor* fielder) {
    ActorMotion& m = *fielder->motion;
    if (game_mode == GM_FIELDING_PRACTICE) {
        user_takes_fielder(fielder);
        ball_actor->motion->x = 0;
        ball_actor->motion->z = 0;
    } else if (program_state == PS_HUMAN_BATS) {
        // The play goes on if a runner is moving or an outfielder has the ball, since it still has
        // to come in. DECIDING has the same value as HOLDING, so the two cannot be told apart by
        // the action.
        if (!no_runner_moving() || is_outfielder(fielder))
            m.action = DECIDING;
        else
            end_play_now();
    } else {
        // Has to come before the loop, which resets the busy actions that this test reads.
        if (!actor_is_fielding(fielder)) frame_fielding_play(m.x, m.z, 4, 0, 0, 25, 1);
        for (int role = 1; role <= 9; ++role) {
            Actor* f = fielder_of_role(role);
            if (!f || !actor_is_fielding(f)) continue;
            f->motion->action = STANDING;
            f->motion->start_x = f->motion->x;
            f->motion->start_y = f->motion->y;
            f->motion->start_z = f->motion->z;
            start_sequence_in_set(fielder, ANIM_STAND_UP, SET_FIELD_A, SET_FIELD_B, 0);
            step_sequence(fielder);
        }
        // The loop above does not skip the fielder himself, so his action is set after it; set
        // earlier, it would be overwritten with STANDING.
        m.action = HOLDING_AFTER_CATCH;
        set_ball_holder(fielder);
    }
    if (is_outfielder(fielder) && distance_2d(m.x, m.z) > FAR_OUT) post_event_next(EV_FAR_OUT);
}

// p is the highest draw out of 0 to 99 that still counts as clean. At 97 only 98 and 99 are
// errors, 2 in 100; at 95 it is 4 in 100. Under speed 100 nothing is misplayed. From 100 to 299
// the margin is halved: 95 becomes 98, leaving 1 in 100, and 97 becomes 99, leaving none.
int fielding_error(Actor* fielder, int kind) {
    if (fielder == pitcher_actor) return 0;
    int p = kind == 1 ? 97 : 95;
    const int32_t g = ball_ground_speed();
    if (g != -1) {
        if (g < 100)
            p = 100;
        else if (g < 300)
            p = 100 - ((100 - p) >> 1);
    }
    ActorMotion& b = *ball_actor->motion;
    // Errors need the option on, a real game and a batted ball that no fielder has handled yet, so
    // a play has at most one.
    if (!prefs_head.errors || is_derby_or_practice() || b.action != BALL_BATTED || play_record.kept70 != NO_PLAYER)
        return 0;
    if (static_cast<int>(rand16() % 100) <= p) return 0;
    // A fly that rose to 300 or more and has not bounced is never dropped.
    if (!ball_has_bounced && flight_peak >= HIGH_FLY) return 0;

    note_error_fielder(fielder);
    if (b.x < 1080 || b.z < 1080) play_record.kept13 = 1;
    // Decides the sign of the deflection: far from home or at a negative coordinate the ball gets
    // negative x and z speeds, elsewhere positive ones.
    const bool away = distance_2d(b.x, b.z) >= AWAY || b.x < 0 || b.z < 0;
    auto set_velocity = [](int16_t& v, uint16_t& f, int32_t value) {
        v = static_cast<int16_t>(value);
        f = 0;
    };
    if (b.y < 36) {
        // A low ball at speed 11 or less keeps its velocity, yet the error is still recorded
        // below. A faster one pops up at 5 to 14 per tick.
        if (ball_speed(ball_actor, 0) > 11) {
            set_velocity(b.vel_y, b.vel_frac_y, rand16() % 10 + 5);
            int32_t vx = rand16() % 3 + 2, vz = rand16() % 3 + 2;
            if (away) vx = -vx, vz = -vz;
            set_velocity(b.vel_x, b.vel_frac_x, vx);
            set_velocity(b.vel_z, b.vel_frac_z, vz);
        }
    } else if (b.y < 72) {
        // Between 36 and 72 the ball almost drops dead: vertical speed from -2 to 1, and 0 or 1 on
        // each ground axis.
        set_velocity(b.vel_y, b.vel_frac_y, int32_t{static_cast<int32_t>(rand16() & 3)} - 2);
        set_velocity(b.vel_x, b.vel_frac_x, 1 - static_cast<int32_t>(rand16() & 1));
        set_velocity(b.vel_z, b.vel_frac_z, 1 - static_cast<int32_t>(rand16() & 1));
    } else {
        set_velocity(b.vel_y, b.vel_frac_y, static_cast<int32_t>(rand16() & 7) + 3);
        int32_t vx = rand16() % 3 + 2, vz = rand16() % 3 + 2;
        if (away) vx = -vx, vz = -vz;
        set_velocity(b.vel_x, b.vel_frac_x, vx);
        set_velocity(b.vel_z, b.vel_frac_z, vz);
    }
    // Recorded after the velocity has changed, so that the path is that of the deflected ball and
    // not of the original hit.
    record_ball_path(BALL_PATH_POINTS, 0, 0);
    count_double_play();
    show_banner(BANNER_BOBBLED, 20, static_cast<int16_t>(scale_x(640) / 2), static_cast<int16_t>(scale_y(275) / 2));
    post_event_next(EV_BOBBLED);
    if (!is_derby_or_practice()) {
        play_record.error_fielder = fielder->motion->player_id;
        if (Actor* t = trailing_runner()) t->motion->unearned = 1;
    }
    return 1;
}

void note_error_fielder(Actor* fielder) {
    // Only the first fielder of a play is kept; later calls leave both the slot and the comparison
    // below untouched.
    if (play_record.kept70 != NO_PLAYER) return;
    play_record.kept70 = fielder->motion->player_id;
    const Actor* runner = nullptr;
    for (const Actor* r : runner_slots)
        if (r && r->motion->action != OFF_FIELD &&
            (r->motion->player_id & PLAYER_ID_MASK) == (play_record.batter & PLAYER_ID_MASK))
            runner = r;
    // Goes on only if the batter is still on his way to first, which is base code 1.
    if (!runner || runner->motion->base_code >= 2 || !(runner->motion->base_code & 1)) return;
    const int32_t speed = static_cast<int32_t>(run_speed_of(runner) >> 8);
    if (speed < 1) return;
    // Marks the play when a throw to first would have beaten the batter, with 15 ticks allowed for
    // handling. A runner 600 away at speed 20 needs 31; a throw of 12 gives 27, so the mark is
    // set. The check above keeps the divisor from being zero.
    if (throw_time(fielder, distance_to_base_spot(fielder, BASE_FIRST)) + 15 <
        distance_to_base_spot(runner, BASE_FIRST) / speed + 1)
        play_record.kept9 = 1;
}

// ---- tags and forces

int try_tag(Actor* fielder, Actor* runner) {
    if (!runner) return 0;
    const ActorMotion& r = *runner->motion;
    const ActorMotion& m = *fielder->motion;
    // The runner is judged by where he will be when the tag animation ends, so a tag can start
    // before he is in reach. He must be off his base, and neither out nor walking off.
    if (!will_reach_point(runner, ANIM_TAG, m.x, m.z, 72) || r.out || r.action == WALKING_OFF ||
        !((r.base_code & 1) || r.off_base))
        return 0;
    fielder->motion->action = TAGGING;
    face_point(fielder, r.x, r.z);
    start_sequence_in_set(fielder, ANIM_TAG, SET_CATCH_B, SET_CATCH_A, 1);
    return 1;
}

// Makes the attempt at once, without the tag animation that try_tag starts first. It suits a
// holder who is already running at the runner.
int tag_nearest_runner(Actor* fielder, int16_t r) {
    Actor* runner = nearest_runner(fielder, false);
    if (!runner || runner->motion->out || runner->motion->action == TAGGED_STOPPING) return 0;
    const ActorMotion &m = *fielder->motion, &n = *runner->motion;
    if (distance_2d(static_cast<int16_t>(n.x - m.x), static_cast<int16_t>(n.z - m.z)) > r) return 0;
    tag_attempt(fielder, runner, fielder->sequence->animation == ANIM_WALK_OFF ? 1 : 0, 1);
    return 1;
}

// Away from the bases only tags are possible. On a base, play_on_runners_at_base sorts the case: 1
// is an immediate play on the first runner, 2 calls for a tag, and anything else lets the fielder
// keep the ball.
int tag_or_force(Actor* fielder) {
    const ActorMotion& m = *fielder->motion;
    const int b = base_under_actor(fielder);
    auto off_base = [](const Actor* r) { return (r->motion->base_code & 1) || r->motion->off_base; };
    if (b < 0) {
        if ((m.action == HOLDING_AFTER_CATCH || m.action == CHASING_RUNNER) && !velocity_is_zero(fielder) &&
            tag_nearest_runner(fielder, 48))
            return 1;
        Actor* r = nearest_runner(fielder, true);
        if (r && !r->motion->out && off_base(r)) return try_tag(fielder, r);
        return 0;
    }
    Actor* r1 = nullptr;
    Actor* r2 = nullptr;
    switch (play_on_runners_at_base(b, &r1, &r2)) {
        case 1:
            tag_attempt(fielder, r1, 0, 1);
            hold_ball_unless_fielding(fielder);
            return 1;
        case 2:
            // The first runner who is off base settles the result, even if try_tag then fails; the
            // second is tried only when the first does not qualify.
            for (Actor* r : {r1, r2})
                if (r && r->motion->action != WALKING_OFF && off_base(r)) return try_tag(fielder, r);
            return 0;
        default:
            hold_ball_unless_fielding(fielder);
            return 0;
    }
}

// ---- throws

void set_up_throw(Actor* thrower, int base, uint32_t frame) {
    if (is_derby_or_practice() || outs == 3) return;
    if (play_record.kept118) {
        // Cleared at once, so it works for one throw only. If that throw goes to second while the
        // lead runner stands on third, code 6, he breaks for home.
        play_record.kept118 = 0;
        Actor* lead = lead_runner_up_to(7);
        if (base == BASE_SECOND && play_phase == PHASE_RUNNERS_GO && lead && lead->motion->action == ON_BASE &&
            lead->motion->base_code == 6) {
            cue_runner_breaks_clip();
            run_to_next_base(lead, RUNNER_RUNS);
        }
    }
    relay_throw = 0;
    const bool outfielder = is_outfielder(thrower);
    bool relay = false;
    if (base == BASE_USER_CHOICE) {
        if (outfielder) {
            base = BASE_SECOND;
            relay = true;
        } else {
            // Without a direction an infielder throws to first while runners move, and otherwise
            // returns the ball to the pitcher.
            base = no_runner_moving() ? BASE_PITCHER : BASE_FIRST;
        }
    }
    if (program_state == PS_HUMAN_BATS && outfielder) relay = true;

    const ActorMotion& t = *thrower->motion;
    // The pitcher at the mound is the default and is replaced only when another fielder can cover
    // the base. If the thrower is at the base himself, or is the nearest to it, the default stands
    // once the runners have stopped.
    int16_t x = MOUND, z = MOUND;
    Actor* receiver = pitcher_actor;
    if (base == BASE_PITCHER) {
        if (thrower == pitcher_actor) {
            end_play_now();
            return;
        }
    } else {
        int16_t bx, bz;
        base_position(base, &bx, &bz);
        const bool near = actor_near_point(thrower, bx, bz, BASE_REACH);
        Actor* nearest = nullptr;
        if (t.action == CHASING_RUNNER || !near) nearest = nearest_fielder(bx, bz);
        if ((t.action == CHASING_RUNNER || !near) && nearest && nearest != thrower && !near) {
            x = bx;
            z = bz;
            receiver = nearest;
        } else if (!no_runner_moving()) {
            return;  // he keeps the ball while runners move
        }
    }
    const bool to_pitcher = receiver == pitcher_actor && x == MOUND && z == MOUND;
    if (to_pitcher) {
        if (match_in_play()) {
            if (program_state == PS_HUMAN_BATS) {
                if (!runners_running() && !outfielder) {
                    end_play_now();
                    return;
                }
            } else {
                if (!runners_running()) {
                    end_play_now();
                    return;
                }
                // With runners going, no throw is made to a pitcher more than 240 from the mound.
                if (pitcher_actor && !actor_near_point(pitcher_actor, MOUND, MOUND, PITCHER_OFF_MOUND)) return;
            }
        }
        if (!outfielder && no_runner_moving()) {
            end_play_now();
            return;
        }
    }
    if (!receiver) return;
    Actor* relay_man = relay ? relay_fielder() : nullptr;
    const ActorMotion& r = *receiver->motion;
    // A relay is considered only if the target is at or beyond the thrower's range.
    if (relay_man && approx_distance(static_cast<int16_t>(x - t.x), static_cast<int16_t>(z - t.z)) >= throw_range(thrower)) {
        const ActorMotion& k = *relay_man->motion;
        const int32_t relay_to_receiver = approx_distance(static_cast<int16_t>(r.x - k.x), static_cast<int16_t>(r.z - k.z));
        const int32_t thrower_to_receiver = approx_distance(static_cast<int16_t>(r.x - t.x), static_cast<int16_t>(r.z - t.z));
        const int32_t thrower_home = approx_distance(static_cast<int16_t>(std::abs(t.x)), static_cast<int16_t>(std::abs(t.z)));
        const int32_t relay_home = approx_distance(static_cast<int16_t>(std::abs(k.x)), static_cast<int16_t>(std::abs(k.z)));
        // The relay man must be no farther from the receiver than the thrower is, and at least 480
        // nearer home. With the thrower at 3000, one at 2500 passes (2980) and one at 2600 does
        // not (3080).
        if (relay_to_receiver <= thrower_to_receiver && thrower_home >= relay_home + RELAY_LEAD) {
            fielder_hold(relay_man);
            x = k.x;
            z = k.z;
            receiver = relay_man;
            relay_throw = 1;
            relay_man_role = k.role;
        }
    }
    // The relay man was told to hold his place and takes the throw where he stands; any other
    // receiver has to run to the target.
    if (!relay_throw) send_actor_to(run_speed_of(receiver), receiver, x, z, TAKING_THROW);
    thrower->motion->action = ABOUT_TO_THROW;
    throw_target = {x, THROW_HEIGHT, z};
    play_record.kept100[0] = thrower->motion->player_id;
    // try_catch lets only this role go for the thrown ball.
    throw_receiver_role = receiver->motion->role;
    if (frame) frame_play_at(x, z);
}

void throw_in_direction(Actor* fielder, int direction) {
    set_up_throw(fielder, direction_to_base(fielder, direction), 0);
}

// Fielders who were busy are sent to their alternative assignments first, so that one man is left
// on the ball. He is then either steered by the user or, with auto fielding on and a batted ball
// in play, sent to the intercept point.
void user_takes_fielder(Actor* fielder) {
    for (int role = 1; role <= 9; ++role) {
        Actor* f = fielder_of_role(role);
        if (f && f != fielder && actor_is_fielding(f)) apply_fielder_assignment(f, fielder_alt_assignment[role - 1], 0);
    }
    ActorMotion& m = *fielder->motion;
    if (game_mode == GM_FIELDING_PRACTICE || ball_actor->motion->action != BALL_BATTED || !prefs_head.auto_fielding ||
        auto_fielding_cancelled) {
        m.action = USER_FIELDER;
        return;
    }
    const uint32_t speed = run_speed_of(fielder);
    // Starts from his own position, which remains his destination if intercept_point leaves x and
    // z unchanged.
    int16_t x = m.x, z = m.z;
    intercept_point(flight_tick, m.x, m.z, speed, &x, &z, m.role, 0);
    send_actor_to(speed, fielder, x, z, AUTO_FIELDER);
    m.action = AUTO_FIELDER;
}

// The target matters only in the last case: the first just posts an event, and the second uses a
// fixed view while the user's side bats.
void frame_play_at(int16_t x, int16_t z) {
    if (game_options.view == 1 && game_options.camera_speed == 2)
        post_event_now(EV_FIELDING_PLAY);
    else if (program_state == PS_HUMAN_BATS)
        camera_move_towards(-1000, 600, -1000, 15, 45, 0, 60, 10, 0, 120, 90, 2, 120, 90, 0, 0);
    else
        frame_fielding_play(x, z, 0, 0, 0, 0, 0);
}
