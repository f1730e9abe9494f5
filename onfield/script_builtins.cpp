/*
 * Carries out the on-field built-ins that decision and commentary scripts call by number. Actions
 * write their outcome to shared records such as batter_decision, pitcher_decision, steal_call and
 * bullpen_result, and return 0 or CONTINUE. Questions read the state of play and return yes, no or
 * a symbol number for the script to branch on. script_event selects the actor a question is about
 * and the generator behind a draw, so it must be set before a script runs. Questions about recent
 * pitches depend on note_pitch having recorded them.
 */
#include "onfield/script_builtins.h"

#include <cstdlib>

#include "builtins_table.h"
#include "foundation/options.h"
#include "league/match_stats.h"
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
#include "onfield/movement.h"
#include "onfield/pitch.h"
#include "onfield/random.h"
#include "onfield/scripts.h"

// The last two pitches and how many of the same type have come in a row.
PitchHistory pitch_history;
uint16_t chasing_role = NO_CHASER;
// Set by bi_align_group and read by bi_align_set, so a script has to choose the group before it
// sets a value.
uint8_t align_outfield;

namespace {

constexpr int32_t CONTINUE = 1;

// Fielder slots (role - 1) and the fielder codes the scripts branch on.
constexpr int32_t fielder_codes[9] = {6, 11, 2, 3, 7, 4, 8, 9, 10};
constexpr int32_t NO_FIELDER_CODE = 11;  // the pitcher's code stands for none too

// A missing fielder or a role outside 1..9 gets code 11, so a script cannot tell him from the
// pitcher.
int32_t fielder_code(const Actor* fielder) {
    if (!fielder) return NO_FIELDER_CODE;
    const int role = fielder->motion->role;
    return role >= 1 && role <= 9 ? fielder_codes[role - 1] : NO_FIELDER_CODE;
}

int32_t fielder_code_of_role(int role) { return role >= 1 && role <= 9 ? fielder_codes[role - 1] : NO_FIELDER_CODE; }

// Fielder symbols 14..21 name fielding positions (role - 1); -1 for any other value.
int fielder_symbol_slot(int32_t arg) {
    switch (arg_symbol(arg)) {
        case 14: return 2;  // first baseman
        case 15: return 1;  // pitcher
        case 16: return 6;  // right fielder
        case 17: return 3;  // second baseman
        case 18: return 7;  // centre fielder
        case 19: return 8;  // left fielder
        case 20: return 4;  // shortstop
        case 21: return 5;  // third baseman
        default: return -1;
    }
}

// Base symbols: 1..4 (4 home); -1 for any other value.
int base_symbol(int32_t arg) {
    // Symbols 14, 17 and 21 are the ones fielder_symbol_slot reads as basemen; here they mean the
    // bases themselves.
    switch (arg_symbol(arg)) {
        case 14: return 1;
        case 17: return 2;
        case 21: return 3;
        case 26: return 4;
        default: return -1;
    }
}

// Assignment codes by symbol for 38 and 39; -1 leaves the tables as they are.
int32_t assignment_of_symbol(int32_t arg) {
    // Only symbol 65 leaves an entry alone. An unknown symbol gives 0, the value
    // reset_fielder_positions writes, so it clears the assignment.
    switch (arg_symbol(arg)) {
        case 6: return ASSIGN_GO_FOR_BALL;
        case 8: return 2;
        case 9: return 3;
        case 10: return ASSIGN_COME_IN;
        case 11: return ASSIGN_MEET_PATH;
        case 12: return 4;
        case 13: return 1;
        case 22: return 12;
        case 23: return 13;
        case 24: return 15;
        case 25: return 11;
        case 65: return -1;
        default: return 0;
    }
}

// The alternative table gets ASSIGN_KEEP where the main one says go for the ball. Callers must
// drop -1 first, since the cast would turn it into a huge code.
uint32_t alt_code(int32_t code) { return code == ASSIGN_GO_FOR_BALL ? ASSIGN_KEEP : static_cast<uint32_t>(code); }

// Null for a missing actor or one without a valid player id, so callers test the result before
// reading bytes.
const uint8_t* record_of(const Actor* actor) {
    if (!actor || !is_player_id(actor->motion->player_id)) return nullptr;
    return player_of(actor->motion->player_id).bytes;
}

// The actor the running script is about.
Actor* subject() {
    // Null for events not listed here, and when the event's own actor is unset.
    switch (script_event) {
        case SE_APPROACH: return approach_runner;
        case SE_BATTER: return batter_decision.batter;
        case SE_BSRUNNR: return bsrunnr_runner;
        case SE_LEADOFF: return leadoff_decision.runner;
        case SE_PITCHER: return pitcher_decision.pitcher;
        case SE_PICKOFF: return pickoff_state.runner;
        default: return nullptr;
    }
}

// The batter named in the running script's decision comes before the one on the field, who is the
// fallback.
Actor* current_batter() {
    if (script_event == SE_BATTER && batter_decision.batter) return batter_decision.batter;
    if (script_event == SE_PITCHER && pitcher_decision.batter) return pitcher_decision.batter;
    return batter_actor;
}

// Works like current_batter, with the lead-off decision as a second source.
Actor* current_pitcher() {
    if (script_event == SE_PITCHER && pitcher_decision.pitcher) return pitcher_decision.pitcher;
    if (script_event == SE_LEADOFF && leadoff_decision.pitcher) return leadoff_decision.pitcher;
    return pitcher_actor;
}

int32_t yes_no(bool yes) { return yes ? BI_YES : BI_NO; }

// A missing runner gets the same answer as one who is neither slow nor middling.
int32_t speed_answer(const Actor* runner, int32_t slow, int32_t middle, int32_t other) {
    if (!runner || !is_player_id(runner->motion->player_id)) return other;
    switch (player_speed_class(runner->motion->player_id)) {
        case 0: return slow;
        case 1: return middle;
        default: return other;
    }
}

// The fielding side's runs come out first. Side numbers are 0 and 1, so flipping the low bit of
// batting_side gives the fielding side.
void runs_by_side(uint16_t* fielding, uint16_t* batting) {
    uint16_t runs[2];
    get_runs_both_teams(&runs[0], &runs[1]);
    *batting = runs[batting_side & 1];
    *fielding = runs[(batting_side ^ 1) & 1];
}

// The point `along` inches from the runner's base towards the next one.
void point_along_path(const Actor* runner, int16_t along, int16_t* x, int16_t* z) {
    // The mask wraps 3 + 1 to 0, so a runner from third heads home. Along an axis going from 0 to
    // 1080, 300 inches gives 300; an axis that does not change keeps its value.
    const int from = (runner->motion->base_code / 2) & 3;
    const int to = (from + 1) & 3;
    *x = static_cast<int16_t>(base_spots_x[from] + (base_spots_x[to] - base_spots_x[from]) * along / 1080);
    *z = static_cast<int16_t>(base_spots_z[from] + (base_spots_z[to] - base_spots_z[from]) * along / 1080);
}

void run_part_way(int16_t along) {
    Actor* r = bsrunnr_runner;
    if (!r) return;
    int16_t x, z;
    point_along_path(r, along, &x, &z);
    // The low bit marks him as between bases, and action 142 is the part-way wait that
    // runner_ai_step looks for.
    r->motion->base_code = static_cast<uint8_t>(r->motion->base_code | 1);
    send_actor_to(run_speed_of(r), r, x, z, 142);
}

// The fly ball of 69 and 71: loose, not down, peaking at 300 inches or more.
bool high_fly_in_air() { return ball_actor && ball_actor->motion->action == BALL_BATTED && !ball_has_bounced && flight_peak >= 300; }

int32_t random_draw() { return script_rand16(); }

}  // namespace

