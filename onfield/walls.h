// The outfield wall of the park: its profile, read from the park's ".BND" file,
// and the questions the rest of play asks of it.
#pragma once
#include <cstdint>

#include "onfield/bndfile.h"

struct Actor;

extern BndProfile ballpark_walls;
extern int16_t wall_point_count;   // leading non-negative angles, 3..128 once loaded
extern int16_t wall_inner_radius;  // 15/16 of the nearest fair-ground fence point's distance

// Reads "BND\" + the park's prefix + ".BND" unless that park is already loaded.
// A missing or short file, or one of fewer than 3 points, ends the game naming it.
void load_ballpark_walls(int8_t park);
// Forgets the loaded profile (count 0): the next load reads its file.
void reset_ballpark_walls();

// The pair of profile points around a fine angle: (i, i + 1), or (count - 1, 0)
// for an angle before the first point or after the last.
struct WallBracket {
    int i, j;
};
WallBracket wall_angle_bracket(int32_t angle);

// True when the ground point lies beyond the fence; false while no profile is loaded.
bool beyond_wall(int16_t x, int16_t z);

// The fence point on the ray from the park centre through (x, z); 1 when (x, z)
// is at or beyond it, else 0. 0 with the outputs untouched when the bracket's two
// angles are equal or no profile is loaded.
int wall_point_on_ray(int16_t x, int16_t z, int16_t* wx, int16_t* wz);

// What the ball did at the fence this step: 0 inside; 1 (fair) or 2 (foul
// territory) beyond it, already at the step's start or above the wall; 3 (fair)
// or 4 (foul) when it struck the wall, which puts it back on the field's side and
// leaves it 38/256 of its speed.
uint8_t ball_wall_contact(Actor* ball);
