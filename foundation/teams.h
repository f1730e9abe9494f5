// The team tables: each team's place name, short name, asset prefix and club name by team id.
#pragma once
#include <array>

constexpr int TEAM_COUNT = 30;  // 28 clubs and the two all-star teams
constexpr int CLUB_COUNT = 28;
constexpr int ALL_STAR_TEAM_1 = 28;
constexpr int ALL_STAR_TEAM_2 = 29;

using TeamNames = std::array<const char*, TEAM_COUNT>;

extern const TeamNames team_city_names;
extern const TeamNames team_short_names;
extern const TeamNames team_asset_prefixes;  // four letters for a club, two for an all-star team
extern const TeamNames team_club_names;