int32_t arg_symbol(int32_t arg) {
    // Symbols are the negative 16-bit values, counted up from -32768: -32754 is symbol 14, while
    // plain 14 gives -1. The upper half of the argument is ignored.
    const int32_t k = static_cast<int16_t>(arg) + 32768;
    return k >= 0 && k < 0x8000 && static_cast<int16_t>(arg) < 0 ? k : -1;
}

void note_pitch(uint16_t type, uint8_t mph) {
    PitchHistory& h = pitch_history;
    // A run length of 0 means no pitch yet, so the starting type cannot count as a repeat. Three
    // pitches of one type count 1, 2, 3; the count stays at 255 rather than wrapping to 0.
    h.run_length = type == h.type && h.run_length ? static_cast<uint8_t>(h.run_length < 255 ? h.run_length + 1 : 255) : 1;
    h.three_running = h.run_length >= 3;
    // The old values move down before the new ones replace them, and the repeat test above needs
    // the old type too.
    h.prev_type = h.type;
    h.prev_mph = h.mph;
    h.type = type;
    h.mph = mph;
    // Bonuses given by scripts last only until the next pitch is noted.
    batter_contact_bonus = batter_power_bonus = 0;
}

void reset_pitch_history() { pitch_history = PitchHistory{}; }

Actor* chasing_actor() {
    if (chasing_role < 1 || chasing_role > 9) return nullptr;
    const ActorRoleEntry* e = actor_role(chasing_role);
    return e && e->global ? *e->global : nullptr;
}

// Clears both assignment tables along with the chaser, so nothing carries over from the last set
// of orders.
void reset_fielder_positions() {
    chasing_role = NO_CHASER;
    for (int i = 0; i < 9; ++i) fielder_assignment[i] = fielder_alt_assignment[i] = 0;
}

// Commentary events draw from the side generator, so a choice of words does not move the game's
// own sequence.
uint16_t script_rand16() {
    return script_event >= SE_COMMENTARY_FIRST && script_event <= SE_COMMENTARY_LAST ? commentary_random.next() : rand16();
}

