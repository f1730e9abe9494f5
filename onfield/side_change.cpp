#include "onfield/side_change.h"

#include "onfield/actors.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/sequence.h"

namespace {
constexpr uint32_t WALK_SPEED = 20 * 256;
constexpr uint8_t ANIM_WALK_OFF = 48, SET_RUNNER = 29;
constexpr uint16_t WALKING_OFF = 66;
constexpr GameEvent EV_LEAVE_FIELD = 55;
}  // namespace

void leave_field(Actor* actor) {
    int16_t x, z;
    dugout_x_pair_b(&x, &z);
    move_actor_to(WALK_SPEED, actor, x, 0, z);
    start_sequence_in_set(actor, ANIM_WALK_OFF, SET_RUNNER, SET_RUNNER, 0);
    actor->motion->action = WALKING_OFF;
    post_event_both(EV_LEAVE_FIELD);
}

void fielder_react(uint32_t, uint32_t) {}  // the assignments come with the fielders' positioning
