/*
 * Picks the match's wind for a park, turns it into the vector for the ball's flight and draws the
 * wind panel. The panel's update routine drives it all: its reset action calls choose_wind once,
 * and later frames place the panel and call draw_wind_panel. That redraws arrow and speed only
 * when the wind's angle to the camera changes, and then also refreshes wind_vector.
 */
#include "match/wind.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/teams.h"
#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "match/layout.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/random.h"

int16_t wind_speed;
int16_t wind_direction;
FixedPair wind_vector[2];

namespace {

// Seven cumulative percentages for the directions 0 to 270 degrees, a byte not
// read, the base speed and its spread.
struct ParkWind {
    uint8_t percent[8];
    uint8_t base, spread;
};
constexpr ParkWind OPEN_PARK = {{10, 20, 30, 40, 50, 65, 80, 100}, 10, 10};
constexpr ParkWind STEADY_PARK = {{0, 0, 0, 0, 0, 0, 100, 0}, 37, 0};
constexpr int STEADY_PARK_ID = 16;
constexpr ParkWind ALL_STAR_ROWS[2] = {{{0, 0, 0, 0, 0, 0, 0, 0}, 49, 50}, {{51, 52, 53, 54, 55, 56, 57, 88}, 0, 0}};
constexpr int domed_parks[] = {0, 6, 11, 20};
constexpr int16_t DIRECTIONS[7] = {0, 45, 90, 135, 180, 225, 270};

// The all-star index is the distance from ALL_STAR_TEAM_1, so the two team numbers must be
// consecutive to stay inside the two rows.
const ParkWind& wind_table(int park) {
    if (park == STEADY_PARK_ID) return STEADY_PARK;
    if (park == ALL_STAR_TEAM_1 || park == ALL_STAR_TEAM_2) return ALL_STAR_ROWS[park - ALL_STAR_TEAM_1];
    return OPEN_PARK;
}

}  // namespace

bool park_is_domed(int park) { return std::find(std::begin(domed_parks), std::end(domed_parks), park) != std::end(domed_parks); }

bool choose_wind(int park) {
    // Returns before any random number is taken. Only the speed is cleared; wind_direction keeps
    // its old value.
    if (!game_options.wind || park_is_domed(park) || park < 0 || park >= TEAM_COUNT) {
        wind_speed = 0;
        return false;
    }
    const ParkWind& w = wind_table(park);
    const int r = rand16() % 100;
    // 315 degrees is what remains when none of the seven percentages exceeds r. In OPEN_PARK an r
    // of 57 first falls below 65 and gives 225, while 80 to 99 fall through to 315.
    int direction = 315;
    for (int i = 0; i < 7; ++i)
        if (r < w.percent[i]) {
            direction = DIRECTIONS[i];
            break;
        }
    // Spreads the direction by -27 to 17 degrees around the chosen one.
    direction += rand16() % 45 - 27;
    // From a direction of 0 the offset can reach -27: wrap into 0..359.
    wind_direction = static_cast<int16_t>((direction % 360 + 360) % 360);
    // A base and spread of 10 give speeds from 10 - 5 + 0 = 5 to 10 - 5 + 9 = 14. A spread of 0
    // takes the other branch, which also keeps the modulo from dividing by zero.
    wind_speed = w.spread == 0 ? 1 : static_cast<int16_t>(w.base - w.spread / 2 + rand16() % w.spread);
    return true;
}

// Adding half a sector rounds to the nearest: 10 gives sector 0, 11 gives 1 and 337 gives 15.
// Angles from 338 up wrap to sector 0; without that test the division would yield 16 from 341 on.
int wind_sector(int relative_angle) { return relative_angle < 338 ? (relative_angle + 11) / 22 : 0; }

void set_wind_vector() {
    // Both components are whole numbers before the division by 5, which brings in the fraction. A
    // speed of 10 at direction 0 gives 10 and 0, so 2 and 0 per tick.
    const int16_t along[2] = {fixed_cos_mul(wind_direction, wind_speed), fixed_sin_mul(wind_direction, wind_speed)};
    for (int k = 0; k < 2; ++k) fix_div(along[k], 0, 5, 0, &wind_vector[k].whole, &wind_vector[k].fraction);
}

// ---- the wind panel (role 43)

