/*
 * Works out where the bases are, which fielder may go to one, and whether a runner is forced,
 * blocked or better off turning back. A fielder's job is a code from one of two tables, chosen by
 * play_phase; set_base_coverage fills the alternate table and then hands the codes out. The runner
 * rules work on a RunnersByBase picture that has to be filled first, as steal_candidates does
 * here. Their time estimates and the throw times are in ticks, so the two can be compared.
 */
#include "onfield/bases.h"

#include "foundation/intmath.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/field_helpers.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/side_change.h"

const int16_t base_spots_x[4] = {0, 1080, 1080, 0};
const int16_t base_spots_z[4] = {0, 0, 1080, 1080};

const uint32_t run_speed_table[4] = {3072, 3008, 2944, 2848};
const int16_t throw_speed_table[4] = {44, 44, 43, 42};
const int16_t arm_range_table[4] = {2160, 2112, 2076, 2040};

namespace {

constexpr uint8_t ARM_CLASS_MASK = 0x03;

// The actor's player, or none.
bool has_player(const Actor* actor) { return actor && is_player_id(actor->motion->player_id); }

}  // namespace

int player_speed_class(uint16_t player) { return player_of(player).bytes[PB_FLAGS] & PF_SPEED_MASK; }

int player_arm_class(uint16_t player) { return player_of(player).bytes[PB_ARM] & ARM_CLASS_MASK; }

uint32_t run_speed_of(const Actor* actor) {
    return run_speed_table[has_player(actor) ? player_speed_class(actor->motion->player_id) : 0];
}

int16_t throw_speed_of(const Actor* actor) {
    return throw_speed_table[has_player(actor) ? player_arm_class(actor->motion->player_id) : 0];
}

int16_t arm_range_of(const Actor* actor) {
    return arm_range_table[has_player(actor) ? player_arm_class(actor->motion->player_id) : 0];
}

uint8_t ball_owner_role;
uint16_t played_runner_id = NO_PLAYER;
uint32_t fielder_assignment[9];
uint32_t fielder_alt_assignment[9];

namespace {

constexpr int16_t MOUND = 513;
constexpr uint16_t STANDING = 131, RUNNING_BALL_IN = 81, ON_BASE = 80;
// A ball state that coverage treats as held, like 10 and 14.
constexpr uint16_t BALL_HELD_TOO = 63;
constexpr uint8_t ANIM_THROW = 60, ANIM_START_UP = 121, ANIM_TURN_ROUND = 122;

int32_t distance_between(int16_t x1, int16_t z1, int16_t x2, int16_t z2) {
    return approx_distance(static_cast<int16_t>(x1 - x2), static_cast<int16_t>(z1 - z2));
}

// With use_position set the measure is from where the actor is now, otherwise from the point he is
// heading for, so a fielder on his way counts as already there.
int32_t distance_to_point(const Actor* a, int16_t x, int16_t z, uint32_t use_position) {
    const ActorMotion& m = *a->motion;
    return use_position ? distance_between(m.x, m.z, x, z) : distance_between(m.target_x, m.target_z, x, z);
}

// An index outside 0 to 3 gives null, which lets the rules below ask for the slot past third
// without a test.
const Actor* slot_of(const RunnersByBase* runners, int k) { return k >= 0 && k < 4 ? runners->slot[k] : nullptr; }

}  // namespace

void base_position(int base, int16_t* x, int16_t* z) {
    if (base == BASE_PITCHER) {
        *x = *z = MOUND;
        return;
    }
    const int i = base >= 1 && base <= 3 ? base : 0;
    *x = base_spots_x[i];
    *z = base_spots_z[i];
}

void base_path_point(int base, int16_t offset, int16_t* x, int16_t* z) {
    switch (base) {
        case BASE_FIRST: *x = 1080; *z = offset; return;
        case BASE_SECOND: *x = static_cast<int16_t>(1080 - offset); *z = 1080; return;
        case BASE_THIRD: *x = 0; *z = static_cast<int16_t>(1080 - offset); return;
        default: *x = *z = MOUND; return;
    }
}

void base_backup_spot(int base, int16_t* x, int16_t* z) {
    switch (base) {
        case BASE_FIRST: *x = 1200; *z = 0; return;
        case BASE_SECOND: *x = 1140; *z = 1140; return;
        case BASE_THIRD: *x = -60; *z = 1140; return;
        case BASE_HOME: *x = 0; *z = -120; return;
        default: *x = *z = MOUND; return;
    }
}

int16_t distance_to_base_spot(const Actor* actor, int base) {
    int16_t x, z;
    base_position(base, &x, &z);
    return static_cast<int16_t>(distance_to_point(actor, x, z, 1));
}

Actor* fielder_by_index(int index) {
    if (index < 0 || index > 8) return nullptr;
    return *actor_role(index + 1)->global;
}

Actor* ball_owner_actor() { return ball_owner_role >= 1 && ball_owner_role <= 9 ? fielder_by_index(ball_owner_role - 1) : nullptr; }

