#include "match/layout.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "foundation/fatal.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"

int16_t hud_right_x, hud_meter_y, hud_top_y;
int16_t pbox_max_w, pbox_buf_h, pbox_text_x, pbox_top, pbox_line_h, pbox_inset, pbox_y, pbox_y_two;
int16_t meter_steps;
const NeedlePoint* meter_needle_outer;
const NeedlePoint* meter_needle_inner;
int16_t lscore_w, lscore_h, lscore_y, lscore_col0_x, lscore_col_w, lscore_head_dx, lscore_cell_dx, lscore_head_y,
    lscore_rows_y, lscore_row_h, lscore_cell_top, lscore_cell_bottom, lscore_cell_right, lscore_digit_dx,
    lscore_team_y, lscore_r_x, lscore_h_x, lscore_e_x, lscore_name_x, lscore_caption_y;
int16_t count_y_low, count_balls_x, count_balls_y, count_strikes_x, count_strikes_y, count_outs_x, count_outs_y,
    derby_num1_x, derby_num1_y, derby_num2_x, derby_num2_y, derby_num3_x, derby_num3_y, derby_num4_x, derby_num4_y;
int16_t radar_d100_x, radar_d100_y, radar_d10_x, radar_d10_y, radar_d1_x, radar_d1_y, wind_x_right, wind_x_left,
    wind_y, wind_arrow_x, wind_arrow_y, wind_speed_x, wind_speed_y;
int16_t diamond_home_y, diamond_scale, diamond_half, diamond_home_y_far, diamond_scale_far, diamond_half_far;
int16_t card_w, card_h, card_text_x, card_gap, card_likes_dy, gauge_x_right, gauge_x_left, gauge_len, gauge_w,
    gauge_base, spanel_x, spanel_name_x, spanel_row1_y, spanel_row2_y, spanel_runs_x, spanel_caption_y,
    dueup_head_gap, dueup_row_gap;
int16_t pause_panel_w, pause_panel_h, pause_text_x, pause_text_top, pause_row_h, posn_panel_x, posn_panel_y,
    posn_panel_w, posn_panel_h;

int16_t count_w, count_h;
int16_t spanel_w, spanel_h;
int16_t dueup_w, dueup_h;
int16_t dist_w, dist_h;
int16_t wind_arrow_size;

const uint8_t panel_ramp[PANEL_RAMP_BANDS] = {64, 64, 65, 66, 67, 69, 68, 70, 72, 78, 71, 73, 75, 76, 74, 77,
                                              77, 74, 76, 75, 73, 71, 78, 72, 70, 68, 69, 67, 66, 65, 64};

namespace {

enum class Axis { Horizontal, Vertical };

int16_t scale(int16_t v, Axis axis) {
    switch (game_options.ScreenMode) {
    case 0: fatal_error("Undefined ScreenMode!", -1);
    case 2: return static_cast<int16_t>(v >> 1);
    case 3: return static_cast<int16_t>(axis == Axis::Horizontal ? v >> 1 : v * 6 / 10);
    default: return v;
    }
}

// Three quarters of a circle of the radius, evenly from the lower left (225
// degrees, y up) clockwise over the top to the lower right, closed by (0, 0).
std::vector<NeedlePoint> needle_arc(int steps, double radius) {
    constexpr double PI = 3.14159265358979323846;
    std::vector<NeedlePoint> points;
    for (int i = 0; i < steps; ++i) {
        const double degrees = 225.0 - 270.0 * i / (steps - 1);
        const double a = degrees * PI / 180.0;
        points.push_back({static_cast<int16_t>(std::lround(radius * std::cos(a))),
                          static_cast<int16_t>(std::lround(-radius * std::sin(a)))});
    }
    points.push_back({0, 0});
    return points;
}

constexpr int LO_STEPS = 79, HI_STEPS = 163;
const std::vector<NeedlePoint> outer_lo = needle_arc(LO_STEPS, 18.0);
const std::vector<NeedlePoint> inner_lo = needle_arc(LO_STEPS, 6.0);
const std::vector<NeedlePoint> outer_hi = needle_arc(HI_STEPS, 37.49);
const std::vector<NeedlePoint> inner_hi = needle_arc(HI_STEPS, 12.25);

int16_t dim(int n) { return static_cast<int16_t>(sprite_dim_for_mode(static_cast<uint16_t>(n))); }
int16_t root(uint32_t n) { return static_cast<int16_t>(isqrt(n)); }

struct Value {
    int16_t* var;
    int16_t lo, hi;  // ScreenMode 2, ScreenMode 1
};

}  // namespace

int16_t scale_x(int16_t x) { return scale(x, Axis::Horizontal); }
int16_t scale_y(int16_t y) { return scale(y, Axis::Vertical); }
int16_t scale_w(int16_t w) { return scale(w, Axis::Horizontal); }
int16_t scale_h(int16_t h) { return scale(h, Axis::Vertical); }

