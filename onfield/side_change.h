// Side change and fielder assignments: players leaving the field, and each
// fielder carrying out his assignment when the ball is put in play.
#pragma once
#include <cstdint>

struct Actor;

// A batter or runner walks to the batting side's dugout.
void leave_field(Actor* actor);
// The fielder of the slot (role - 1) carries out his assignment.
void fielder_react(uint32_t slot, uint32_t check);