// The draw is 0..99 and equality counts: 0 still succeeds on a draw of 0, 99 always succeeds and a
// negative p never does. A number is drawn even when the outcome is certain.
int chance(int32_t p) { return static_cast<int32_t>(script_rand16() % 100) <= p; }

// Scores the fielding side's eligible relievers and picks one of the best, or gives NO_RELIEVER
// when there is no roster or nobody qualifies.
uint16_t choose_reliever(int32_t kind, int32_t hand, uint16_t excluded) {
    const int side = (batting_side ^ 1) & 1;
    const int team = side == 0 ? game_options.team1 : game_options.team2;
    const uint16_t* roster = store_roster(team, side);
    const TeamLineup* lineup = store_lineup(team, side);
    if (!roster) return NO_RELIEVER;
    const int32_t kind_symbol = arg_symbol(kind), hand_symbol = arg_symbol(hand);
    // One place per roster slot, and each slot is added at most once, so ties cannot overrun it.
    uint16_t best[25];
    int ties = 0;
    // Lower than any score below, so the first eligible man always becomes the best so far.
    int32_t best_score = INT32_MIN;
    for (int s = 0; s < 25; ++s) {
        const uint16_t id = roster[s];
        if (!is_player_id(id) || (id & PLAYER_ID_MASK) == EMPTY_SLOT_ID) continue;
        // Ids are compared under the mask, so their other bits do not matter. An invalid excluded
        // id rules nobody out.
        if ((id & PLAYER_ID_MASK) == (excluded & PLAYER_ID_MASK) && is_player_id(excluded)) continue;
        // A man in one of the ten lineup entries is already in the game and cannot be brought in.
        bool batting = false;
        for (int e = 0; lineup && e < 10; ++e)
            if (is_player_id(lineup->id[e]) && (lineup->id[e] & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK)) batting = true;
        if (batting) continue;
        const uint8_t* b = player_of(id).bytes;
        const uint8_t code = player_position_code(b);
        if (player_pitcher_class(b) == 0 || code < POS_RP1 || code > POS_CL2) continue;
        // Symbol 97 accepts either hand; 92 wants the codes ending in 2 and 93 those ending in 1.
        const bool matched = hand_symbol == 97 || (hand_symbol == 92 && (code == POS_RP2 || code == POS_CL2)) ||
                             (hand_symbol == 93 && (code == POS_RP1 || code == POS_CL1));
        const int32_t r = b[PB_RATING];
        int32_t score;
        // Ratings are bytes, so a step of 1000 for the hand always outweighs them. For kind 91, a
        // matched man rated 60 scores 1940 and an unmatched one rated 20 scores 980. Kind 95
        // prefers high ratings instead, and 96 puts closers ahead of everyone else.
        switch (kind_symbol) {
            case 91: score = (matched ? 2000 : 1000) - r; break;
            case 94: score = matched ? 1 : 0; break;
            case 95: score = (matched ? 1000 : 0) + r; break;
            case 96: score = (code >= POS_CL1 ? 10000 : 0) + (matched ? 1000 : 0) + r; break;
            default: score = 0; break;
        }
        if (score > best_score) {
            // A better score empties the tie list, and the equality test below then adds this man
            // as its first entry.
            best_score = score;
            ties = 0;
        }
        if (score == best_score) best[ties++] = id;
    }
    if (ties == 0) return NO_RELIEVER;
    // A number is drawn only when there is a tie, and from the game's generator whatever script is
    // running.
    return ties == 1 ? best[0] : best[rand16() % ties];
}

void comment_add_clip(int32_t phrase) {
    // Negative values are audio codes and are converted first. The range test waits until after
    // the alternate is chosen, because either step can change the number.
    if (phrase < 0) phrase = audio_code_to_phrase(phrase);
    phrase = alternate_phrase(phrase);
    if (phrase < 0 || phrase > LAST_CLIP) return;
    // A script that has a ring of its own fills that one; otherwise clips go to the shared ring.
    CommentaryClipRing* ring = script_clip_ring ? script_clip_ring : &commentary_clip_ring;
    // A full ring drops the new clip and records the overflow, leaving the queued clips as they
    // are.
    if (ring->count < 0 || ring->count >= COMMENTARY_RING_CLIPS) {
        ring->overflow = 1;
        return;
    }
    // The free place is count steps after start, wrapping at the end of the ring.
    const int at = ((ring->start & 15) + ring->count) % COMMENTARY_RING_CLIPS;
    ring->clips[at] = static_cast<uint16_t>(phrase);
    ++ring->count;
}

// The on-field built-ins, by number.

