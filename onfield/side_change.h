// Side change and fielder assignments: players leaving the field, each fielder
// carrying out his assignment when the ball is put in play, the others' when
// one of them takes it, the mapping between a fielder and his slot, the
// pitching change and its bookkeeping, and the small update routines of roles
// 25 to 27.
#pragma once
#include <cstdint>

struct Actor;
struct TeamGameRecord;

// Set by the derby status panel when the derby has no inning left.
extern uint32_t derby_over;

// Side change: the batter and the runners walk to their dugout, the fielders to
// theirs, and every actor's update runs once more in the walk.
void teams_leave_field();

// A batter or runner walks to the batting side's dugout.
void leave_field(Actor* actor);
// At contact every fielder carries out his assignment (the pitcher's code 20 first becomes 0).
void fielders_react_to_contact();
// The fielder of the slot (role - 1) carries out his assignment, unless he is
// busy with the ball or recovering from a bobble; the pitcher's code 20 is used up.
void fielder_react(uint32_t slot, uint32_t check);
void apply_fielder_assignment(Actor* fielder, uint32_t code, uint32_t check);
// Every other fielder carries out his alternative code (not in the derby and practices).
void reassign_fielders(Actor* fielder);
// The first fielder (by slot) whose current code is a relay position, or null.
Actor* relay_fielder();
// The fielder slot 0..8 of a fielder actor; 19 for any other actor and for null.
int position_of_actor(const Actor* actor);

// The fielding side brings in a new pitcher.
void change_pitcher(uint16_t new_pitcher);
// The pitching-change bookkeeping of the fielding side's record (bytes 912-938):
// a is the batting side's runs, b the fielding side's.
void record_pitching_change(uint16_t a, uint16_t b, uint8_t flag, TeamGameRecord* fielding, uint16_t new_pitcher,
                            uint16_t old_pitcher, int side);
// The player's game pitching line needs three games' rest.
void mark_player_state_3(uint16_t player, int side);

// Update routines of role 26 (the derby status panel), 27 and 25.
void derby_status_update(Actor* panel);
void hidden_overlay_update(Actor* actor);
void hidden_actor_update(Actor* actor);
// 1 when player one's or player two's pad has a new press this frame.
int any_pad_pressed();
