#include "onfield/pitch.h"

ReleasedPitch released_pitch;

void pitcher_render_kind(Actor*) {}  // the views' passes come with the pitch and release
