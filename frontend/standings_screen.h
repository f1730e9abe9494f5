// The standings and simulation screen, and the picture pauses of the season.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Copies the club's city name, upper-cased (an empty text for no team).
void get_team_city_upper(char* dst, int team);

// Shows a picture with a text over it until a button is pressed.
void show_picture_with_text(const char* picture, const char* text, int colour, int x, int y, int shadow);

// What each call of show_picture_with_text asked for, in order.
struct PictureCall {
    std::string picture;
    std::string text;
    int colour, x, y, shadow;
};
extern std::vector<PictureCall> show_picture_with_text_calls;

// Frames until the count runs out (-1: none) or either controller has a new press.
void wait_frames_or_press(int frames);

// The league the standings screen shows (0 the first).
extern uint8_t standings_league;

// The printed form of standings column k (0 W, 1 L, 2 PCT, 3 GB, 4 L10, 5 STRK, 6 HOME,
// 7 AWAY) for its value.
void format_standings_value(int column, int32_t value, char* text);
// One division's table at the row, the league's three, and the screen with its items.
void draw_division_table(const uint8_t* teams, int row, int count);
void draw_standings();
// The current day as "MONTH DAY", centred; October past the season's last day.
void draw_date_caption(int32_t x, int32_t y, int style, int16_t colour, int short_name);
void show_standings();
void show_simulation_screen();
void open_simulation_standings();
void toggle_standings_league();
// SIMULATE: the season played by the statistical simulation, with the tables redrawn.
void simulate_season_interactive();

// The play-off bracket's screen: its back returns to the standings.
struct MenuItemDecl;
extern const MenuItemDecl* const menu_playoff_bracket[];

// The standings and simulation screen.
void open_standings();
