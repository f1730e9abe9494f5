#include "match/help.h"

int16_t help_box_w, help_box_h;

// Seam: the help pages come with the match overlays.
uint32_t measure_help_pages() {
    help_box_w = 0;
    help_box_h = 0;
    return 0;
}
