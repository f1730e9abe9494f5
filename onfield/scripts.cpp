/*
 * Runs the on-field, bullpen, trade and commentary scripts, each a rule file held in its own slot.
 * A slot must be loaded before it can run, and loading needs the symbol registry bound first.
 * Apart from the two trade runs, a run function stores its inputs and a default answer in globals,
 * has run_slot announce the event and walk the slot's graph, then works from what the globals
 * hold. Because the defaults are set first, a slot that is not loaded still gives a usable answer.
 * The globals hold one run's data at a time, so a caller takes its copy before the next run of
 * that kind.
 */
#include "onfield/scripts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "builtins_table.h"
#include "foundation/options.h"
#include "league/players.h"
#include "match/commentary.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/field_helpers.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/physics.h"
#include "onfield/random.h"
#include "onfield/script_builtins.h"

const char* const script_folder = "sbin\\Rev032\\";
// Indexed by slot number, so the order has to agree with the SLOT_ constants and the event table
// in slot_event; the commentary names must also follow the order of their events.
const char* const script_file_names[SCRIPT_SLOTS] = {
    "approach.ble", "batter.ble",   "bsrunnr.ble",  "leadoff.ble",  "fldrpos.ble",  "pitcher.ble",
    "pickoff.ble",  "align.ble",    "hitnrun.ble",  "steals.ble",   "bullpen.ble",  "trdeval.ble",
    "trdoffr.ble",  "ambient.ble",  "baserun.ble",  "batintro.ble", "btwninng.ble", "hit_ball.ble",
    "hit_rslt.ble", "intro.ble",    "pitintro.ble", "postgame.ble", "ptchcall.ble", "ptchrslt.ble",
    "runscore.ble", "run_sit.ble",  "staanncr.ble", "tater.ble",    "taterrst.ble",
};

RuleFile script_slots[SCRIPT_SLOTS];
RuleSymbols script_symbols;
// Set by run_slot just before a graph runs and left standing afterwards; the bullpen load also
// uses it to mark setting up and set up.
int32_t script_event;

BatterDecision batter_decision;
LeadoffDecision leadoff_decision;
PitcherDecision pitcher_decision;
Actor* bsrunnr_runner;
Actor* approach_runner;
int32_t approach_decision = 5;
uint8_t hit_and_run_flag;
uint16_t bullpen_player = NO_PLAYER;
uint16_t bullpen_pitcher = NO_PLAYER;
uint32_t bullpen_flag;
uint16_t bullpen_result = NO_RELIEVER;
// Remembers the runner being watched, his base code and the longest lead seen there, so that the
// pickoff script runs only when the lead grows.
PickoffState pickoff_state{nullptr, 0, 0, PICKOFF_NONE};
int8_t steal_call = STEAL_UNDECIDED;
// Points at the shared ring except while run_commentary_script has lent it a caller's ring.
CommentaryClipRing* script_clip_ring = &commentary_clip_ring;

