// The team table of teams.inc as one constant array, for the game and the data tools.
#pragma once

struct TeamEntry {
    int id;
    const char* place;
    const char* short_name;
    const char* prefix;
    const char* club;
};

inline constexpr int TEAM_TABLE_COUNT = 30;

inline constexpr TeamEntry team_table[TEAM_TABLE_COUNT] = {
#define TEAM(id, place, short_name, prefix, club) {id, place, short_name, prefix, club},
#include "data/teams/teams.inc"
#undef TEAM
};