namespace {

// NOT_DRAWN lies outside the angles 0 to 359, so storing it as the last angle forces a redraw.
constexpr uint16_t WIND_RESET = 82, WIND_SHOWN = 103, NOT_DRAWN = 361;
constexpr GameEvent EV_REFRESH_OVERLAYS = 148;
constexpr int PANEL_FRAME = 26;
constexpr int16_t SPEED_COLOUR = 123;
constexpr uint8_t V = BLIT_MIRROR_Y, H = BLIT_MIRROR_X;
// Five frames cover all 16 sectors by mirroring. Sector 8, opposite sector 0, is the same frame 25
// turned upside down.
constexpr WindArrow wind_arrows[16] = {{25, 0},     {31, 0},     {32, 0},     {33, 0}, {34, 0}, {33, V},
                                       {32, V},     {31, V},     {25, V},     {31, H | V}, {32, H | V},
                                       {33, H | V}, {34, H},     {33, H},     {32, H}, {31, H}};

void draw_wind_panel(Actor* actor) {
    const int16_t angle = wrap_degrees(wind_direction - camera_heading());
    if (actor->motion->value == angle) return;
    actor->motion->value = static_cast<uint16_t>(angle);
    ActorRender* r = actor->render;
    const SpriteImage* panel = set_frame(SET_GICO, PANEL_FRAME);
    // If the frame is absent or its pixels do not fit the buffer, the drawing is skipped, but the
    // wind vector below is still set.
    if (panel && r->buffer && uint32_t{panel->decode_width} * panel->decode_height <= r->buffer_size) {
        const uint16_t w = panel->decode_width, h = panel->decode_height;
        std::memset(r->buffer, 0, size_t(w) * h);
        decode_overlay_frame(actor, SET_GICO, PANEL_FRAME);
        // The draw mode is a global, changed for the arrow and the speed text and set to 2 after
        // them.
        sprite_draw_mode = colour_mode;
        const WindArrow a = wind_arrow(wind_sector(angle));
        if (const SpriteImage* arrow = set_frame(SET_GICO, a.frame)) {
            // A mirrored picture has its hot spot mirrored too, so the arrow stays on the same
            // point: width 20 and hot spot 5 give 20 - 1 - 5 = 14.
            const int hx = (a.flips & BLIT_MIRROR_X) ? arrow->width - 1 - arrow->hot_x : arrow->hot_x;
            const int hy = (a.flips & BLIT_MIRROR_Y) ? arrow->height - 1 - arrow->hot_y : arrow->hot_y;
            draw_sprite(r->buffer, w, h, wind_arrow_x - hx, wind_arrow_y - hy, arrow, arrow->width, arrow->height, 0,
                        BLIT_NO_COLOUR, BLIT_NO_HUE, BLIT_NO_DELTA, a.flips, menu_palette16);
        }
        char speed[8];
        std::snprintf(speed, sizeof speed, "%d", wind_speed);
        draw_text_centered(r->buffer, w, h, 0, wind_speed_x, wind_speed_y, SPEED_COLOUR, speed, 1);
        sprite_draw_mode = 2;
    }
    set_wind_vector();
}

}  // namespace

WindArrow wind_arrow(int sector) { return wind_arrows[sector & 15]; }

void wind_panel_update(Actor* actor) {
    ActorMotion& m = *actor->motion;
    const int park = game_options.park_team;
    if (!game_options.wind || park_is_domed(park)) {
        wind_speed = 0;
        hide_actor(actor);
        return;
    }
    // This return comes before the reset step, so no wind is chosen until the camera stands at
    // preset 0 or 1.
    if (!camera_at_preset(0) && !camera_at_preset(1)) {
        hide_actor(actor);
        return;
    }
    if (event_is_set(EV_REFRESH_OVERLAYS)) m.value = NOT_DRAWN;
    // The reset frame only chooses the wind and leaves the panel hidden; placing and drawing begin
    // with the next update.
    if (m.action == WIND_RESET) {
        m.value = NOT_DRAWN;
        hide_actor(actor);
        m.action = WIND_SHOWN;
        choose_wind(park);
    } else if (m.action == WIND_SHOWN) {
        const SpriteImage* panel = set_frame(SET_GICO, PANEL_FRAME);
        const uint16_t w = panel ? panel->decode_width : 0, h = panel ? panel->decode_height : 0;
        const bool right_handed = batter_side() == 0 && program_state != PS_HUMAN_FIELDS;
        set_overlay_box(actor, actor->render->buffer, w, h, panel ? panel->width : 0, panel ? panel->height : 0,
                        right_handed ? wind_x_right : wind_x_left, wind_y);
        show_actor(actor);
        draw_wind_panel(actor);
    }
}
