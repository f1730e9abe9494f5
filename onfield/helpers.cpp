/*
 * Turns side, position and player data into on-field facts: where fielders stand, which hand
 * players use, who bats next, which base is nearest. Several functions take the side from globals
 * such as batting_side at the moment of the call, so a call made after the sides change concerns
 * the other team. set_batter_side stores the batter's side in his bat flags, where batter_side and
 * batter_box_offsets read it, so it has to run first. The rest sends fielders back to their places
 * and creates the overlay actors.
 */
#include "onfield/helpers.h"

#include <algorithm>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/overlays.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/count.h"
#include "onfield/movement.h"
#include "onfield/side_change.h"

uint8_t fielder_alignment[2][2 * ALIGNED_FIELDERS];

namespace {

struct Spot {
    int16_t x, z;
};

// Infield spots by shift + depth x 4 (depth 0..4, shift 0..3).
constexpr Spot INFIELD_SPOTS[4][20] = {
    {{1248, 288}, {1284, 408}, {1284, 168}, {1284, 168}, {1128, 228}, {1164, 348}, {1164, 108},
     {1164, 108}, {1368, 300}, {1452, 468}, {1452, 228}, {1452, 228}, {1248, 288}, {1284, 408},
     {1284, 168}, {1284, 168}, {888, 264},  {924, 348},  {888, 108},  {924, 108}},
    {{1320, 768}, {1380, 888}, {1320, 648}, {1320, 768}, {1140, 648}, {1140, 768}, {1200, 528},
     {1140, 648}, {1440, 828}, {1440, 948}, {1380, 708}, {1440, 828}, {1164, 660}, {1140, 768},
     {1200, 528}, {1164, 660}, {1320, 768}, {1380, 888}, {1320, 648}, {1320, 768}},
    {{288, 1248}, {168, 1284}, {408, 1284}, {168, 1284}, {228, 1128}, {108, 1164}, {348, 1164},
     {108, 1164}, {300, 1368}, {228, 1452}, {468, 1452}, {228, 1452}, {288, 1248}, {168, 1284},
     {408, 1284}, {168, 1284}, {264, 888},  {108, 888},  {348, 924},  {108, 924}},
    {{768, 1320}, {648, 1380}, {888, 1320}, {768, 1320}, {648, 1140}, {528, 1200}, {768, 1140},
     {648, 1140}, {828, 1440}, {708, 1380}, {948, 1440}, {828, 1440}, {660, 1164}, {528, 1200},
     {768, 1140}, {660, 1164}, {768, 1320}, {648, 1380}, {888, 1320}, {768, 1320}},
};

// Outfield spots by depth x 3 + shift (depth 0..2, shift 0..2): left, centre, right field.
constexpr Spot OUTFIELD_SPOTS[3][9] = {
    {{840, 3360}, {480, 3360}, {1080, 3360}, {840, 3120}, {480, 3120}, {1080, 3120}, {840, 3600},
     {480, 3600}, {1080, 3600}},
    {{2640, 2640}, {2280, 2760}, {2880, 2280}, {2400, 2400}, {2160, 2640}, {2640, 2160}, {2880, 2880},
     {2640, 3120}, {3120, 2640}},
    {{3360, 840}, {3360, 1080}, {3360, 480}, {3120, 840}, {3120, 1080}, {3120, 480}, {3600, 840},
     {3600, 1080}, {3600, 480}},
};

constexpr int INFIELDERS = 4;
constexpr uint8_t PRACTICE_LEFTY = 0;  // the practice hand options: 0 LEFTY, 1 RIGHTY

// The dugout spot pair: (860, -700) for `which` 1 in the bottom half and for 0 in the top.
void dugout_pair(bool which, int16_t* a, int16_t* b) {
    dugout_x_pair_by_half(which ? 1 : 0, a, b);
}

// The fielding pitcher's throwing hand; 0 without a pitcher.
int pitcher_hand() { return pitcher_actor ? player_throws_left(pitcher_actor) : 0; }

TeamGameRecord& batting_record() { return team_game_records[batting_side & 1]; }

}  // namespace

