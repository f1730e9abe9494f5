// Side change and fielder assignments: players leaving the field, each fielder
// carrying out his assignment when the ball is put in play, the others' when
// one of them takes it, and the mapping between a fielder and his slot.
#pragma once
#include <cstdint>

struct Actor;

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
