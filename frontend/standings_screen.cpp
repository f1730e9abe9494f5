#include "frontend/standings_screen.h"

#include "foundation/teams.h"

std::vector<PictureCall> show_picture_with_text_calls;

void get_team_city_upper(char* dst, int team) {
    const char* name = team >= 0 && team < TEAM_COUNT ? team_city_names[team] : "";
    for (; *name; ++name) *dst++ = *name >= 'a' && *name <= 'z' ? static_cast<char>(*name - 32) : *name;
    *dst = 0;
}

void show_picture_with_text(const char* picture, const char* text, int colour, int x, int y, int shadow) {
    show_picture_with_text_calls.push_back({picture, text, colour, x, y, shadow});
}

uint8_t standings_league;
