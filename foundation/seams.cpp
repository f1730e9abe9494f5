// Least bodies of calls into modules not built yet.
#include "foundation/seams.h"

void options_set_changed() {}  // no options screen yet

uint8_t zoom_mode = 9;
uint8_t zoom_step;
int32_t run_transition(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {  // no transitions yet
    zoom_mode = 9;
    return 0;
}
void init_plaque_backdrop() {}  // no plaque yet
void free_plaque_backdrop() {}
