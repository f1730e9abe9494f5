// Posting a finished game: the pitchers of record, the season batting and pitching
// lines, the rest counters and the next starter, the result and the games played,
// the last game's summary and the record book's single-game records.
#pragma once
#include <cstdint>

#include "league/season_record.h"

// post_game_results(mode) and sim_game_and_poll() are declared in league/season.h.
void post_batting_lines(const BattingLine lines[25], int team, int side);
void post_pitching_lines(PitchingLine* const lines[25], int team, int side);
void choose_next_starter(int team, int side);
void post_game_records(const BattingLine lines[25], PitchingLine* const plines[25], int team, int side);
int count_lead_changes();
void summarise_game(uint8_t mode);
