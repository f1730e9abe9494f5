#include "onfield/scripts.h"

int run_commentary_script(uint8_t, CommentaryClipRing*) { return 0; }  // no scripts loaded yet
