// The match screen's layout: ScreenMode scaling, and the layout values of the
// match overlays that the overlay images are sized by.
// init_3d_game_resolution_dependant_globals writes them for the match's
// ScreenMode; actor_max_frame_size records some of them when it sizes images.
#pragma once
#include <cstdint>

extern int16_t pbox_max_w, pbox_buf_h;        // pitcher box
extern int16_t lscore_w, lscore_h;            // line score
extern int16_t card_w, card_h;                // batter card
extern int16_t pause_panel_w, pause_panel_h;  // pause panel (role 25)
extern int16_t posn_panel_w, posn_panel_h;    // positioning panel (role 26)

// Recorded when the images are sized.
extern int16_t count_w, count_h;    // count box
extern int16_t spanel_w, spanel_h;  // score panel
extern int16_t dueup_w, dueup_h;    // DUE UP panel
extern int16_t dist_w, dist_h;      // distance panel
extern int16_t wind_arrow_size;     // room for the wind panel's arrow

// Authored 640 x 400 coordinates and sizes in the current ScreenMode: 1 keeps a
// value, 2 halves it, 3 halves x and takes y and heights times 6/10; ScreenMode 0
// (never set) ends the game.
int16_t scale_x(int16_t x);
int16_t scale_y(int16_t y);
int16_t scale_w(int16_t w);
int16_t scale_h(int16_t h);

// The layout values of the match's ScreenMode (2 without the hi-res option).
void init_3d_game_resolution_dependant_globals();

struct Actor;
// Draws the boxed panel of an overlay actor (the pitch meter's).
void draw_overlay_box(int16_t a, int16_t b, Actor* overlay, int16_t e, int16_t f);
