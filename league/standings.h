// Standings, the division and wild-card races, the play-off bracket and its series.
#pragma once
#include <cstdint>

#include "league/divisions.h"

struct StandingsRow {
    int32_t wins;
    int32_t losses;
    int32_t pct;            // thousandths
    int32_t games_behind;   // half games
    int32_t last_ten;       // wins in bits 0-7, losses in bits 8-15
    int32_t streak;         // positive winning, negative losing
    int32_t home;           // wins in bits 0-7, losses in bits 8-15
    int32_t away;
};

// Rows in list order; order[k] is the list index of the club in place k.
void compute_standings(const uint8_t teams[], int n, StandingsRow out[], uint8_t order[]);

void series_result(uint8_t* wins_a, int team_a, uint8_t* wins_b, int team_b, uint8_t* decided, uint8_t* winner,
                   int first_slot, int window);
void series_wins(int first_slot, int window, int team_a, int team_b, uint8_t* wins_a, uint8_t* wins_b);
void human_series_wins(uint8_t* own0, uint8_t* opp0, uint8_t* own1, uint8_t* opp1, uint8_t* own2, uint8_t* opp2);

// The three division leaders and the wild card of a league, in slots 0 West, 1 East,
// 2 Central, 3 wild card, with their wins.
void seed_league(uint8_t slots[4], uint8_t wins[4], int league);
void refresh_bracket();

// The leader of the listed division once no rival can reach his wins (or the regular
// season is over), else 127.
uint8_t division_clinched(const uint8_t* teams, int n);
// The wild card of a league's 14 clubs once no club but the division winners can reach
// him, else 127.
uint8_t wild_card_clinched(const uint8_t winners[3], const uint8_t* teams);

// The races with their announcements: once clinched, the flag and the bracket slot are
// set, the picture shows the club's city and *shown becomes 1. A set flag does nothing.
void clinch_division(uint8_t* clinched, uint8_t* slot, const uint8_t* teams, int n, uint32_t* shown);
// Only once the league's three division winners are known.
void clinch_wild_card(const uint8_t winners[3], uint8_t* clinched, uint8_t* slot, const uint8_t* teams,
                      uint32_t* shown);
// Shows the picture with the winner's city once he is decided and the flag is clear.
void announce_series_winner(uint8_t* shown_flag, uint8_t winner, uint32_t* shown, const char* picture);
// The races, the end of the regular season, the human team's elimination and the series
// winners, each announced once; 1 when a picture was shown.
int update_playoff_picture();

// The bracket's fifteen clubs with their series wins over "pix\playoffs.pcx", and the
// screen that shows it (refreshed first).
void draw_playoff_bracket();
void show_playoff_bracket();
