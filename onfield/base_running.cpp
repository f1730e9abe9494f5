#include "onfield/base_running.h"

#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/events.h"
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

uint8_t base_occupancy;

void note_base_occupancy() {
    uint8_t bits = 0;
    for (int base = 1; base <= 3; ++base) {
        const int16_t code = static_cast<int16_t>(base * 2);
        if (runner_on_base(code, nullptr) || runner_on_base(static_cast<int16_t>(code + 1), nullptr))
            bits = static_cast<uint8_t>(bits | (1u << (base - 1)));
    }
    base_occupancy = bits;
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

uint8_t runner_may_run[4] = {1, 1, 1, 1};

namespace {

constexpr uint16_t LEADING = 110, STEALING = 219;
constexpr uint8_t SCORED = 8;
constexpr int32_t BASE_PATH = 1080;
constexpr GameEvent EV_BASE_CODE = 28;

bool in_play(const Actor* r) {
    if (!r) return false;
    const ActorMotion& m = *r->motion;
    return m.action != RUNNER_OFF_FIELD && m.action != RUNNER_WALKING_OFF && !m.out;
}

// How far the runner is along the path from the base he last touched.
int32_t along_path(const Actor* r) {
    const ActorMotion& m = *r->motion;
    switch (m.base_code / 2) {
        case 0: return m.x;
        case 1: return m.z;
        case 2: return BASE_PATH - m.x;
        default: return BASE_PATH - m.z;
    }
}

bool ahead_of(const Actor* a, const Actor* b) {
    if (a->motion->base_code != b->motion->base_code) return a->motion->base_code > b->motion->base_code;
    return along_path(a) > along_path(b);
}

}  // namespace

int steal_candidates(RunnersByBase* out) {
    *out = RunnersByBase{};
    int n = 0;
    for (Actor* r : runner_slots) {
        if (!in_play(r) || r->motion->base_code >= SCORED) continue;
        // By progress, the earlier runner slot first on a tie.
        int i = n++;
        for (; i > 0 && ahead_of(out->slot[i - 1], r); --i) out->slot[i] = out->slot[i - 1];
        out->slot[i] = r;
    }
    out->count = n;
    // From the top down, an empty slot takes the nearest runner below when he
    // started from that base or beyond.
    for (int s = 3; s >= 1; --s) {
        if (out->slot[s]) continue;
        int j = s - 1;
        while (j >= 0 && !out->slot[j]) --j;
        if (j < 0 || out->slot[j]->motion->base_code / 2 < s) continue;
        out->slot[s] = out->slot[j];
        out->slot[j] = nullptr;
    }
    return n;
}

Actor* lead_runner_up_to(uint8_t limit) {
    Actor* lead = nullptr;
    for (Actor* r : runner_slots) {
        if (!in_play(r)) continue;
        const uint8_t code = r->motion->base_code;
        if (code == 0 || code > limit) continue;
        if (!lead || code > lead->motion->base_code) lead = r;
    }
    return lead;
}

int runners_settled(uint32_t check_leads) {
    if (is_derby_or_practice()) return 1;
    for (const Actor* r : runner_slots) {
        if (!r) continue;
        const ActorMotion& m = *r->motion;
        if (runner_is_moving(r) && !m.out) return 0;
        if (check_leads && (m.action == STANDING || m.action == LEADING) && m.off_base) return 0;
    }
    return 1;
}

int runner_distance_to_base(const Actor* runner, int32_t* distance) {
    if (!runner || runner_is_done(runner) || runner->motion->out || !(runner->motion->base_code & 1)) {
        *distance = BASE_PATH;
        return 0;
    }
    *distance = distance_to_base(runner, runner->motion->base_code / 2 + 1);
    return 1;
}

void reset_runner_flags() {
    for (uint8_t& f : runner_may_run) f = 1;
}

int play_on_runners_at_base(int base, Actor** r1, Actor** r2) {
    Actor* found[2] = {nullptr, nullptr};
    int result = 0;
    if (!is_derby_or_practice() && base >= 1 && base <= 4) {
        RunnersByBase runners;
        steal_candidates(&runners);
        uint32_t force = 0;
        play_at_base(&runners, base, nullptr, &force);
        if (force) {
            found[0] = runners.slot[base - 1];
            result = 1;
        } else {
            int n = 0;
            Actor* in = runners.slot[base - 1];
            if (in && in->motion->base_code == 2 * (base - 1) + 1) found[n++] = in;
            Actor* back = base <= 3 ? runners.slot[base] : nullptr;
            if (back && back->motion->base_code / 2 == base && ((back->motion->base_code & 1) || back->motion->off_base))
                found[n++] = back;
            result = n ? 2 : 0;
        }
    }
    if (r1) *r1 = found[0];
    if (r2) *r2 = found[1];
    return result;
}

void set_runner_base_code(Actor* runner, uint8_t code) {
    ActorMotion& m = *runner->motion;
    if (m.base_code == code) return;
    if (m.action == STEALING) m.action = RUNNING;
    m.base_code = code;
    post_event_next(EV_BASE_CODE);
}
