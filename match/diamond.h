// The small field diamond in the corner of the match screen, and the mapping of
// field positions onto it that the runner markers use.
#pragma once
#include <cstdint>

// A field position in inches (home plate at the origin, first base on x, third
// on z) as an offset from the diamond's hot spot in screen pixels. Players on
// the bases' square walk its outline; anyone behind the plate, walking off or
// not at bat is mapped by distance and bearing, turned 45 degrees so that
// second base is straight up.
void field_to_diamond(int16_t x, int16_t z, bool walking, int16_t* dx, int16_t* dy);
