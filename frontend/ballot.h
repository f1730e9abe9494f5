// The all-star ballot: its state, saved with the season, and the check a saved
// season's ballot must pass.
#pragma once
#include <cstdint>

constexpr int BALLOT_CATEGORIES = 12;
constexpr int BALLOT_CANDIDATES = 15;  // 0..13 from the league, 14 the write-in
constexpr int BALLOT_PICKS = 24;       // 0..11 first choices, 12..23 second
constexpr int BALLOT_PAGES = 3;

// Byte for byte as a season save stores it.
struct BallotState {
    uint16_t ballot_candidates[BALLOT_CATEGORIES][BALLOT_CANDIDATES];  // 0xFFFF none
    uint8_t ballot_picks[BALLOT_PICKS];  // an index into the category's candidates
    uint8_t ballot_second;               // 1 while the second choices are edited
    uint8_t ballot_page;                 // 0..2, four categories a page
};
static_assert(sizeof(BallotState) == 386);

extern BallotState ballot_state;

// 1 when every pick, the choice and the page are in range and every candidate is a
// player of the table or none.
int ballot_state_valid(const BallotState& ballot);

// The write-in page: the club it shows is ballot_team (credits.h); the pick being
// written in (0..23), and 1 when that pick is a pitcher's.
extern uint8_t ballot_write_in_pick;
extern uint8_t ballot_pitcher_page;

// The ballot screen (from July's ballot cell of the calendar) and its actions.
void open_all_star_ballot();
void draw_ballot_page();
void ballot_previous_page();
void ballot_next_page();
void toggle_ballot_choice();
void reset_ballot();
void choose_ballot_candidate();
// The write-in page: a club of the user's league and its roster.
void draw_ballot_team();
void ballot_previous_team();
void ballot_next_team();
void choose_write_in();