namespace {

constexpr uint16_t REGISTRY_VERSION = 1;

// Slots below SLOT_COMMENTARY_FIRST look their event up; later slots map by a fixed offset, which
// run_commentary_script inverts. Both sides must change together.
int slot_event(int slot) {
    static const int8_t events[SLOT_COMMENTARY_FIRST] = {SE_APPROACH, SE_BATTER,  SE_BSRUNNR, SE_LEADOFF, SE_FLDRPOS,
                                                         SE_PITCHER,  SE_PICKOFF, SE_ALIGN,   SE_HITNRUN, SE_STEALS,
                                                         SE_BULLPEN,  SE_TRDEVAL, SE_TRDOFFR};
    return slot < SLOT_COMMENTARY_FIRST ? events[slot] : SE_COMMENTARY_FIRST + (slot - SLOT_COMMENTARY_FIRST);
}

void bind_registry() {
    init_rule_symbols(&script_symbols, REGISTRY_VERSION, bi_builtin_count, bi_builtins, bi_outcomes, bi_outcome_count);
}

// Prepares and loads one slot: 0 when its name is too long, it is loaded already
// or the file cannot be read.
int load_slot(int slot) {
    if (script_slot_loaded(slot)) return 0;
    char name[RULE_NAME_MAX + 2];
    const int n = std::snprintf(name, sizeof name, "%s%s", script_folder, script_file_names[slot]);
    // snprintf returns the length the full name would need, so a cut-off name is caught here and
    // never opened.
    if (n < 0 || static_cast<size_t>(n) > RULE_NAME_MAX) return 0;
    if (init_rule_file(&script_slots[slot], name) != 0) return 0;
    return load_rule_file(&script_slots[slot], &script_symbols, static_cast<uint32_t>(slot)) == 0;
}

int free_slot(int slot) { return unload_rule_file(&script_slots[slot]) == 0; }

// The bullpen and trade slots have their own load and free calls, so the match-wide loops must
// pass over them.
bool match_slot(int slot) { return slot != SLOT_BULLPEN && slot != SLOT_TRDEVAL && slot != SLOT_TRDOFFR; }

// The shared run protocol after the inputs are stored: announce the event and
// run the slot's graph. -1 when the slot is not loaded (nothing runs).
int32_t run_slot(int slot) {
    if (!script_slot_loaded(slot)) return -1;
    script_event = slot_event(slot);
    return run_decision_tree(&script_slots[slot].context);
}

int32_t accuracy_for_skill() {
    // The draws give 98..102 for case 0, 80..104 for case 1 and 70..114 for case 2: the centre
    // falls and the spread widens.
    switch (fielding_pitcher_skill()) {
        case 0: return 98 + rand16() % 5;   // MEAT
        case 1: return 80 + rand16() % 25;  // ROOKIE
        case 2: return 70 + rand16() % 45;  // ACE
        default: return 100;
    }
}

// Moves the chosen zones out of the strike zone.
void move_out_of_zone(PitcherDecision& d) {
    // Of the five draws, 0 moves both axes, 1 and 2 only the height, 3 and 4 only the side, so at
    // least one axis always moves.
    const int r = rand16() % 5;
    const bool vertical = r != 3 && r != 4;
    const bool horizontal = r == 0 || r == 3 || r == 4;
    if (horizontal) {
        const Actor* batter = d.batter;
        const bool left = batter && batter->motion->bat_flags[BAT_BATS_LEFT] != 0;
        // Picks the column that the next step pushes outward: from zone_x 2 a left-handed batter
        // gives 3 and then 4, a right-handed one gives 1 and then 0.
        if (batter && std::abs(batter->motion->x) < 21) {  // he crowds the plate
            if (left && d.zone_x < 3) d.zone_x = 3;
            if (!left && d.zone_x >= 2) d.zone_x = 1;
        }
        d.zone_x = d.zone_x == 1 ? 0 : 4;
    }
    if (vertical) d.zone_y = d.zone_y == 1 ? 0 : 4;
}

// Turns zones into a random point inside the chosen cell, working in 1/256 units. The width w is
// 1086, so zone_x 2 spans -543..542 before the division and gives x from -2 to 2, while zone_x 4
// gives 6 to 10. Heights 1..3 divide the strike zone upward from its bottom; 0 lies below it and 4
// above.
void target_from_zones(PitcherDecision& d) {
    const int32_t w = 18 * 181 / 3;
    int32_t v = strike_zone.half * 512 / 3;
    // Keeps the modulo below from dividing by zero when the zone has no height.
    if (v < 1) v = 1;
    const int32_t x = (-5 * w / 2 + static_cast<int32_t>(rand16() % w) + d.zone_x * w) / 256;
    const int32_t y = ((d.zone_y - 1) * v + static_cast<int32_t>(rand16() % v) + strike_zone.bottom * 256) / 256;
    d.target_x = x;
    d.target_y = y;
    d.target_z = -x;
}

// The runner the pitcher may throw at: the lead runner up to third, on his base with a lead.
Actor* runner_leading_off() {
    Actor* lead = lead_runner_up_to(7);
    if (!lead) return nullptr;
    const ActorMotion& m = *lead->motion;
    // Only the even codes 2, 4 and 6 pass; an odd code means he is not on a base.
    if (m.base_code < 2 || (m.base_code & 1) || m.off_base == 0 || runner_is_done(lead)) return nullptr;
    return lead;
}

// Runners on first and third and nobody on second.
bool first_and_third_only() {
    return runner_on_base(2, nullptr) && runner_on_base(6, nullptr) && !runner_on_base(4, nullptr);
}

}  // namespace

