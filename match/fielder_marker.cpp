// The fielder marker: under the first actor busy with the ball.
#include "foundation/sprfile.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/catcher.h"
#include "onfield/fielding.h"
#include "onfield/sequence.h"

namespace {

constexpr int16_t MARKER_HEIGHT = 3;
constexpr uint8_t MARKER_FRAME = 4, RENDER_MARKER = 0;

}  // namespace

void fielder_marker_update(Actor* marker) {
    // The first fielding actor in list order gets the marker, even if several are busy; with none,
    // the marker is hidden.
    const Actor* busy = actor_list.head;
    while (busy && !actor_is_fielding(busy)) busy = busy->next;
    if (!busy) {
        hide_actor(marker);
        return;
    }
    ActorMotion* m = marker->motion;
    // The position and its shown_ copy are set together. The height is fixed, so the marker stays
    // low when the player leaves the ground.
    m->x = m->shown_x = busy->motion->x;
    m->y = m->shown_y = MARKER_HEIGHT;
    m->z = m->shown_z = busy->motion->z;
    cull_actor_near_camera(marker);
    set_actor_world_size(marker);
    marker->render->render_kind = RENDER_MARKER;
    set_actor_frame(marker, SET_GICO, MARKER_FRAME, 0, 1, 1);
}
