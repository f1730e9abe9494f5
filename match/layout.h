// The match screen's layout: ScreenMode scaling, the layout values of the
// match overlays (boxes, margins, line steps and anchors) and the pitch
// meter's needle tables. init_3d_game_resolution_dependant_globals writes the
// values for the match's ScreenMode; actor_max_frame_size records some of them
// when it sizes images.
#pragma once
#include <cstdint>

// Right-hand overlays' anchor (pitch meter, diamond, runner markers, pitcher box).
extern int16_t hud_right_x, hud_meter_y, hud_top_y;

// Pitcher box.
extern int16_t pbox_max_w, pbox_buf_h, pbox_text_x, pbox_top, pbox_line_h, pbox_inset, pbox_y, pbox_y_two;

// Pitch meter: needle positions, and the needle's outer and inner ends per
// index relative to the dial's hot spot, each list closed by (0, 0).
struct NeedlePoint {
    int16_t x, y;
};
extern int16_t meter_steps;
extern const NeedlePoint* meter_needle_outer;
extern const NeedlePoint* meter_needle_inner;

// Line score.
extern int16_t lscore_w, lscore_h, lscore_y, lscore_col0_x, lscore_col_w, lscore_head_dx, lscore_cell_dx,
    lscore_head_y, lscore_rows_y, lscore_row_h, lscore_cell_top, lscore_cell_bottom, lscore_cell_right,
    lscore_digit_dx, lscore_team_y, lscore_r_x, lscore_h_x, lscore_e_x, lscore_name_x, lscore_caption_y;

// Count box and the derby's four numbers.
extern int16_t count_y_low, count_balls_x, count_balls_y, count_strikes_x, count_strikes_y, count_outs_x,
    count_outs_y, derby_num1_x, derby_num1_y, derby_num2_x, derby_num2_y, derby_num3_x, derby_num3_y, derby_num4_x,
    derby_num4_y;

// Radar gun and wind panel.
extern int16_t radar_d100_x, radar_d100_y, radar_d10_x, radar_d10_y, radar_d1_x, radar_d1_y, wind_x_right,
    wind_x_left, wind_y, wind_arrow_x, wind_arrow_y, wind_speed_x, wind_speed_y;

// Field diamond: pitching views, then the other views.
extern int16_t diamond_home_y, diamond_scale, diamond_half, diamond_home_y_far, diamond_scale_far, diamond_half_far;

// Batter card, swing gauge, score panel and DUE UP.
extern int16_t card_w, card_h, card_text_x, card_gap, card_likes_dy, gauge_x_right, gauge_x_left, gauge_len, gauge_w,
    gauge_base, spanel_x, spanel_name_x, spanel_row1_y, spanel_row2_y, spanel_runs_x, spanel_caption_y,
    dueup_head_gap, dueup_row_gap;

// In-match menus: the pause panel (role 25) and the positioning panel (role 26).
extern int16_t pause_panel_w, pause_panel_h, pause_text_x, pause_text_top, pause_row_h, posn_panel_x, posn_panel_y,
    posn_panel_w, posn_panel_h;

// Recorded when the images are sized.
extern int16_t count_w, count_h;    // count box
extern int16_t spanel_w, spanel_h;  // score panel
extern int16_t dueup_w, dueup_h;    // DUE UP panel
extern int16_t dist_w, dist_h;      // distance panel
extern int16_t wind_arrow_size;     // room for the wind panel's arrow

// The gradient of the panels' backgrounds, one menu colour per band.
constexpr int PANEL_RAMP_BANDS = 31;
extern const uint8_t panel_ramp[PANEL_RAMP_BANDS];

// Authored 640 x 400 coordinates and sizes in the current ScreenMode: 1 keeps a
// value, 2 halves it, 3 halves x and takes y and heights times 6/10; ScreenMode 0
// (never set) ends the game with "Undefined ScreenMode!".
int16_t scale_x(int16_t x);
int16_t scale_y(int16_t y);
int16_t scale_w(int16_t w);
int16_t scale_h(int16_t h);

// ScreenMode from the hi-res option (1 with it, 2 without), then every layout
// value of that mode.
void init_3d_game_resolution_dependant_globals();
