// The four marks at the corners of the batter's strike zone, seen from the
// batting view.
#pragma once
#include <cstdint>

struct Actor;

// Puts the corner mark of gico frame 18 to 21 at its corner of the zone.
void place_zone_corner(Actor* actor, int frame);
