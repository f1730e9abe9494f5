#include "onfield/side_change.h"

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/sequence.h"
#include "onfield/throws.h"

namespace {
constexpr uint32_t WALK_SPEED = 20 * 256;
constexpr uint8_t ANIM_WALK_OFF = 48, SET_RUNNER = 29;
constexpr uint16_t WALKING_OFF = 66, GOING_HOME = 67, CHASING = 51, BOBBLED = 184, RECOVERING = 222;
constexpr uint16_t CATCHER_WAITS = 202, CATCHER_WAITS_SUB = 15;
constexpr GameEvent EV_LEAVE_FIELD = 55;
constexpr int SLOT_CATCHER = 0, SLOT_PITCHER = 1, SLOT_RIGHT_FIELD = 6, SLOT_LEFT_FIELD = 8;
constexpr int16_t COME_IN = 480;
constexpr int16_t HOLDER_LEAD = 5;  // ticks later when he already has the ball
constexpr int BATTING_VIEW = 0;
}  // namespace

void leave_field(Actor* actor) {
    int16_t x, z;
    dugout_x_pair_b(&x, &z);
    move_actor_to(WALK_SPEED, actor, x, 0, z);
    start_sequence_in_set(actor, ANIM_WALK_OFF, SET_RUNNER, SET_RUNNER, 0);
    actor->motion->action = WALKING_OFF;
    post_event_both(EV_LEAVE_FIELD);
}

void fielders_react_to_contact() {
    if (fielder_assignment[SLOT_PITCHER] == ASSIGN_KEEP) fielder_assignment[SLOT_PITCHER] = ASSIGN_HOLD;
    if (catcher_actor) {
        if (camera_at_preset(BATTING_VIEW)) {
            catcher_actor->motion->action = CATCHER_WAITS;
            catcher_actor->motion->sub_state = CATCHER_WAITS_SUB;
        } else {
            apply_fielder_assignment(catcher_actor, fielder_assignment[SLOT_CATCHER], 0);
        }
    }
    for (uint32_t slot = 1; slot <= 8; ++slot) fielder_react(slot, 0);
}

void fielder_react(uint32_t slot, uint32_t check) {
    if (slot > 8) return;
    const uint32_t code = fielder_assignment[slot];
    if (slot == SLOT_PITCHER && code == ASSIGN_KEEP) fielder_assignment[slot] = ASSIGN_HOLD;
    Actor* f = fielder_by_index(static_cast<int>(slot));
    if (!f) return;
    const uint16_t a = f->motion->action;
    if (a == RECOVERING || a == BOBBLED || actor_is_fielding(f)) return;
    apply_fielder_assignment(f, code, check);
}

void apply_fielder_assignment(Actor* fielder, uint32_t code, uint32_t check) {
    ActorMotion& m = *fielder->motion;
    const uint32_t speed = run_speed_of(fielder);
    if (code == ASSIGN_HOLD) {
        fielder_hold(fielder);
    } else if (code >= ASSIGN_COVER_FIRST && code <= ASSIGN_COVER_HOME) {
        cover_base(fielder, static_cast<int>(code), check);
    } else if (code >= ASSIGN_BACK_UP_FIRST && code <= ASSIGN_BACK_UP_HOME) {
        back_up_base(fielder, static_cast<int>(code - 6));
    } else if (code >= ASSIGN_RELAY_FIRST && code <= ASSIGN_RELAY_LAST) {
        take_relay_position(fielder);
    } else if (code == ASSIGN_COME_IN) {
        const int16_t a = fixed_atan2(m.z, m.x);
        const int16_t x = static_cast<int16_t>(m.x - fixed_cos_mul(a, COME_IN));
        const int16_t z = static_cast<int16_t>(m.z - fixed_sin_mul(a, COME_IN));
        send_actor_to(speed, fielder, x, z, GOING_HOME);
    } else if (code == ASSIGN_GO_FOR_BALL) {
        if (program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS) {
            user_takes_fielder(fielder);
        } else {
            const int16_t start = static_cast<int16_t>(flight_tick + (ball_holder == fielder ? HOLDER_LEAD : 0));
            int16_t x = m.x, z = m.z;
            intercept_point(start, m.x, m.z, speed, &x, &z, m.role, 1);
            send_actor_to(speed, fielder, x, z, CHASING);
        }
        set_ball_holder(fielder);
    } else if (code == ASSIGN_MEET_PATH) {
        int16_t x = m.x, z = m.z;
        intercept_point(flight_tick, m.x, m.z, speed, &x, &z, m.role, 0);
        const int slot = m.role - 1;
        const CatchCandidate& k = catch_candidates[0];
        if (slot != SLOT_RIGHT_FIELD && slot != SLOT_LEFT_FIELD && within_radius(x, z, k.x, k.z, FIELDER_REACH)) return;
        send_actor_to(speed, fielder, x, z, CHASING);
    }
}

void reassign_fielders(Actor* fielder) {
    if (is_derby_or_practice()) return;
    for (int i = 0; i <= 8; ++i) {
        Actor* f = fielder_by_index(i);
        if (f && f != fielder) apply_fielder_assignment(f, fielder_alt_assignment[i], 0);
    }
}

Actor* relay_fielder() {
    for (int i = 0; i <= 8; ++i) {
        Actor* f = fielder_by_index(i);
        if (f && assignment_in_range(f, ASSIGN_RELAY_FIRST, ASSIGN_RELAY_LAST)) return f;
    }
    return nullptr;
}

int position_of_actor(const Actor* actor) {
    if (!actor) return NO_FIELDER;
    for (int i = 0; i <= 8; ++i)
        if (fielder_by_index(i) == actor) return i;
    return NO_FIELDER;
}