int script_slot_loaded(int slot) {
    return slot >= 0 && slot < SCRIPT_SLOTS && script_slots[slot].buffer != nullptr;
}

// Also resets the state the scripts share, so it belongs before the other runs of a match. The
// registry is bound anew here, while the other loaders bind it only when no table exists. The
// event ends as set up even when the load fails.
int bullpen_script_load() {
    script_event = SE_SETTING_UP;
    bind_registry();
    const int ok = load_slot(SLOT_BULLPEN);
    reset_fielder_positions();
    steal_call = STEAL_UNDECIDED;
    hit_and_run_flag = 0;
    *script_clip_ring = CommentaryClipRing{};
    end_pickoff_run();
    script_event = SE_SET_UP;
    return ok;
}

int bullpen_script_free() { return free_slot(SLOT_BULLPEN); }

// Goes on after a failure so that the remaining scripts still load. A slot already loaded counts
// as a failure, so a second call without a free returns 0.
int Load_3DGame_AI() {
    if (script_symbols.table == nullptr) bind_registry();
    int ok = 1;
    for (int slot = 0; slot < SCRIPT_SLOTS; ++slot)
        if (match_slot(slot) && !load_slot(slot)) ok = 0;
    return ok;
}

int ai_scripts_free() {
    int ok = 1;
    for (int slot = 0; slot < SCRIPT_SLOTS; ++slot)
        if (match_slot(slot) && !free_slot(slot)) ok = 0;
    return ok;
}

int trade_scripts_load() {
    if (script_symbols.table == nullptr) bind_registry();
    // Both results are taken before they are combined, so a failure of the first does not skip the
    // second.
    const int a = load_slot(SLOT_TRDEVAL);
    const int b = load_slot(SLOT_TRDOFFR);
    return a && b;
}

int trade_scripts_free() {
    const int a = free_slot(SLOT_TRDEVAL);
    const int b = free_slot(SLOT_TRDOFFR);
    return a && b;
}

void end_pickoff_run() { pickoff_state = PickoffState{nullptr, 0, 0, PICKOFF_NONE}; }

int run_batter_script(Actor* batter, BatterDecision* out) {
    batter_decision = BatterDecision{batter, 0};
    // Cleared before the run so that bonuses from an earlier decision cannot carry over.
    batter_contact_bonus = batter_power_bonus = 0;
    const int32_t r = run_slot(SLOT_BATTER);
    if (out) *out = batter_decision;
    return r == RULE_DONE;
}

int run_leadoff_script(Actor* runner, Actor* pitcher, LeadoffDecision* out) {
    leadoff_decision = LeadoffDecision{runner, pitcher, 3};
    const int32_t r = run_slot(SLOT_LEADOFF);
    if (out) *out = leadoff_decision;
    return r == RULE_DONE;
}

// Ignores whether the script finished; with no script loaded the answer is the preset lead of 3.
int32_t leadoff_for(Actor* runner) {
    LeadoffDecision d{};
    run_leadoff_script(runner, pitcher_actor, &d);
    return d.lead;
}

