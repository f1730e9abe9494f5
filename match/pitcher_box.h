// The pitcher box: the pitches of the pitcher about to pitch, his warm-up,
// name and stamina, in a box that opens sideways from its centre.
#pragma once
#include <cstdint>

struct Actor;

// Pitch names by pitch code 0..9 (0 and 1 both the fastball).
extern const char* const pitch_names[10];

// The box's measured image size.
extern int16_t pitcher_box_w, pitcher_box_h;

// Measures (draw 0) or draws (draw 1) the box.
void draw_pitcher_box(Actor* actor, int draw);
// The box's place for its opening step 0..4.
void place_pitcher_box(Actor* actor);
