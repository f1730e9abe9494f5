#include "onfield/scripts.h"

#include "onfield/count.h"

// Until the scripts are loaded: no commentary, a fastball down the middle, no
// pick-offs, steals or hit-and-runs.
int run_commentary_script(uint8_t, CommentaryClipRing*) { return 0; }

void run_pitcher_script(Actor*, Actor*, PitchChoice* out) {
    *out = {1, 0, static_cast<int16_t>(strike_zone.centre), 0, 90};
}

int16_t run_pickoff_script() { return 127; }

void run_steals_script() {}

void run_hitnrun_script() {}

void note_pitch(uint16_t, uint8_t) {}