int run_bsrunnr_script(Actor* runner) {
    // The computer's own runners follow the runner AI while the human fields.
    if (program_state == PS_HUMAN_FIELDS) return 1;
    bsrunnr_runner = runner;
    return run_slot(SLOT_BSRUNNR) == RULE_DONE;
}

int32_t run_approach_script(Actor* runner) {
    approach_runner = runner;
    approach_decision = 5;
    run_slot(SLOT_APPROACH);
    return approach_decision;
}

int run_pitcher_script(Actor* pitcher, Actor* batter, PitcherDecision* out) {
    // A reference to the global, so what the script stores there is what the steps after the run
    // read.
    PitcherDecision& d = pitcher_decision;
    d = PitcherDecision{};
    d.pitcher = pitcher;
    d.batter = batter;
    d.accuracy = accuracy_for_skill();
    d.keep_zone = 0;
    d.pitch_type = pitch_repertoire[0];
    d.zone_x = 2;
    d.zone_y = 2;
    const int32_t r = run_slot(SLOT_PITCHER);
    // Unless the script sets keep_zone the pitch is moved off the plate, and this must happen
    // before the zones become a target.
    if (!d.keep_zone) move_out_of_zone(d);
    target_from_zones(d);
    if (out) *out = d;
    return r == RULE_DONE;
}

int16_t run_pickoff_script() {
    Actor* lead = runner_leading_off();
    if (!lead) return PICKOFF_NONE;
    const uint8_t code = lead->motion->base_code;
    const uint8_t steps = lead->motion->off_base;
    // A new runner or a new base only records the starting lead. With leads of 3, 3 and 4 on
    // successive calls, the script runs on the third call alone.
    if (lead != pickoff_state.runner || code != pickoff_state.base_code) {
        pickoff_state = PickoffState{lead, code, steps, PICKOFF_NONE};
        return PICKOFF_NONE;
    }
    // The stored lead never shrinks, so a runner who steps back and returns to the same distance
    // does not trigger another run.
    if (steps <= pickoff_state.lead) return PICKOFF_NONE;
    pickoff_state.lead = steps;
    pickoff_state.result = PICKOFF_NONE;
    run_slot(SLOT_PICKOFF);
    return pickoff_state.result;
}

// Chooses the chaser before the script runs, so the script can read or replace him; a mode other
// than 0, 2 or 3 starts with none.
Actor* run_fldrpos_script(int mode) {
    reset_fielder_positions();
    switch (mode) {
        case 0:
            // Slots count from 0 and roles from 1, hence the added one.
            chasing_role = static_cast<uint16_t>(catch_candidates[0].slot + 1);
            break;
        case 2:
        case 3: {
            const int32_t holder_slot = ball_holder_role >= 1 && ball_holder_role <= 9 ? ball_holder_role - 1
                                                                                       : NO_INTERCEPTOR;
            int16_t x = 0, z = 0;
            const Actor* best = best_interceptor(&x, &z, holder_slot);
            chasing_role = best ? best->motion->role : NO_CHASER;
            if (mode == 3 && ball_holder_role == catch_candidates[0].slot + 1 && ball_actor) {
                const ActorMotion& b = *ball_actor->motion;
                // When the holder is also the first catch candidate, a nearby fielder takes over
                // the chase if he stands farther from the origin than the ball and can reach it.
                const Actor* near = nearest_fielder_in(b.x, b.z, ball_holder, 0, 8);
                if (near && distance_2d(near->motion->x, near->motion->z) > distance_2d(b.x, b.z) &&
                    can_reach_ball(near))
                    chasing_role = near->motion->role;
            }
            break;
        }
        default: break;
    }
    run_slot(SLOT_FLDRPOS);
    return chasing_actor();
}

void run_align_script() {
    // The fielding side is the one not batting. Its table is zeroed even with three outs, when the
    // script is not run.
    uint8_t* a = fielder_alignment[(batting_side ^ 1) & 1];
    for (int i = 0; i < 2 * ALIGNED_FIELDERS; ++i) a[i] = 0;
    if (outs < 3) run_slot(SLOT_ALIGN);
}