// Depth and shift are clamped to the tables, so too large a value picks the last depth or shift
// instead of reading past the row. Position 1 with depth 2 and shift 1 gives column 2 x 4 + 1 = 9,
// the spot (1440, 948); position 5 with depth 1 and shift 2 gives outfield column 5, (2640, 2160).
void fielder_alignment_spot(uint8_t position, int16_t* x, int16_t* z) {
    if (position >= ALIGNED_FIELDERS) return;
    const uint8_t* a = fielder_alignment[(batting_side & 1) ^ 1];
    const int depth = a[position], shift = a[ALIGNED_FIELDERS + position];
    Spot s;
    if (position < INFIELDERS)
        s = INFIELD_SPOTS[position][std::min(shift, 3) + std::min(depth, 4) * 4];
    else
        s = OUTFIELD_SPOTS[position - INFIELDERS][std::min(depth, 2) * 3 + std::min(shift, 2)];
    *x = s.x;
    *z = s.z;
}

void dugout_x_pair_a(int16_t* a, int16_t* b) { dugout_pair(visiting_side != 0, a, b); }
void dugout_x_pair_b(int16_t* a, int16_t* b) { dugout_pair(visiting_side == 0, a, b); }

// Bit 7 of this byte is the throwing hand and bits 5 and 6 the batting side: 0xC0 is a left-handed
// thrower with batting value 2, a switch hitter.
int player_throws_left(const Actor* actor) {
    return player_of(actor->motion->player_id).bytes[PB_POSITION] >> 7;
}

int pitcher_throws_left() {
    if (is_derby_or_practice()) return game_options.practice_pitcher_hand == PRACTICE_LEFTY;
    return pitcher_hand();
}

void set_batter_side() {
    if (!batter_actor) return;
    // The derby is left out here, so its batters take their side from their player records, as in
    // a match.
    if (is_derby_or_practice() && game_mode != GM_DERBY) {
        bats_left_of(batter_actor) = game_options.practice_batter_hand == PRACTICE_LEFTY;
        return;
    }
    set_batter_side_for(current_batter_id());
}

void set_batter_side_for(uint16_t player) {
    if (!batter_actor) return;
    const int bats = (player_of(player).bytes[PB_POSITION] >> 5) & 3;
    constexpr int BATS_LEFT = 1, BATS_SWITCH = 2;
    // A switch hitter stands opposite the pitcher's hand. Without a pitcher the hand reads as 0,
    // so in a match he would bat left; the pitcher has to be in place before this call.
    bats_left_of(batter_actor) = bats == BATS_LEFT || (bats == BATS_SWITCH && !pitcher_throws_left());
}

int batter_side() { return batter_actor ? bats_left_of(batter_actor) : 0; }

// The two offsets mirror each other across the line x = z, which runs from home plate at (0, 0) to
// second base at (1080, 1080).
void batter_box_offsets(Actor* actor, int16_t* x, int16_t* z) {
    const bool left = bats_left_of(actor) != 0;
    *x = left ? -26 : 26;
    *z = left ? 26 : -26;
}

// Order places run from 0 to 8: here 8 is followed by 0, and order_prev takes 0 back to 8.
int wrap_order_next(int index) { return index + 1 == 9 ? 0 : index + 1; }
int order_prev(int index) { return index == 0 ? 8 : index - 1; }

void batting_order_next() {
    TeamGameRecord& r = batting_record();
    r.batting_order = static_cast<uint16_t>(wrap_order_next(r.batting_order));
}

void batting_order_prev() {
    TeamGameRecord& r = batting_record();
    r.batting_order = static_cast<uint16_t>(order_prev(r.batting_order));
}

