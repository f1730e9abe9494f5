// Until the decision scripts are loaded: nothing to load, no bullpen change,
// the defence as it stands.
#include "onfield/scripts.h"

void Load_3DGame_AI() {}
void ai_scripts_free() {}
int32_t run_bullpen_script(uint16_t, uint16_t, int32_t) { return -1; }
void run_align_script() {}