uint8_t run_hitnrun_script() {
    hit_and_run_flag = 0;
    run_slot(SLOT_HITNRUN);
    if (hit_and_run_flag && first_and_third_only()) first_and_third = 1;
    return hit_and_run_flag;
}

int8_t run_steals_script() {
    steal_call = STEAL_UNDECIDED;
    RunnersByBase list{};
    steal_candidates(&list);
    run_slot(SLOT_STEALS);
    if (steal_call == STEAL_ALL && first_and_third_only()) first_and_third = 1;
    // Done after the script whatever the call was; empty places in the list are null.
    for (Actor* r : list.slot)
        if (r) r->motion->sub_state = STEAL_DELAY_UNDECIDED;
    return steal_call;
}

int32_t run_bullpen_script(uint16_t player, uint16_t pitcher, int32_t flag) {
    bullpen_player = player;
    bullpen_pitcher = pitcher;
    bullpen_flag = static_cast<uint32_t>(flag);
    bullpen_result = NO_RELIEVER;
    run_slot(SLOT_BULLPEN);
    // The id is 16 bits unsigned, so -1 cannot collide with a real player.
    return bullpen_result == NO_RELIEVER ? -1 : bullpen_result;
}

int run_trdeval_script() { return run_slot(SLOT_TRDEVAL) == RULE_DONE; }

int run_trdoffr_script() { return run_slot(SLOT_TRDOFFR) == RULE_DONE; }

int run_commentary_script(uint8_t event, CommentaryClipRing* ring) {
    if (event < SE_COMMENTARY_FIRST || event > SE_COMMENTARY_LAST) return 0;
    const int slot = SLOT_COMMENTARY_FIRST + (event - SE_COMMENTARY_FIRST);
    if (!script_slot_loaded(slot)) return 0;
    CommentaryClipRing* saved = script_clip_ring;
    if (ring) script_clip_ring = ring;
    const int32_t r = run_slot(slot);
    // The ring must be put back after the run, or later clips would go to a caller's ring that may
    // no longer exist.
    script_clip_ring = saved;
    return r == RULE_DONE;
}

// Steps a copy of the ball forward and compares the fielder's running time with the time elapsed.
// Answers 1 at once when there is no batted ball to predict.
int can_reach_ball(const Actor* fielder) {
    if (!ball_actor || !fielder || ball_actor->motion->action != BALL_BATTED) return 1;
    Actor node = *ball_actor;
    ActorMotion motion = *ball_actor->motion;
    // The copied actor still points at the real motion; without this the prediction would move the
    // real ball.
    node.motion = &motion;
    // A global the physics steps can change, so it is saved here and restored after the
    // prediction.
    const uint8_t bounced = ball_has_bounced;
    const uint32_t speed = run_speed_of(fielder) ? run_speed_of(fielder) : 1;
    const int16_t fx = fielder->motion->x, fz = fielder->motion->z;
    begin_prediction();
    int reachable = 0;
    int64_t last = INT64_MAX;
    for (int32_t t = 1; t <= BALL_PATH_POINTS; ++t) {
        actor_physics_step(&node);
        // The first 36 units of distance are free. At distance 236 and speed 512, 200 * 256 / 512
        // gives 100 ticks, so he arrives in time if the ball is there at step 100 or later.
        int32_t d = distance_2d(static_cast<int16_t>(motion.x - fx), static_cast<int16_t>(motion.z - fz)) - 36;
        if (d < 0) d = 0;
        const int64_t ticks = static_cast<int64_t>(d) * 256 / speed;
        if (ticks <= t) {
            reachable = 1;
            break;
        }
        // Once the needed time grows from one step to the next the ball is drawing away from him,
        // and the search gives up.
        if (ticks > last) break;
        last = ticks;
    }
    end_prediction();
    ball_has_bounced = bounced;
    return reachable;
}


