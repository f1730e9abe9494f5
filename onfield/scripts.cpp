#include "onfield/scripts.h"

#include <cstdint>
#include <cstdio>

#include "builtins_table.h"
#include "foundation/options.h"
#include "league/players.h"
#include "match/commentary.h"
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
const char* const script_file_names[SCRIPT_SLOTS] = {
    "approach.ble", "batter.ble",   "bsrunnr.ble",  "leadoff.ble",  "fldrpos.ble",  "pitcher.ble",
    "pickoff.ble",  "align.ble",    "hitnrun.ble",  "steals.ble",   "bullpen.ble",  "trdeval.ble",
    "trdoffr.ble",  "ambient.ble",  "baserun.ble",  "batintro.ble", "btwninng.ble", "hit_ball.ble",
    "hit_rslt.ble", "intro.ble",    "pitintro.ble", "postgame.ble", "ptchcall.ble", "ptchrslt.ble",
    "runscore.ble", "run_sit.ble",  "staanncr.ble", "tater.ble",    "taterrst.ble",
};

RuleFile script_slots[SCRIPT_SLOTS];
RuleSymbols script_symbols;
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
PickoffState pickoff_state{nullptr, 0, 0, PICKOFF_NONE};
int8_t steal_call = STEAL_UNDECIDED;
CommentaryClipRing* script_clip_ring = &commentary_clip_ring;

namespace {

constexpr uint16_t REGISTRY_VERSION = 1;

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
    if (n < 0 || static_cast<size_t>(n) > RULE_NAME_MAX) return 0;
    if (init_rule_file(&script_slots[slot], name) != 0) return 0;
    return load_rule_file(&script_slots[slot], &script_symbols, static_cast<uint32_t>(slot)) == 0;
}

int free_slot(int slot) { return unload_rule_file(&script_slots[slot]) == 0; }

bool match_slot(int slot) { return slot != SLOT_BULLPEN && slot != SLOT_TRDEVAL && slot != SLOT_TRDOFFR; }

// The shared run protocol after the inputs are stored: announce the event and
// run the slot's graph. -1 when the slot is not loaded (nothing runs).
int32_t run_slot(int slot) {
    if (!script_slot_loaded(slot)) return -1;
    script_event = slot_event(slot);
    return run_decision_tree(&script_slots[slot].context);
}

}  // namespace

int script_slot_loaded(int slot) {
    return slot >= 0 && slot < SCRIPT_SLOTS && script_slots[slot].buffer != nullptr;
}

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

int32_t leadoff_for(Actor* runner) {
    LeadoffDecision d{};
    run_leadoff_script(runner, pitcher_actor, &d);
    return d.lead;
}

int run_bsrunnr_script(Actor* runner) {
    if (program_state != PS_HUMAN_FIELDS) return 1;
    bsrunnr_runner = runner;
    return run_slot(SLOT_BSRUNNR) == RULE_DONE;
}

int32_t run_approach_script(Actor* runner) {
    approach_runner = runner;
    approach_decision = 5;
    run_slot(SLOT_APPROACH);
    return approach_decision;
}

Actor* run_fldrpos_script(int mode) {
    reset_fielder_positions();
    switch (mode) {
        case 0:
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
    uint8_t* a = fielder_alignment[(batting_side ^ 1) & 1];
    for (int i = 0; i < 2 * ALIGNED_FIELDERS; ++i) a[i] = 0;
    if (outs < 3) run_slot(SLOT_ALIGN);
}

int32_t run_bullpen_script(uint16_t player, uint16_t pitcher, int32_t flag) {
    bullpen_player = player;
    bullpen_pitcher = pitcher;
    bullpen_flag = static_cast<uint32_t>(flag);
    bullpen_result = NO_RELIEVER;
    run_slot(SLOT_BULLPEN);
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
    script_clip_ring = saved;
    return r == RULE_DONE;
}

int can_reach_ball(const Actor* fielder) {
    if (!ball_actor || !fielder || ball_actor->motion->action != BALL_BATTED) return 1;
    Actor node = *ball_actor;
    ActorMotion motion = *ball_actor->motion;
    node.motion = &motion;
    const uint8_t bounced = ball_has_bounced;
    const uint32_t speed = run_speed_of(fielder) ? run_speed_of(fielder) : 1;
    const int16_t fx = fielder->motion->x, fz = fielder->motion->z;
    begin_prediction();
    int reachable = 0;
    int64_t last = INT64_MAX;
    for (int32_t t = 1; t <= BALL_PATH_POINTS; ++t) {
        actor_physics_step(&node);
        int32_t d = distance_2d(static_cast<int16_t>(motion.x - fx), static_cast<int16_t>(motion.z - fz)) - 36;
        if (d < 0) d = 0;
        const int64_t ticks = static_cast<int64_t>(d) * 256 / speed;
        if (ticks <= t) {
            reachable = 1;
            break;
        }
        if (ticks > last) break;
        last = ticks;
    }
    end_prediction();
    ball_has_bounced = bounced;
    return reachable;
}

// Until the decision flow's versions: a fastball down the middle, no pick-offs,
// steals or hit-and-runs.
void run_pitcher_script(Actor*, Actor*, PitchChoice* out) {
    *out = {1, 0, static_cast<int16_t>(strike_zone.centre), 0, 90};
}

int16_t run_pickoff_script() { return 127; }

void run_steals_script() {}

void run_hitnrun_script() {}
