// The main menu, the options and the team-choice screens, and the season's dates.
#pragma once
#include <cstdint>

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
void open_options_menu();

// The team byte the picker of clubs changes (team1, team2, park_team or the derby team).
extern uint8_t* team_picker_target;
