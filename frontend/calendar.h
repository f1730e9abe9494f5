// The season calendar.
#pragma once
#include <cstdint>

// One past the last play-off slot of the season: its length + 19.
uint8_t season_last_slot();
// The screen position of calendar cell n.
void calendar_cell_xy(int16_t cell, uint16_t* x, uint16_t* y);
extern uint8_t calendar_month;  // the month shown, 0 April .. 6 October
// The calendar shows the month of the current day.
void sync_calendar_month();

// Whether at least as many open games of the month (of the rest of the season) are
// set to be simulated as to be played: 1, 0 when fewer, -1 when no game is open.
extern int8_t month_choice_state;
extern int8_t season_choice_state;

// The season calendar screen.
void open_calendar();

// The user's club's game slots: the first of the month (month 7: season_slot_bound),
// one past the last choosable slot of the season, and the month's range (from today to
// the end of the round in the play-offs).
int month_first_slot(int month);
int season_slot_bound();
void month_slot_range(int month, int* from, int* to);
// Over the slots [from, to): -1 with no open game, 1 when no more are to be played
// than simulated, else 0.
int majority_state(int from, int to);
// The open slots of [from, to) (and in July or for the whole season of 162 games the
// all-star bytes) become simulate for state 0 and play for state 1.
void set_choices(int from, int to, int state, int whole_season);

// The calendar screen: its month on show, the per-game items built for it, and the
// actions of its buttons and marks.
struct MenuItemDecl;
extern const MenuItemDecl* const menu_calendar[];
extern const MenuItemDecl* const menu_calendar_quiet[];  // without the cursor start
void open_calendar_page();
void return_to_calendar();
void show_calendar_month(const MenuItemDecl* const* list);
void build_calendar_items();
void draw_calendar_page(int month);
void draw_calendar_shading(int month);
void calendar_previous_month();
void calendar_next_month();
void toggle_game_choice();
void toggle_all_star_game_choice();
void toggle_all_star_derby_choice();
void toggle_month_choices();
void toggle_season_choices();
// The cell routines of the game items (types 27 and 259).
struct MenuNode;
void draw_game_opponent(MenuNode* node, int slot, int16_t shade);
void draw_game_mark(MenuNode* node, int slot, int16_t colour, int16_t shade);
// Back to the season hub on the menu background; the back of the standings too.
void back_to_season_hub();
// The back of the roster screens and the leaders: the hub in the front end, else the
// screen opened over the match is left.
void leave_roster_screen();
