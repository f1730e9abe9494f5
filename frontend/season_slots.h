// The season save and load slot screens and the new-season reset.
#pragma once

// A new season's statistics, rosters and schedule state.
void reset_season_stats();
// Begins a new season for the user: every game his to play, the play-off bracket and
// its flags afresh, his next opponent, the ballot and the season leaders reset.
void setup_new_season();
