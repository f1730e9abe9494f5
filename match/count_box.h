// The count box: balls, strikes and outs; in the derby the hitter's home runs,
// the outs left in his turn, the last home run's length and his longest.
#pragma once

struct Actor;

// Redraws the box's image: gico 29 with the count, or gico 30 with the derby's numbers.
void draw_count_box(Actor* actor);
