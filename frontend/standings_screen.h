// The standings and simulation screen, and the picture pauses of the season.
#pragma once
#include <cstdint>

// Copies the club's city name, upper-cased (an empty text for no team).
void get_team_city_upper(char* dst, int team);

// Shows a picture with a text over it until a button is pressed.
void show_picture_with_text(const char* picture, const char* text, int colour, int x, int y, int shadow);

// What the last call of show_picture_with_text asked for.
struct PictureCall {
    int count;
    char picture[32];
    char text[64];
    int colour, x, y, shadow;
};
extern PictureCall show_picture_with_text_calls;
