// The team picker of the exhibition, the new season and the network game: the
// team byte it changes, the order of the teams, the club descriptions, and the
// team defaults the pickers and the match start rely on.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// The description file in memory (NUL-terminated), or null.
extern char* team_descriptions;
constexpr const char* TEAM_DESCRIPTION_FILE = "eng_text\\teamdesc.txt";

// 1 for the clubs 0-13 and all-star team 28 (the first league).
int is_first_league(int team);
// The team after or before in the picker's order: the exhibition's 0-13, 28,
// 14-27, 29; the season picker's (choose_team_step 3) the clubs 0-27 alone.
int next_team(int team);
int prev_team(int team);
// The same place in the other league: 28 <-> 14 ... (28 -> 14, 29 -> 0).
int other_league_team(int team);

// An unset team1 (127) := 29, team2 := 28, team1_league from team1, an unset
// park_team := team1, then the park index of a club.
void fix_team_defaults();

// Loads the description file once; a missing file ends the game.
void load_team_descriptions();
void free_team_descriptions();
// The team's line of the descriptions (to its CR LF), or null when the file
// holds none.
const char* team_description_line(int team);
// The picker team's place and its line of the description file.
void show_team_description();
// The lines of a description, in order: words (to a blank or a CR, at most
// 63 characters; '*' shows as a double quote) filled into lines narrower than
// max_width in style 4, at most 255 characters.
using WrappedLineSink = void (*)(void* context, const char* line);
void wrap_text(const char* text, int32_t max_width, WrappedLineSink sink, void* context);
// Those lines drawn at (x, y), y moving by step, in their own colours.
void draw_wrapped_text(const char* text, int32_t x, int32_t y, int32_t max_width, int32_t step);

// The picker: target byte (an unset one := default) and step.
void setup_team_picker(uint8_t default_team, uint8_t* team, uint8_t step);
void open_team_picker(MenuList list);
void draw_team_picker_page();
void pick_previous_team();
void pick_next_team();

// The pickers' entries and DONE.
void choose_home_team();
void choose_away_team();
void choose_season_team();
void choose_team_done();

// Frame tasks of the picker and their build-time adders.
int team_picker_left_task();
int team_picker_right_task();
int team_picker_alt_task();
void add_team_picker_left();
void add_team_picker_right();
void add_team_picker_alt();

extern const MenuItemDecl* const menu_choose_home[];
extern const MenuItemDecl* const menu_choose_away[];
extern const MenuItemDecl* const menu_choose_season_team[];
