#include "onfield/fielding.h"

#include "foundation/options.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/sequence.h"

ThrowCall set_up_throw_calls[THROW_CALLS_KEPT];
int set_up_throw_call_count;

namespace {
constexpr uint16_t OFF_FIELD = 100, THROWING = 203, USER_FIELDER = 139;
}

void start_actor_sequence(uint8_t animation, Actor* actor, uint8_t restart) {
    anim_start(animation, actor->sequence, restart);
    apply_sequence_opcode(actor, relative_facing(actor->render->facing));
    snapshot_position(actor);
}

int runner_at_base(int base, Actor** out) {
    for (Actor* r : runner_slots) {
        if (!r || r->motion->action == OFF_FIELD || r->motion->base_code / 2 != base) continue;
        if (out) *out = r;
        return 1;
    }
    return 0;
}

void batter_walk_off_step(Actor*) {}  // the walk comes with the fielders' actions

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
