#include "onfield/pitch.h"

ReleasedPitch released_pitch;