int32_t bi_nop_1(const int32_t*) { return 0; }
int32_t bi_nop_2(const int32_t*) { return 0; }
int32_t bi_runner_return(const int32_t*) {
    if (bsrunnr_runner) return_to_base(bsrunnr_runner);
    return 0;
}
int32_t bi_nop_4(const int32_t*) { return 0; }
int32_t bi_runner_advance(const int32_t*) {
    if (Actor* r = bsrunnr_runner) {
        // Clears the between-bases bit that a part-way run may have set, before the runner is sent
        // on.
        r->motion->base_code = static_cast<uint8_t>(r->motion->base_code & ~1u);
        run_to_next_base(r, 79);
    }
    return 0;
}
int32_t bi_runner_advance_too(const int32_t* a) { return bi_runner_advance(a); }
int32_t bi_runner_part_way_short(const int32_t*) {
    run_part_way(300);
    return 0;
}
// Half of the 1080 inches to the next base.
int32_t bi_runner_part_way_long(const int32_t*) {
    run_part_way(540);
    return 0;
}
int32_t bi_batter_take_1(const int32_t*) {
    batter_decision.decision = 1;
    return 0;
}
int32_t bi_batter_take(const int32_t*) {
    batter_decision.decision = 0;
    return 0;
}
int32_t bi_set_lead(const int32_t* a) {
    leadoff_decision.lead = a[0];
    return 0;
}
int32_t bi_pickoff_throw(const int32_t* a) {
    const Actor* lead = pickoff_state.runner;
    const int steps = pickoff_state.lead;
    // Cleared first, so that a refusal below does not leave an earlier throw standing.
    pickoff_state.result = PICKOFF_NONE;
    if (!lead || steps < 2) return 0;
    // The script's percentage depends on the lead: 40 becomes 60 at three steps or more and 20 at
    // two. Below two there is no throw at all.
    int32_t p = steps >= 3 ? a[0] * 3 / 2 : a[0] / 2;
    if (p > 99) p = 99;
    if (!chance(p)) return 0;
    const uint8_t code = lead->motion->base_code;
    // A runner at or past third gives 5 here, while bi_pickoff_base answers 4 for him.
    pickoff_state.result = static_cast<int16_t>(code <= 3 ? 2 : code <= 5 ? 3 : 5);
    return 0;
}
int32_t bi_keep_zone(const int32_t* a) {
    pitcher_decision.keep_zone = chance(a[0]);
    return 0;
}
int32_t bi_hitnrun_off(const int32_t*) {
    hit_and_run_flag = 0;
    return 0;
}
int32_t bi_hitnrun_on(const int32_t*) {
    hit_and_run_flag = 1;
    return 0;
}
int32_t bi_approach_stop(const int32_t*) {
    approach_decision = 0;
    return 0;
}
int32_t bi_approach_go_on(const int32_t*) {
    approach_decision = 1;
    return 0;
}
int32_t bi_approach_slide_3(const int32_t*) {
    approach_decision = 3;
    return 0;
}
int32_t bi_approach_slide_2(const int32_t*) {
    approach_decision = 2;
    return 0;
}
int32_t bi_steal_none(const int32_t*) {
    steal_call = STEAL_NONE;
    return 0;
}
int32_t bi_steal_call(const int32_t* a) {
    // Halves the script's percentage: 60 becomes chance(30), which is 31 draws in 100.
    if (!chance(a[1] / 2)) {
        steal_call = STEAL_NONE;
        return 0;
    }
    // Calls 1 to 3 match the slots of runners on first, second and third. Call 5 is the one
    // runner_ai_step matches against any slot.
    switch (arg_symbol(a[0])) {
        case 26: steal_call = 4; break;
        case 42: steal_call = 2; break;
        case 43: steal_call = 1; break;
        case 45: steal_call = 5; break;
        case 46: steal_call = 3; break;
        case 97: steal_call = 0; break;
        default: steal_call = STEAL_UNDECIDED; break;
    }
    return 0;
}
int32_t bi_reliever_none(const int32_t*) {
    bullpen_result = NO_RELIEVER;
    return 0;
}
int32_t bi_reliever_choose(const int32_t* a) {
    // The present pitcher is excluded so that he cannot be chosen to relieve himself.
    bullpen_result = choose_reliever(a[0], a[1], bullpen_pitcher);
    return 0;
}
int32_t bi_go_on(const int32_t*) { return CONTINUE; }
int32_t bi_add_clip(const int32_t* a) {
    comment_add_clip(a[0]);
    return CONTINUE;
}
// Adds to what earlier calls gave for this pitch; note_pitch clears the total.
int32_t bi_contact_bonus(const int32_t* a) {
    batter_contact_bonus += a[0];
    return CONTINUE;
}
int32_t bi_power_bonus(const int32_t* a) {
    batter_power_bonus += a[0];
    return CONTINUE;
}
// Returns CONTINUE, where the two other batter decisions return 0.
int32_t bi_batter_swing(const int32_t*) {
    batter_decision.decision = 2;
    return CONTINUE;
}
int32_t bi_assign_fielders(const int32_t* a) {
    // First, second, short, third, left, centre, right, catcher, pitcher.
    static const int slots[9] = {2, 3, 4, 5, 8, 7, 6, 0, 1};
    // Arguments come in the order listed above, not in slot order. Symbol 6 as the first argument
    // gives slot 2 ASSIGN_GO_FOR_BALL in the main table and ASSIGN_KEEP in the alternative one.
    for (int i = 0; i < 9; ++i) {
        const int32_t code = assignment_of_symbol(a[i]);
        if (code < 0) continue;
        fielder_assignment[slots[i]] = static_cast<uint32_t>(code);
        fielder_alt_assignment[slots[i]] = alt_code(code);
    }
    return CONTINUE;
}
// Changes the alternative table only. An unknown fielder or symbol 65 changes nothing.
int32_t bi_assign_fielder_alt(const int32_t* a) {
    const int slot = fielder_symbol_slot(a[0]);
    const int32_t code = assignment_of_symbol(a[1]);
    if (slot >= 0 && code >= 0) fielder_alt_assignment[slot] = alt_code(code);
    return CONTINUE;
}
int32_t bi_align_group(const int32_t* a) {
    // Any symbol other than 32 selects the infield, and the choice holds until the next call.
    align_outfield = arg_symbol(a[0]) == 32;
    return CONTINUE;
}
int32_t bi_align_set(const int32_t* a) {
    // The fielding side's row has depths first and the other setting ALIGNED_FIELDERS places
    // later. With the outfield chosen, symbols 33 and 35 put 2 in entries 4 to 6; an unknown value
    // symbol puts 0.
    uint8_t* row = fielder_alignment[(batting_side ^ 1) & 1];
    const bool depth = arg_symbol(a[0]) == 33;
    uint8_t value = 0;
    const int32_t s = arg_symbol(a[1]);
    if (depth) {
        value = s == 35 ? 2 : s == 40 ? 3 : 0;
    } else {
        value = s == 37 ? 1 : s == 38 ? 2 : 0;
    }
    const int first = align_outfield ? 4 : 0, last = align_outfield ? 6 : 3;
    for (int i = first; i <= last; ++i) row[(depth ? 0 : ALIGNED_FIELDERS) + i] = value;
    return CONTINUE;
}
int32_t bi_pitch_types_differ(const int32_t*) { return yes_no(pitch_history.type != pitch_history.prev_type); }
// The gap must be more than 10: 90 after 80 is no, 91 after 80 is yes.
int32_t bi_pitch_speeds_differ(const int32_t*) { return yes_no(std::abs(pitch_history.mph - pitch_history.prev_mph) > 10); }
int32_t bi_pitch_types_not(const int32_t* a) {
    // The first argument is tested against the latest pitch and the second against the one before;
    // a match on either gives no.
    return yes_no(pitch_history.type != a[0] && pitch_history.prev_type != a[1]);
}
int32_t bi_favourite_pitch(const int32_t*) {
    const uint8_t* b = record_of(current_batter());
    // The preferred type sits in bits 2 to 4 of the byte and the second one in bits 5 to 7: 0x4C
    // holds 3 and 2.
    return yes_no(b && ((b[PB_ARM] >> 2) & 7) == pitch_history.type);
}
int32_t bi_second_favourite_pitch(const int32_t*) {
    const uint8_t* b = record_of(current_batter());
    return yes_no(b && ((b[PB_ARM] >> 5) & 7) == pitch_history.type);
}
int32_t bi_fielder_nearest_base(const int32_t* a) {
    const int slot = fielder_symbol_slot(a[0]);
    const int base = base_symbol(a[1]);
    if (slot < 0 || base < 0) return BI_NO;
    const Actor* f = nearest_fielder_to_base(base);
    return yes_no(f && f->motion->role == slot + 1);
}
int32_t bi_lead_runner_second(const int32_t*) {
    // Base code 4 is second, so a lead runner there or beyond gives 35. With nobody on, the answer
    // is 34.
    const Actor* lead = lead_runner_up_to(7);
    return lead && lead->motion->base_code >= 4 ? 35 : 34;
}
int32_t bi_landing_direction(const int32_t*) {
    const int64_t lx = predicted_landing.x, lz = predicted_landing.z;
    const Actor* chaser = chasing_actor();
    // With no chaser, the line from home through second stands in. A landing at 1500, 500 then
    // gives 500 - 1500, which is negative, so the answer is 33.
    int64_t cx = 1, cz = 1;
    if (chaser) cx = chaser->motion->x, cz = chaser->motion->z;
    // At or beyond: the landing direction turns no further from the x axis than the chaser's.
    return cx * lz - cz * lx <= 0 ? 33 : 32;
}
int32_t bi_no_ball_in_play(const int32_t*) { return yes_no(ball_phase != BALL_PHASE_IN_PLAY); }
int32_t bi_ball_thrown(const int32_t*) {
    return yes_no(ball_phase != BALL_PHASE_IN_PLAY && ball_actor && ball_actor->motion->action == BALL_THROWN);
}
int32_t bi_throw_to_next_base(const int32_t* a) {
    // A yes here also proves that ball_actor is set, which the code below depends on.
    if (bi_ball_thrown(a) != BI_YES || !approach_runner) return BI_NO;
    const int base = approach_runner->motion->base_code / 2 + 1;
    int16_t bx, bz;
    base_position(base, &bx, &bz);
    const ActorMotion& m = *ball_actor->motion;
    // A throw aimed within 37 inches of the base counts as going to it.
    return yes_no(distance_2d(static_cast<int16_t>(m.target_x - bx), static_cast<int16_t>(m.target_z - bz)) <= 37);
}
int32_t bi_other_runner_running(const int32_t*) {
    // When the event has no subject, any moving runner gives yes.
    const Actor* me = subject();
    for (Actor* r : runner_slots)
        if (r && r != me && runner_is_moving(r)) return BI_YES;
    return BI_NO;
}
int32_t bi_chance_65(const int32_t* a) { return yes_no(chance(a[0])); }
int32_t bi_landing_deep(const int32_t*) {
    // More than 300 feet from home, at 12 inches to the foot.
    return yes_no(distance_2d(predicted_landing.x, predicted_landing.z) >= 3601);
}
// Code 2 is a runner on first, 3 one who has left it for second.
int32_t bi_runner_first(const int32_t*) { return yes_no(runner_on_base(2, nullptr) || runner_on_base(3, nullptr)); }
int32_t bi_high_fly(const int32_t*) { return yes_no(high_fly_in_air()); }
int32_t bi_base_ahead_held(const int32_t*) {
    const Actor* r = bsrunnr_runner;
    if (!r) return BI_NO;
    const uint16_t action = r->motion->action;
    const bool back = action == 109 || action == 144;
    // A runner heading back needs the base he left, the others the one ahead. With code 3 that is
    // first when going back and second when going on.
    const int base = r->motion->base_code / 2 + (back ? 0 : 1);
    if (base < 1 || base > 3) return BI_NO;
    Actor* held = nullptr;
    // The runner may be standing on that base himself, which does not count as held.
    return yes_no(runner_on_base(static_cast<int16_t>(base * 2), &held) && held != r);
}
int32_t bi_infield_fly(const int32_t*) {
    // The square reaches 119 inches past the 1080-inch base lines.
    return yes_no(high_fly_in_air() && predicted_landing.x >= 0 && predicted_landing.x <= 1199 &&
                  predicted_landing.z >= 0 && predicted_landing.z <= 1199);
}
int32_t bi_chance_72(const int32_t* a) { return yes_no(chance(a[0])); }
int32_t bi_pitch_in_zone(const int32_t*) { return yes_no(!pitch_target_outside_zone()); }
int32_t bi_chance_74(const int32_t* a) { return yes_no(chance(a[0])); }
int32_t bi_chance_79(const int32_t* a) { return yes_no(chance(a[0])); }
int32_t bi_count_is(const int32_t* a) { return yes_no(balls == a[0] && strikes == a[1]); }
int32_t bi_pitch_slot(const int32_t* a) {
    // When the chance fails, the pitch type chosen earlier stays as it was.
    if (!chance(a[1])) return BI_NO;
    // A slot outside 0..3, or one whose entry is 15, falls back to the first pitch.
    int slot = a[0] >= 0 && a[0] <= 3 ? a[0] : 0;
    if (pitch_repertoire[slot] == 15) slot = 0;
    pitcher_decision.pitch_type = pitch_repertoire[slot];
    return BI_YES;
}
int32_t bi_horizontal_zone(const int32_t* a) {
    if (!chance(a[1])) return BI_NO;
    // Symbols 28 and 29 are relative to the batter, so their zones change places when he bats
    // left: 28 is zone 1 for a right-hander and 3 for a left-hander.
    const bool left = current_batter() && current_batter()->motion->bat_flags[BAT_BATS_LEFT] != 0;
    switch (arg_symbol(a[0])) {
        case 27: pitcher_decision.zone_x = 2; break;
        case 28: pitcher_decision.zone_x = left ? 3 : 1; break;
        case 29: pitcher_decision.zone_x = left ? 1 : 3; break;
        default: pitcher_decision.zone_x = 4; break;
    }
    return BI_YES;
}
int32_t bi_score_test(const int32_t* a) {
    uint16_t fielding, batting;
    runs_by_side(&fielding, &batting);
    // Symbol 41 asks whether the fielding side trails by at least a[1], as 2 against 5 does for 3.
    // Symbol 44 asks the same of the batting side.
    switch (arg_symbol(a[0])) {
        case 41: return yes_no(fielding + a[1] <= batting);
        case 44: return yes_no(batting + a[1] <= fielding);
        default: return BI_NO;
    }
}
// Inning slots count from 0, so the seventh inning is slot 6.
int32_t bi_inning_at_least(const int32_t* a) { return yes_no(inning_slot() + 1 >= a[0]); }
int32_t bi_chance_half(const int32_t* a) { return yes_no(chance(a[0] / 2)); }
int32_t bi_pitcher_is_reliever(const int32_t*) {
    if (!is_player_id(bullpen_pitcher)) return 97;
    const uint8_t code = player_position_code(player_of(bullpen_pitcher).bytes);
    // 96 is the answer for the two starter codes; anyone else, or no valid pitcher, gives 97.
    return code == POS_SP1 || code == POS_SP2 ? 96 : 97;
}
int32_t bi_fielding_side_ahead(const int32_t*) {
    uint16_t fielding, batting;
    runs_by_side(&fielding, &batting);
    if (fielding != batting) return yes_no(fielding > batting);
    // Level scores are settled by a draw, so only a tie moves the generator.
    return yes_no(chance(50));
}
int32_t bi_starter_in_trouble(const int32_t* a) {
    uint16_t fielding, batting;
    runs_by_side(&fielding, &batting);
    // Innings from the tenth on share the last entry.
    const int slot = inning_slot() < 9 ? inning_slot() : 9;
    const int32_t this_inning = team_game_records[batting_side & 1].runs_by_inning[slot < 0 ? 0 : slot];
    // A simulated game takes two runners as given instead of counting them.
    const int32_t on_base = game_mode == GM_SIMULATED ? 2 : count_runners_on();
    // Three runs this inning and two men on make 8, or 18 with bullpen_flag set. The answer also
    // needs the batting side to have fewer than a[1] runs in total.
    const int32_t pressure = 2 * this_inning + on_base + (bullpen_flag ? 10 : 0);
    return yes_no(batting < a[1] && pressure >= a[0]);
}
int32_t bi_vertical_zone(const int32_t* a) {
    if (!chance(a[1])) return BI_NO;
    switch (arg_symbol(a[0])) {
        case 27: pitcher_decision.zone_y = 2; break;
        case 30: pitcher_decision.zone_y = 3; break;
        case 31: pitcher_decision.zone_y = 1; break;
        default: pitcher_decision.zone_y = 0; break;
    }
    return BI_YES;
}
int32_t bi_bases_loaded(const int32_t*) {
    // Only the even codes are asked for, so a runner between bases leaves the bases not loaded.
    return yes_no(runner_on_base(2, nullptr) && runner_on_base(4, nullptr) && runner_on_base(6, nullptr));
}
int32_t bi_ball_slow_to_base(const int32_t* a) {
    const int base = base_symbol(a[1]);
    if (base < 0 || !ball_actor) return BI_NO;
    // The argument counts in twelves: 5 asks for a time of 60 or more.
    return yes_no(runner_time_to_base(ball_actor, base) >= a[0] * 12);
}
int32_t bi_pitch_outside_wide_zone(const int32_t*) {
    return yes_no(outside_zone_wide(released_pitch.target_x, released_pitch.target_y, released_pitch.target_z) != 0);
}
int32_t bi_always_no(const int32_t*) { return BI_NO; }
int32_t bi_batter_direction(const int32_t*) {
    const uint8_t* b = record_of(current_batter());
    if (!b) return 39;
    // The search takes only a strictly larger value, so a tie goes to the earlier of left, centre
    // and right. It depends on the three record bytes being consecutive. No record gives 39, as
    // centre does.
    int best = PB_LEFT;
    for (int i = PB_CENTRE; i <= PB_RIGHT; ++i)
        if (b[i] > b[best]) best = i;
    return best == PB_LEFT ? 32 : best == PB_RIGHT ? 33 : 39;
}
int32_t bi_batter_ball_kind(const int32_t*) {
    const uint8_t* b = record_of(current_batter());
    if (!b) return 42;
    // Finds the largest in the same way, with ties going to ground, then line. No record gives the
    // line-drive answer.
    int best = PB_GROUND;
    for (int i = PB_LINE; i <= PB_FLY; ++i)
        if (b[i] > b[best]) best = i;
    return best == PB_GROUND ? 40 : best == PB_FLY ? 41 : 42;
}
int32_t bi_reliever_role(const int32_t*) {
    if (!is_player_id(bullpen_player)) return 99;
    // Two bits of the position byte hold the role; values 2 and 3 share an answer, and no player
    // gives the same as 0.
    switch ((player_of(bullpen_player).bytes[PB_POSITION] >> 5) & 3) {
        case 0: return 99;
        case 1: return 100;
        default: return 98;
    }
}
int32_t bi_runner_speed_on(const int32_t* a) {
    // Codes 2, 4 and 6 are runners on first, second and third. With nobody there the answer is 28,
    // the same as for a runner who is neither slow nor middling.
    int16_t code;
    switch (arg_symbol(a[0])) {
        case 42: code = 4; break;
        case 43: code = 2; break;
        case 46: code = 6; break;
        default: return 28;
    }
    Actor* r = nullptr;
    if (!runner_on_base(code, &r)) return 28;
    return speed_answer(r, 27, 26, 28);
}
int32_t bi_random_3(const int32_t*) {
    static const int32_t answers[3] = {51, 52, 53};
    return answers[random_draw() % 3];
}
int32_t bi_ball_foul(const int32_t*) { return ball_off_field() ? 21 : 20; }
int32_t bi_runner_base(const int32_t*) {
    const Actor* r = bsrunnr_runner;
    const uint8_t code = r ? r->motion->base_code : 0;
    // Names the base ahead: a runner from first gives 3, and one from second already gives 3 only
    // while his code is below 6.
    return code < 4 ? 2 : code < 6 ? 3 : 4;
}
int32_t bi_subject_speed(const int32_t*) { return speed_answer(subject(), 27, 26, 28); }
int32_t bi_holder_ticks(const int32_t*) {
    const Actor* h = ball_holder;
    if (!h) return 31;
    // Using at least 1 keeps the division below from failing.
    const uint32_t speed = run_speed_of(h) ? run_speed_of(h) : 1;
    const int32_t d = distance_2d(static_cast<int16_t>(predicted_landing.x - h->motion->x),
                                  static_cast<int16_t>(predicted_landing.z - h->motion->z));
    const int64_t ticks = static_cast<int64_t>(d) * 256 / speed;
    // Compares the holder's run to the landing point with 75 and 85 ticks: 480 inches at speed
    // 1536 takes 80 and gives 30. No holder gives 31, like a long run.
    return ticks < 75 ? 29 : ticks >= 85 ? 31 : 30;
}
int32_t bi_subject_percent(const int32_t*) {
    // Pitcher and batter scripts may fall back to the man on the field; other events have only
    // their own subject. No record counts as 0 percent and gives 15.
    const Actor* who = script_event == SE_PITCHER ? current_pitcher() : subject();
    if (script_event == SE_BATTER) who = current_batter();
    const uint8_t* b = record_of(who);
    const int v = b ? b[PB_PERCENT] : 0;
    return v > 65 ? 14 : v > 35 ? 16 : 15;
}
int32_t bi_count_kind(const int32_t*) {
    // 3-1 gives 18, 1-1 gives 19, and both 2-2 and 0-2 give 17, so two strikes on a level count
    // rank with being behind.
    if (balls > strikes) return 18;
    if (balls == strikes) return strikes == 2 ? 17 : 19;
    return 17;
}
int32_t bi_pickoff_move(const int32_t*) {
    const Actor* p = current_pitcher();
    const PitcherProfile* profile =
        p && is_player_id(p->motion->player_id) ? player_of(p->motion->player_id).profile : nullptr;
    // Without a profile the class is taken as 1, which gives the middle answer, 36.
    const int move = profile ? profile->move_class & 3 : 1;
    return move == 0 ? 37 : move == 2 ? 38 : 36;
}
int32_t bi_pickoff_base(const int32_t*) {
    // Outside a pickoff decision the lead runner is used instead, and with nobody on the answer is
    // 2.
    const Actor* lead = pickoff_state.runner ? pickoff_state.runner : lead_runner_up_to(7);
    const uint8_t code = lead ? lead->motion->base_code : 0;
    return code <= 3 ? 2 : code <= 5 ? 3 : 4;
}
int32_t bi_outs_kind(const int32_t*) { return outs == 1 ? 23 : outs >= 2 ? 25 : 24; }
int32_t bi_random_4(const int32_t*) {
    static const int32_t answers[4] = {51, 52, 53, 55};
    return answers[random_draw() & 3];
}
int32_t bi_approach_next_base(const int32_t*) {
    const Actor* r = approach_runner;
    const int base = r ? r->motion->base_code / 2 + 1 : 1;
    // Answers are one above the base number: a runner between first and second is heading for base
    // 2 and gives 3, and home gives 5.
    return base >= 4 ? 5 : base + 1;
}
int32_t bi_random_5(const int32_t*) {
    static const int32_t answers[5] = {51, 52, 53, 55, 54};
    return answers[random_draw() % 5];
}
int32_t bi_steal_situation(const int32_t*) {
    RunnersByBase list{};
    steal_candidates(&list);
    // Each pointer becomes 0 or 1, so their sum is the number of runners on.
    const bool on1 = list.slot[1], on2 = list.slot[2], on3 = list.slot[3];
    switch (on1 + on2 + on3) {
        case 1: return on1 ? 47 : on2 ? 43 : 44;
        // With two on, the empty base decides: first and third occupied gives 46.
        case 2: return !on1 ? 49 : !on2 ? 46 : 48;
        case 3: return 50;
        default: return 45;
    }
}
int32_t bi_holder_fielder(const int32_t*) { return fielder_code(ball_holder); }
int32_t bi_nearest_ball_fielder(const int32_t*) {
    if (!ball_actor) return NO_FIELDER_CODE;
    return fielder_code(nearest_fielder(ball_actor->motion->x, ball_actor->motion->z));
}
int32_t bi_chasing_fielder(const int32_t*) {
    // The positioning script has its own chaser. Elsewhere the first catch candidate answers, and
    // an empty slot of -1 becomes role 0, which gives code 11.
    if (script_event == SE_FLDRPOS) return fielder_code_of_role(chasing_role);
    return fielder_code_of_role(catch_candidates[0].slot + 1);
}
