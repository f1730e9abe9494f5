/*
 * Holds the overlay sizes other match code reads and converts authored 640 x 400 values to the
 * current ScreenMode. The four public functions share one helper, and the axis matters only in
 * mode 3.
 */
#include "match/layout.h"

#include "foundation/fatal.h"
#include "foundation/options.h"

int16_t pbox_max_w, pbox_buf_h;
int16_t lscore_w, lscore_h;
int16_t card_w, card_h;
int16_t pause_panel_w, pause_panel_h;
int16_t posn_panel_w, posn_panel_h;

int16_t count_w, count_h;
int16_t spanel_w, spanel_h;
int16_t dueup_w, dueup_h;
int16_t dist_w, dist_h;
int16_t wind_arrow_size;

namespace {

enum class Axis { Horizontal, Vertical };

// In mode 3 a width of 18 becomes 9 and a height of 18 becomes 10, as 108 / 10 truncates.
int16_t scale(int16_t v, Axis axis) {
    switch (game_options.ScreenMode) {
    case 0: fatal_error("Undefined ScreenMode!", 0);
    case 2: return static_cast<int16_t>(v >> 1);
    case 3: return static_cast<int16_t>(axis == Axis::Horizontal ? v >> 1 : v * 6 / 10);
    default: return v;
    }
}

}  // namespace

int16_t scale_x(int16_t x) { return scale(x, Axis::Horizontal); }
int16_t scale_y(int16_t y) { return scale(y, Axis::Vertical); }
int16_t scale_w(int16_t w) { return scale(w, Axis::Horizontal); }
int16_t scale_h(int16_t h) { return scale(h, Axis::Vertical); }

void draw_overlay_box(int16_t, int16_t, Actor*, int16_t, int16_t) {}  // the panels come with the overlays
