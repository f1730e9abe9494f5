#include "onfield/catcher.h"

#include "foundation/options.h"
#include "onfield/actors.h"
#include "onfield/ball.h"

namespace {
constexpr uint16_t AWAITING_PITCH = 208;
}

int catcher_has_pitch() {
    if (game_mode == GM_FIELDING_PRACTICE) return 0;
    if (catcher_actor && catcher_actor->motion->action == AWAITING_PITCH) return 1;
    return pitch_in_flight() ? 1 : 0;
}

void cull_actor_near_camera(Actor*) {}  // the culling comes with the catcher's role entries
