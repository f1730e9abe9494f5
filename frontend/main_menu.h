// The main menu, the options and the team-choice screens, and the season's dates.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frontend/menu.h"

// The months of the season, April (0) to October (6).
struct SeasonMonth {
    const char* long_name;
    const char* short_name;
    uint8_t number;
    uint8_t first_weekday;  // of the 1st, 0 Sunday
    uint8_t days;
};
constexpr int SEASON_MONTHS = 7;
extern const SeasonMonth month_table[SEASON_MONTHS];
// The first season day of each month is league/season.h's month_start_days.
// Exchanges n bytes of two buffers.
void swap_bytes(void* a, void* b, size_t n);
// "" and 0 for a month outside the season.
const char* month_short_name(int month);
int month_length(int month);

// Day 0 is the first of April; the day of the month comes 0-based.
void season_day_to_date(uint16_t day, uint16_t* day_of_month, uint16_t* month);
// The date of game n of the first team's schedule.
void team_game_date(uint16_t game, uint16_t* month, uint16_t* day_of_month);

// The match's next actions back to the main menu: after a normal end, and
// after the user left.
void return_to_main_menu();
void return_to_main_menu_after_quit();

// The main menu's buttons.
void start_play_ball();
void open_exhibition_menu();
void open_season_menu();
void open_practice_menu();

// The back actions the screens share: the labels shrink away, the menu
// background comes back and a screen is built with its labels growing.
void open_list_on_main_background(MenuList list);
void open_current_on_main_background();  // the activated item's next_menu
void back_with_main_background();
void back_to_main_menu_with_background();
// The season's statistics afresh, then the item's next_menu.
void reset_season_and_open_next();
// The team picker's back action: the descriptions go, then as above.
void leave_team_choice();

// The SEASON menu and the season length; NEW SEASON opens the club picker.
void new_season();
void choose_season_length();
extern const MenuItemDecl* const menu_season[];
extern const MenuItemDecl* const menu_season_length[];

// The team byte the picker of clubs changes (team1, team2, park_team or the derby team).
extern uint8_t* team_picker_target;

// The main menu and the QUIT screen.
extern const MenuItemDecl* const menu_main[];
extern const MenuItemDecl* const menu_quit_screen[];
// TATER: the derby's set-up from the main menu.
void open_derby_from_main_menu();

// The choice action: the bound byte (menu_value) takes the chosen value
// (menu_choice), the old choice redrawn off.
void select_option_choice();
// The toggle action: the hot node's byte flips between 0 and 1.
void toggle_option();
