// The season's days: which slot a club plays next, today's slots of a game, the play-off
// day, and whether the season simulation goes on without the user.
#pragma once
#include <cstdint>

// The two teams' game slots of the simulated game now running.
extern uint8_t sim_slot_a, sim_slot_b;

uint8_t next_game_slot(int team);
void get_series_days(int team, int opponent, uint8_t* slot_a, uint8_t* slot_b);
void playoff_day_info(uint8_t* round, uint8_t* day_in_round, uint8_t* calendar_day);
int simulation_continues();
