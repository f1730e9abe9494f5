// The park of a match: the team whose park, palette and wall files a match loads.
#pragma once
#include <cstdint>

// The park index of a park team: the team itself for a club (0..27), else 12.
// The all-star teams and any damaged value from preferences or saves have no park.
int park_index(int park_team);

// GameOptions park_team := its park index; returns it.
int clamp_park_index();