void init_3d_game_resolution_dependant_globals() {
    game_options.ScreenMode = game_options.hi_res ? 1 : 2;
    const bool hi = game_options.ScreenMode == 1;
    const std::initializer_list<Value> values = {
        {&hud_right_x, 270, 550},
        {&hud_meter_y, 47, 97},
        {&hud_top_y, 13, 10},

        {&pbox_max_w, dim(140), dim(200)},
        {&pbox_buf_h, dim(83), dim(134)},
        {&pbox_text_x, 10, 20},
        {&pbox_top, 12, 25},
        {&pbox_line_h, 9, 15},
        {&pbox_inset, 20, 35},
        {&pbox_y, 95, 187},
        {&pbox_y_two, 7, 25},

        {&meter_steps, LO_STEPS, HI_STEPS},

        {&lscore_w, dim(224), dim(388)},
        {&lscore_h, dim(68), dim(110)},
        {&lscore_y, 75, 150},
        {&lscore_col0_x, 30, 80},
        {&lscore_col_w, 14, 20},
        {&lscore_head_dx, 4, 0},
        {&lscore_cell_dx, 0, 2},
        {&lscore_head_y, 16, 32},
        {&lscore_rows_y, 16, 32},
        {&lscore_row_h, 12, 20},
        {&lscore_cell_top, 8, 11},
        {&lscore_cell_bottom, 2, 2},
        {&lscore_cell_right, 2, 5},
        {&lscore_digit_dx, 4, 4},
        {&lscore_team_y, 28, 52},
        {&lscore_r_x, 182, 311},
        {&lscore_h_x, 196, 331},
        {&lscore_e_x, 210, 351},
        {&lscore_name_x, 6, 35},
        {&lscore_caption_y, 52, 92},

        {&count_y_low, 60, 120},
        {&count_balls_x, 26, 41},
        {&count_balls_y, 12, 18},
        {&count_strikes_x, 26, 41},
        {&count_strikes_y, 26, 39},
        {&count_outs_x, 26, 41},
        {&count_outs_y, 40, 60},
        {&derby_num1_x, 61, 98},
        {&derby_num1_y, 12, 15},
        {&derby_num2_x, 61, 98},
        {&derby_num2_y, 26, 34},
        {&derby_num3_x, 61, 98},
        {&derby_num3_y, 42, 54},
        {&derby_num4_x, 61, 98},
        {&derby_num4_y, 56, 75},

        {&radar_d100_x, 6, 12},
        {&radar_d100_y, 20, 34},
        {&radar_d10_x, 17, 34},
        {&radar_d10_y, 20, 34},
        {&radar_d1_x, 29, 57},
        {&radar_d1_y, 20, 34},
        {&wind_x_right, 20, 20},
        {&wind_x_left, 255, 520},
        {&wind_y, 167, 350},
        {&wind_arrow_x, 14, 29},
        {&wind_arrow_y, 15, 24},
        {&wind_speed_x, 38, 73},
        {&wind_speed_y, 18, 28},

        {&diamond_home_y, 38, 75},
        {&diamond_scale, root(5700), root(11250)},
        {&diamond_half, 39, 76},
        {&diamond_home_y_far, 29, 60},
        {&diamond_scale_far, 38, 76},
        {&diamond_half_far, root(722), 51},

        {&card_w, 180, 328},
        {&card_h, 96, 122},
        {&card_text_x, 24, 132},
        {&card_gap, 2, 4},
        {&card_likes_dy, 1, 2},
        {&gauge_x_right, 100, 150},
        {&gauge_x_left, 220, 490},
        {&gauge_len, 35, 55},
        {&gauge_w, 6, 11},
        {&gauge_base, 22, 38},
        {&spanel_x, 10, 10},
        {&spanel_name_x, 6, 8},
        {&spanel_row1_y, 25, 44},
        {&spanel_row2_y, 37, 64},
        {&spanel_runs_x, 46, 60},
        {&spanel_caption_y, 11, 19},
        {&dueup_head_gap, 16, 24},
        {&dueup_row_gap, 3, 6},

        {&pause_panel_w, 144, 175},
        {&pause_panel_h, 91, 152},
        {&pause_text_x, 13, 20},
        {&pause_text_top, 12, 18},
        {&pause_row_h, 9, 15},
        {&posn_panel_x, 74, 90},
        {&posn_panel_y, 33, 16},
        {&posn_panel_w, dim(static_cast<int>(align4(230))), dim(460)},
        {&posn_panel_h, dim(101), dim(169)},
    };
    for (const Value& v : values) *v.var = hi ? v.hi : v.lo;
    meter_needle_outer = hi ? outer_hi.data() : outer_lo.data();
    meter_needle_inner = hi ? inner_hi.data() : inner_lo.data();
}
