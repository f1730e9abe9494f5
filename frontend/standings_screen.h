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

// The league the standings screen shows (0 the first).
extern uint8_t standings_league;

// The standings and simulation screen.
void open_standings();