int nearest_base(int16_t x, int16_t z, uint8_t* base_code) {
    constexpr Spot BASES[4] = {{0, 0}, {1080, 0}, {1080, 1080}, {0, 1080}};
    int best = 0;
    int32_t best_d = approx_distance(x, z);
    for (int b = 1; b < 4; ++b) {
        const int32_t d = approx_distance(static_cast<int16_t>(x - BASES[b].x), static_cast<int16_t>(z - BASES[b].z));
        if (d < best_d) {
            best = b;
            best_d = d;
        }
    }
    // For (1000, 100) the offset from first base is (-80, 100), the smallest of the four, so the
    // result is 1 and the code 2. Home is index 0, hence code 0 but result 4.
    if (base_code) *base_code = static_cast<uint8_t>(2 * best);
    return best == 0 ? 4 : best;
}

void place_in_lineup_for_side(int team, int roster_slot, int entry, int keep, int side) {
    // The global is switched just for the call and then put back, so code that runs later still
    // sees the former side.
    const uint8_t saved = roster_side;
    roster_side = static_cast<uint8_t>(side);
    place_in_lineup(team, roster_slot, entry, keep);
    roster_side = saved;
}

void reset_fielders_to_positions() {
    constexpr uint16_t GOING_HOME = 67, CROUCHED = 72;
    constexpr int16_t CATCHER_SPOT = -72, HOLD_X = 1044, HOLD_Z = 36;
    const Actor* lead = lead_runner_up_to(7);
    // base_code / 2 is the base number, so codes 2 and 3 both mean first base. With two out, or
    // without such a runner, the first baseman goes to his ordinary spot.
    const bool hold_on = outs < 2 && lead && lead->motion->base_code / 2 == 1;
    for (int role = 1; role <= 9; ++role) {
        Actor* f = *actor_role(role)->global;
        if (!f || role == ROLE_PITCHER) continue;
        ActorMotion& m = *f->motion;
        if (role == ROLE_CATCHER && m.x == CATCHER_SPOT && m.z == CATCHER_SPOT) {
            m.action = CROUCHED;
            continue;
        }
        int16_t x = HOLD_X, z = HOLD_Z;
        // x and z start at the holding spot, 36 units from first base on both axes, and keep it
        // just for a first baseman who holds the runner.
        if (role != ROLE_FIRST_BASE || !hold_on) fielder_home_spot(f, &x, &z);
        send_actor_to(run_speed_of(f), f, x, z, GOING_HOME);
    }
}

// An actor that is not asked for, or does not suit the mode, is passed over without clearing its
// global, so a pointer set earlier stays there. Actions 121 to 125 fill marker_slots 0 to 4.
void spawn_hud_actors(uint32_t with_41, uint32_t with_43, uint32_t with_44) {
    constexpr uint16_t IDLE = 100, TAKE_POST = 82;
    if (game_mode == GM_PITCHING_PRACTICE && game_options.tracer)
        for (Actor*& t : trail_balls) t = add_actor(ROLE_BALL, IDLE, ball_update);
    if (!is_derby_or_practice())
        for (uint16_t a = 121; a <= 125; ++a)
            marker_slots[a - 121] = add_actor(ROLE_RUNNER_MARKER, a, runner_marker_update);
    derby_status_actor = add_actor(ROLE_DERBY_STATUS, IDLE, derby_status_update);
    pause_panel_actor = add_actor(ROLE_PAUSE_PANEL, IDLE, hidden_actor_update);
    hidden_overlay_actor = add_actor(27, IDLE, hidden_overlay_update);
    batter_card_actor = add_actor(ROLE_BATTER_CARD, IDLE, batter_card_update);
    if (with_41) score_panel_actor = add_actor(41, TAKE_POST, score_panel_update);
    due_up_actor = add_actor(42, IDLE, due_up_update);
    if (with_43) wind_panel_actor = add_actor(43, TAKE_POST, wind_panel_update);
    if (with_44) distance_panel_actor = add_actor(44, TAKE_POST, distance_panel_update);
}
