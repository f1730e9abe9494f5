// On-field helpers: the fielders' spots for the defensive alignment, the dugout
// ends, the players' hands, the batter's box, the batting-order steps, the
// nearest base and line-up changes for a side.
#pragma once
#include <cstdint>

#include "onfield/actors.h"

// Per side: the depths, then the shifts, of first base, second base, third base,
// shortstop, left, centre and right field. The scripts set the fielding side's.
constexpr int ALIGNED_FIELDERS = 7;
extern uint8_t fielder_alignment[2][2 * ALIGNED_FIELDERS];

// The spot of position 0..6 (the order above) for the fielding side's alignment;
// a larger index leaves the outputs untouched.
void fielder_alignment_spot(uint8_t position, int16_t* x, int16_t* z);

// The dugout spots of the fielding side (a) and of the batting side (b).
void dugout_x_pair_a(int16_t* a, int16_t* b);
void dugout_x_pair_b(int16_t* a, int16_t* b);

// The batting flag bytes of a player actor's motion record.
constexpr int BAT_SWING_TICKS = 0;
constexpr int BAT_BATS_LEFT = 1;
inline uint8_t& bats_left_of(Actor* a) { return a->motion->bat_flags[BAT_BATS_LEFT]; }

int player_throws_left(const Actor* actor);
int pitcher_throws_left();
void set_batter_side();
void set_batter_side_for(uint16_t player);
// 1 when the batter bats left-handed; 0 without a batter.
int batter_side();
void batter_box_offsets(Actor* actor, int16_t* x, int16_t* z);

int wrap_order_next(int index);
int order_prev(int index);
void batting_order_next();
void batting_order_prev();

// The base nearest the point: 1, 2, 3, or 4 for home plate (tried first; a base
// replaces it only when strictly nearer). The code is 2 x the base number, 0 for home.
int nearest_base(int16_t x, int16_t z, uint8_t* base_code);

// Every fielder but the pitcher walks back to his alignment spot (action 67):
// the catcher already behind the plate only crouches, the first baseman holds
// a runner on first.
void reset_fielders_to_positions();

// The overlay actors of a match, each into its role's global: the pitch trail of
// pitching practice, the runner markers outside the derby and practices, the
// derby status, the hidden holders, the batter card, DUE UP, and roles 41, 43
// and 44 when asked.
void spawn_hud_actors(uint32_t with_41, uint32_t with_43, uint32_t with_44);

// place_in_lineup with roster_side set to `side` for the call.
void place_in_lineup_for_side(int team, int roster_slot, int entry, int keep, int side);
