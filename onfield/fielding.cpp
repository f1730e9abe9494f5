#include "onfield/fielding.h"

#include <cstdlib>

#include "foundation/options.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/field_helpers.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitcher.h"
#include "onfield/sequence.h"

ThrowTarget throw_target;
uint16_t throw_receiver_role = NO_FIELDER_ROLE;
uint8_t relay_throw;
uint16_t relay_man_role = NO_FIELDER_ROLE;
uint8_t controlled_fielder_role = NO_FIELDER_ROLE;
uint16_t chosen_fielder_role = NO_FIELDER_ROLE;
uint8_t auto_fielding_cancelled;
ThrowCall set_up_throw_calls[THROW_CALLS_KEPT];
int set_up_throw_call_count;

namespace {

constexpr uint16_t OFF_FIELD = 100, WALKING_OFF = 66, CATCHING = 138, JUMPING = 170, DIVING = 171;
constexpr uint16_t DERBY_PANEL_UP = 192;
constexpr GameEvent EV_LEAVE_FIELD = 55, EV_STOP = 125, EV_WALK_OFF = 85;
constexpr int16_t BALL_IN_HAND = 60, BASE_REACH = 24, THROWN_BALL_REACH = 60, FIRST_BASE = 1080;
constexpr int16_t STRETCH_RANGE = 300, STRETCH_PATH = 12;
constexpr uint8_t ANIM_WALK_OFF = 48, SET_RUNNER = 29, ANIM_STRETCH = 73, ANIM_CATCH = 61;
constexpr int BATTING_VIEW = 0;
constexpr uint16_t THROWING = 203, USER_FIELDER = 139;

int32_t join(int16_t i, uint16_t f) { return int32_t{i} * 256 + f; }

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

void ball_follows_fielder(Actor* fielder) {
    ball_actor->motion->x = fielder->motion->x;
    ball_actor->motion->z = fielder->motion->z;
}

int actor_near_point(const Actor* actor, int16_t x, int16_t z, int16_t r) {
    const ActorMotion& m = *actor->motion;
    return distance_2d(static_cast<int16_t>(x - m.x), static_cast<int16_t>(z - m.z)) <= r ? 1 : 0;
}

int base_under_actor(const Actor* actor) {
    for (int base = 1; base <= 4; ++base) {
        const int i = base & 3;  // the spot tables list home first
        if (actor_near_point(actor, base_spots_x[i], base_spots_z[i], BASE_REACH)) return base;
    }
    return -1;
}

int runner_at_base(int base, Actor** out) {
    for (Actor* r : runner_slots) {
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

int16_t catch_reach() { return program_state == PS_HUMAN_BATS ? 36 : 60; }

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
        if (a == CATCHING || a == JUMPING || (a == DIVING && role != controlled_fielder_role)) return role;
    }
    return 0;
}

int ball_reaches_fielder(int16_t x, int16_t z, uint8_t animation) {
    const ActorMotion& b = *ball_actor->motion;
    const uint8_t bounced = ball_has_bounced;
    ActorCopy copy(ball_actor);
    save_flight_tick();
    actor_physics_step(&copy.node);
    restore_flight_tick();
    const bool bounced_now = !bounced && ball_has_bounced;
    ball_has_bounced = bounced;
    if (bounced_now && b.action == BALL_BATTED &&
        (animation == 62 || animation == 124 || animation == 125 || animation == 64 || animation == 61))
        return 1;
    const bool along_x = std::abs(join(b.vel_x, b.vel_frac_x)) > std::abs(join(b.vel_z, b.vel_frac_z));
    const int16_t now = along_x ? b.x : b.z, next = along_x ? copy.motion.x : copy.motion.z;
    const int16_t mine = along_x ? x : z;
    if (b.action == BALL_THROWN) return (mine >= now && mine <= next) || (mine <= now && mine >= next) ? 1 : 0;
    const int32_t v = along_x ? join(b.vel_x, b.vel_frac_x) : join(b.vel_z, b.vel_frac_z);
    const int32_t copy_home = distance_from_home(copy.motion.x, copy.motion.z), my_home = distance_from_home(x, z);
    if (v < 256) return copy_home < my_home ? 1 : 0;
    return my_home < copy_home ? 1 : 0;
}

int first_base_stretch(const Actor* fielder) {
    if (!fielder || fielder->motion->role != ROLE_FIRST_BASE || ball_actor->motion->action != BALL_THROWN) return 0;
    for (const Actor* r : runner_slots) {
        if (!r || r->motion->action == OFF_FIELD) continue;
        const ActorMotion& m = *r->motion;
        if ((m.base_code & 1) && m.vel_x >= 1 && m.z < STRETCH_PATH && FIRST_BASE - m.x < STRETCH_RANGE) return 1;
    }
    return 0;
}

void stop_on_event_125(Actor* fielder) {
    if (!event_is_set(EV_STOP)) return;
    stop_actor(fielder);
    clear_event(EV_STOP);
}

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
        const int32_t ready = anim_duration(animation) + (run ? static_cast<int32_t>((int64_t{to_target} << 8) / run) : 0);
        if (n < ready && d > 0 && ready > 0) s = d / ready;
    }
    *ticks = n;
    *speed = s;
    return receiver;
}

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
    if (outs < 3) end_play_now();
    m.action = OFF_FIELD;
    hide_actor(batter);
}

int actor_is_fielding(const Actor* actor) {
    if (!actor || program_state == PS_HUMAN_BATS) return 0;
    switch (actor->motion->action) {
        case 89: case 138: case 139: case 140: case 170: case 171: case 173: case 224:
            return 1;
        default:
            return 0;
    }
}

// Until the throws are built: the call is kept and the thrower takes his throwing action.
void set_up_throw(Actor* thrower, int base, uint32_t frame) {
    if (set_up_throw_call_count < THROW_CALLS_KEPT) set_up_throw_calls[set_up_throw_call_count] = {thrower, base, frame};
    ++set_up_throw_call_count;
    thrower->motion->action = THROWING;
}

int try_tag(Actor*, Actor*) { return 0; }  // the tags come with the fielders' actions

int tag_nearest_runner(Actor*, int16_t) { return 0; }

void user_takes_fielder(Actor* fielder) { fielder->motion->action = USER_FIELDER; }

void frame_play_at(int16_t, int16_t) {}  // the camera cues come with the fielders' actions
