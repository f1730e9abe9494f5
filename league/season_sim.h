// The season's day step: every club's due game of a day, the play-off games, the
// loops that run days until the user's next game, and the whole-season simulation.
#pragma once
#include <cstdint>

void simulate_unplayed_games();
void play_series_game(int team_a, int team_b, uint8_t winner, int round);
void simulate_day(int simulate, const char* picture, int show);
void simulate_until_human_game(const char* picture);
// One day of the season's simulation, run on to the user's next game when he plays
// the next one; interactive 1 then redraws the SIMULATE screen's tables. Returns
// whether the simulation goes on (simulation_continues).
int simulate_season_day(int interactive);
// Interactive 1 (the SIMULATE screen) draws between days and the standings at the end.
void simulate_season(int interactive);
