#include "match/pitch_meter.h"

// Until the meter is built no reading overshoots and every pitch goes where aimed.
int16_t pitch_power_overshoot() { return 0; }

void apply_pitch_location_error(int16_t*, int16_t*, int16_t*) {}
