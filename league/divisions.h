// The two leagues and their divisions: West, Central and East, by team id.
#pragma once
#include <cstdint>

constexpr int DIV_WEST = 0, DIV_CENTRAL = 1, DIV_EAST = 2;
constexpr uint8_t division_sizes[3] = {4, 5, 5};
constexpr uint8_t division_team_lists[2][3][5] = {
    {{0, 1, 2, 3}, {4, 5, 12, 6, 13}, {7, 8, 9, 10, 11}},
    {{14, 15, 16, 17}, {19, 20, 21, 22, 23}, {18, 24, 25, 26, 27}},
};
constexpr uint8_t league_team_lists[2][14] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
    {14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
};

constexpr int league_of_club(int club) { return club < 14 ? 0 : 1; }

// The division index (0 West, 1 Central, 2 East) of a club 0..27.
constexpr int division_of_club(int club) {
    const int league = league_of_club(club);
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < division_sizes[d]; ++i)
            if (division_team_lists[league][d][i] == club) return d;
    return -1;
}