int fielder_with_action(int first, uint16_t action) {
    for (int i = first < 0 ? 0 : first; i <= 8; ++i) {
        const Actor* f = fielder_by_index(i);
        if (f && f->motion->action == action) return i;
    }
    return NO_FIELDER;
}

Actor* nearest_fielder_to_base(int base) {
    int16_t x, z;
    base_position(base, &x, &z);
    return nearest_fielder(x, z);
}

int fielder_base(const Actor* fielder) {
    const int nb = nearest_base(fielder->motion->x, fielder->motion->z, nullptr);
    const Actor* h = nearest_fielder_to_base(nb);
    if (h && h != fielder && distance_to_base_spot(h, nb) < distance_to_base_spot(fielder, nb)) return -1;
    return nb;
}

int is_ball_owner_receiving(const Actor* actor) {
    if (!actor || !ball_actor || actor->motion->role != ball_owner_role) return 0;
    const uint16_t s = ball_actor->motion->action;
    return s == BALL_WITH_PITCHER || s == BALL_HELD ? 1 : 0;
}

// A fielder is bound only when he is the nearest man to his own nearest base and that base is not
// the one asked for. use_position decides whether his place or his target finds that base.
int fielder_free_for_base(const Actor* fielder, int base, uint32_t use_position) {
    const ActorMotion& m = *fielder->motion;
    const int nb = use_position ? nearest_base(m.x, m.z, nullptr) : nearest_base(m.target_x, m.target_z, nullptr);
    return nb == base || nearest_fielder_to_base(nb) != fielder ? 1 : 0;
}

Actor* nearest_free_fielder_to_base(int base, int32_t* distance, uint32_t use_position) {
    int16_t x, z;
    base_position(base, &x, &z);
    Actor* best = nullptr;
    int32_t best_d = 0;
    for (int i = 0; i <= 8; ++i) {
        Actor* f = fielder_by_index(i);
        // The ball owner is passed over while the ball is with the pitcher or held, so that he is
        // not picked to cover a base.
        if (!f || !fielder_free_for_base(f, base, use_position) || is_ball_owner_receiving(f)) continue;
        const int32_t d = distance_to_point(f, x, z, use_position);
        if (!best || d < best_d) {
            best = f;
            best_d = d;
        }
    }
    if (distance) *distance = best_d;
    return best;
}

uint32_t assignment_for_phase(int index) {
    if (index < 0 || index > 8) return ASSIGN_NOTHING;
    switch (play_phase) {
        case 0: case 1: case 5: return ASSIGN_HOLD;
        case 2: case 4: return fielder_alt_assignment[index];
        case 3: return fielder_assignment[index];
        default: return ASSIGN_NOTHING;
    }
}

uint32_t assignment_of_fielder(const Actor* fielder) { return assignment_for_phase(fielder->motion->role - 1); }

int assignment_in_range(const Actor* fielder, uint32_t lo, uint32_t hi) {
    const uint32_t code = assignment_of_fielder(fielder);
    return code >= lo && code <= hi ? 1 : 0;
}

uint32_t base_assignment_code(int base, uint32_t cover) {
    if (base < 1 || base > 4) return ASSIGN_HOLD;
    return static_cast<uint32_t>(cover ? base : base + 6);
}

void set_base_coverage(uint32_t mode) {
    if (is_derby_or_practice()) return;
    // The fielder nearest a held ball is left out of the handing-out below, so he keeps what he is
    // doing, though his slot in the table is still written.
    const Actor* exempt = nullptr;
    if (ball_actor) {
        const ActorMotion& b = *ball_actor->motion;
        if (b.action == BALL_HELD || b.action == BALL_WITH_PITCHER || b.action == BALL_HELD_TOO)
            exempt = nearest_fielder(b.x, b.z);
    }
    // Slots are role minus 1: slot 2 covers first, slot 5 covers third, and the zeros are
    // ASSIGN_HOLD. Slot 1 keeps its job in mode 1 and holds in other modes.
    const uint32_t codes[9] = {ASSIGN_KEEP, mode == 1 ? ASSIGN_KEEP : ASSIGN_HOLD, 1, 0, 0, 3, 0, 0, 0};
    for (int i = 0; i < 9; ++i) fielder_alt_assignment[i] = codes[i];
    RunnersByBase runners;
    steal_candidates(&runners);
    // Second is covered when a runner started from first and either nobody started from second or
    // the runner from first is in the ON_BASE action. One of slots 3 and 4 goes, by the batter's
    // side, and the other holds.
    if (runners.slot[1] && (!runners.slot[2] || runners.slot[1]->motion->action == ON_BASE))
        fielder_alt_assignment[batter_side() == 1 ? 3 : 4] = 2;
    for (int i = 0; i < 9; ++i) {
        Actor* f = fielder_by_index(i);
        if (f && f != exempt) apply_fielder_assignment(f, fielder_alt_assignment[i], 0);
    }
}

