// The run entries of the play scripts until the scripts run: each announces its
// event and gives its result's defaults.
#include "onfield/actors.h"
#include "onfield/batting.h"
#include "onfield/field_helpers.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/interception.h"
#include "onfield/scripts.h"

int32_t script_event;
BatterDecision batter_decision;
LeadoffDecision leadoff_decision;
Actor* bsrunnr_runner;
Actor* approach_runner;
int32_t approach_decision = 5;
uint8_t hit_and_run_flag;

int run_batter_script(Actor* batter, BatterDecision* out) {
    script_event = 1;
    batter_decision = BatterDecision{batter, 0};
    batter_contact_bonus = 0;
    batter_power_bonus = 0;
    batter_decision.decision = pitch_target_outside_zone() == 0 ? 2 : 0;
    if (out) *out = batter_decision;
    return 1;
}

int run_leadoff_script(Actor* runner, Actor* pitcher, LeadoffDecision* out) {
    script_event = 3;
    leadoff_decision = LeadoffDecision{runner, pitcher, 3};
    if (out) *out = leadoff_decision;
    return 1;
}

int32_t leadoff_for(Actor* runner) {
    LeadoffDecision d{};
    run_leadoff_script(runner, pitcher_actor, &d);
    return d.lead;
}

int run_bsrunnr_script(Actor* runner) {
    script_event = 2;
    bsrunnr_runner = runner;
    return 1;
}

int32_t run_approach_script(Actor* runner) {
    script_event = 0;
    approach_runner = runner;
    approach_decision = 5;
    return approach_decision;
}

Actor* run_fldrpos_script(int mode) {
    script_event = 5;
    int role = chosen_fielder_role;
    if (mode == 0) {
        role = catch_candidates[0].slot + 1;
    } else if (mode == 2 || mode == 3) {
        int16_t x, z;
        Actor* f = best_interceptor(&x, &z, ball_holder_role == NO_HOLDER_ROLE ? NO_INTERCEPTOR : ball_holder_role - 1);
        if (f) role = f->motion->role;
    }
    chosen_fielder_role = static_cast<uint16_t>(role);
    const ActorRoleEntry* entry = role >= 1 && role <= 9 ? actor_role(role) : nullptr;
    return entry ? *entry->global : nullptr;
}

void follow_director() {}
