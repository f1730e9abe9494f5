#include "onfield/base_running.h"

#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/bases.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/sequence.h"

int runner_is_done(const Actor* runner) {
    const uint16_t a = runner->motion->action;
    return a == RUNNER_WALKING_OFF || a == RUNNER_OFF_FIELD || a == RUNNER_OUT_SLIDING || a == RUNNER_OUT_STOPPING ||
                   a == RUNNER_OUT_ON_SLIDE
               ? 1
               : 0;
}

int runner_on_base(int16_t base_code, Actor** out) {
    if (is_derby_or_practice()) return 0;
    for (Actor* r : runner_slots) {
        if (!r || runner_is_done(r) || r->motion->base_code != base_code) continue;
        if (out) *out = r;
        return 1;
    }
    return 0;
}

int count_runners_on() {
    int n = 0;
    for (int16_t code = 2; code <= 7; ++code) {
        Actor* r = nullptr;
        if (!runner_on_base(code, &r)) continue;
        const bool batter = (r->motion->player_id & PLAYER_ID_MASK) == (play_record.batter & PLAYER_ID_MASK);
        if (play_record.caught_fly && batter) continue;
        ++n;
    }
    return n;
}

namespace {

constexpr uint16_t RUNNING = 79, STANDING = 80, RETURNING = 109;
constexpr int HOME = 4;

// The spot of base 0..4 (4 home again); a runner's base 0 is his box spot.
void base_spot(Actor* runner, int base, int16_t* x, int16_t* z) {
    if (base == 0) {
        batter_box_offsets(runner, x, z);
        return;
    }
    const int b = base >= HOME ? 0 : base;
    *x = base_spots_x[b];
    *z = base_spots_z[b];
}

// Until base running is built: a runner runs to his target and stands on arrival.
void run_leg(Actor* r, bool forward) {
    ActorMotion& m = *r->motion;
    straight_step_shown(r);
    if (!arrived(r)) return;
    snap_to_target(r);
    stop_actor(r);
    snapshot_position(r);
    m.base_code = static_cast<uint8_t>(forward ? m.base_code + 1 : m.base_code & ~1u);
    m.action = STANDING;
}

}  // namespace

void runner_update(Actor* runner) {
    const uint16_t a = runner->motion->action;
    if (a == RUNNING) run_leg(runner, true);
    if (a == RETURNING) run_leg(runner, false);
}

void run_to_next_base(Actor* runner, uint16_t action) {
    ActorMotion& m = *runner->motion;
    int16_t x, z;
    base_spot(runner, m.base_code / 2 + 1, &x, &z);
    move_actor_to(run_speed_of(runner), runner, x, 0, z);
    m.base_code |= 1;
    m.off_base = 0;
    show_actor(runner);
    m.action = action;
}

void return_to_base(Actor* runner) {
    ActorMotion& m = *runner->motion;
    const int base = m.base_code / 2;
    int16_t x, z;
    base_spot(runner, base, &x, &z);
    move_actor_to(run_speed_of(runner), runner, x, 0, z);
    m.action = RETURNING;
    // A runner on his way to this base goes back too.
    for (Actor* other : runner_slots) {
        if (!other || other == runner || other->motion->action == RETURNING) continue;
        if (base > 0 && other->motion->base_code == 2 * base - 1) return_to_base(other);
    }
}

int runner_is_moving(const Actor* runner) {
    if (!runner) return 0;
    switch (runner->motion->action) {
        case 66: case 80: case 100: case 110: case 211: case 212: case 213: case 214: case 218:
            return 0;
        default:
            return 1;
    }
}

int no_runner_moving() {
    if (is_derby_or_practice()) return 1;
    for (const Actor* r : runner_slots)
        if (runner_is_moving(r)) return 0;
    return 1;
}

void note_scoring_player(uint16_t player) {
    for (uint16_t& s : play_record.scorers) {
        if (s != NO_PLAYER) continue;
        s = player;
        return;
    }
}