void fielder_hold(Actor* fielder) {
    stop_actor(fielder);
    stop_at_position(fielder);
    fielder->motion->action = STANDING;
}

void cover_base(Actor* fielder, int base, uint32_t check) {
    int16_t x, z;
    base_position(base, &x, &z);
    if (check) {
        const Actor* h = nearest_fielder(x, z);
        // Only a team-mate who is nearest and whose target is exactly the base counts as covering
        // it. This fielder then gives way, so two men do not arrive at one base.
        if (h && h != fielder && h->motion->target_x == x && h->motion->target_z == z) {
            send_fielder_home(fielder);
            return;
        }
    }
    send_actor_to(run_speed_of(fielder), fielder, x, z, STANDING);
}

void back_up_base(Actor* fielder, int base) {
    int16_t x, z;
    base_backup_spot(base, &x, &z);
    send_actor_to(run_speed_of(fielder), fielder, x, z, STANDING);
}

void run_ball_to_base(Actor* fielder, int base) {
    int16_t x, z;
    base_position(base, &x, &z);
    send_actor_to(run_speed_of(fielder), fielder, x, z, RUNNING_BALL_IN);
}

// Base codes are twice the base, plus 1 for a runner running from it. The runner ahead blocks
// while his code is at most twice his starting base: for k 1 a man on second has 4 and blocks,
// while at 5 he has left and does not. The force holds when slots 0 to k - 1 are all filled, so
// slot 0 is forced with nobody behind it and slot 2 needs both slot 0 and slot 1.
int runner_is_free(const RunnersByBase* runners, int k, uint32_t check_ahead, uint32_t check_force) {
    if (check_ahead && k <= 2) {
        const Actor* ahead = slot_of(runners, k + 1);
        const Actor* me = slot_of(runners, k);
        if (ahead && ahead->motion->base_code <= 2 * (k + 1)) return 0;
        if (me && me->motion->must_return) return 0;
    }
    if (check_force) {
        bool forced = true;
        for (int i = 0; i < k; ++i)
            if (!slot_of(runners, i)) forced = false;
        if (forced) return 0;
    }
    return 1;
}

// The force is on the runner from the base before, with every slot behind him filled. A returning
// play needs a runner from first or second with an odd base code, blocked ahead or told to return,
// while the slots behind him are filled too.
int play_at_base(const RunnersByBase* runners, int base, uint32_t* returning, uint32_t* force) {
    if (base < 1 || base > 4) return 0;
    const uint32_t f = slot_of(runners, base - 1) && !runner_is_free(runners, base - 1, 0, 1) ? 1 : 0;
    const Actor* r = slot_of(runners, base);
    const uint32_t ret = (base == 1 || base == 2) && r && (r->motion->base_code & 1) &&
                                 !runner_is_free(runners, base, 1, 0) && !runner_is_free(runners, base, 0, 1)
                             ? 1
                             : 0;
    if (returning) *returning = ret;
    if (force) *force = f;
    return ret || f ? 1 : 0;
}

// Slot k must hold a runner, as both times read through him. He goes back when blocked, or when
// not forced and the way back takes no longer: 20 ticks each way sends him back. Slot 0 is always
// forced, so the times alone never turn the batter-runner round.
int runner_choice(const RunnersByBase* runners, int k, int32_t* ticks) {
    const Actor* r = slot_of(runners, k);
    const int32_t on = runner_time_to_base(r, k + 1), back = runner_time_to_base(r, k);
    const bool back_home = !runner_is_free(runners, k, 1, 0) || (runner_is_free(runners, k, 0, 1) && back <= on);
    if (ticks) *ticks = back_home ? back : on;
    return back_home ? k : k + 1;
}

int32_t runner_time_to_base(const Actor* actor, int base) {
    const ActorMotion& m = *actor->motion;
    const int heading = nearest_base(m.target_x, m.target_z, nullptr);
    const int32_t distance = distance_to_base_spot(actor, base);
    // A standing actor has speed 1; so has one moving at (-1, -1), whose shifted sum is 0.
    int32_t speed = approx_distance(static_cast<int16_t>(m.vel_x + 1), static_cast<int16_t>(m.vel_z + 1));
    if (speed < 1) speed = 1;
    int32_t extra = 0;
    // A change of direction costs an animation. A runner with code 4 whose target is still second,
    // asked about third, pays ANIM_START_UP because he heads for base 4 / 2; one running to third
    // with code 5, asked about second, pays ANIM_TURN_ROUND.
    if (base != heading) extra = anim_duration(heading == m.base_code / 2 ? ANIM_START_UP : ANIM_TURN_ROUND);
    return distance / speed + extra;
}

// The division drops the fraction: 1080 inches at 44 per tick is 24 ticks on top of the throwing
// animation.
int32_t throw_time(const Actor* fielder, int32_t distance) {
    return anim_duration(ANIM_THROW) + distance / throw_speed_of(fielder);
}
