#include "onfield/fielding.h"

#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/sequence.h"

namespace {
constexpr uint16_t OFF_FIELD = 100;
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
