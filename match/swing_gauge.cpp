/*
 * Shows how good a swing started at this moment would be, as a bar that is partly blanked. The
 * update routine is a small state machine: a stride event shows the gauge, a swing event freezes
 * it, and 30 ticks later it is reset. While it is shown, the batter's swing ticks pick a value
 * from STRIDE_QUALITY, and the picture is redrawn only when that value differs from
 * swing_gauge_last or a refresh event is set.
 */
#include "match/swing_gauge.h"

#include <algorithm>
#include <iterator>

#include "foundation/rle.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/helpers.h"

uint16_t swing_gauge_last = 0xFFFF;

namespace {

constexpr uint16_t GAUGE_HIDDEN = 100, GAUGE_SHOWN = 103, GAUGE_SWUNG = 205;
constexpr GameEvent EV_STRIDE = 150, EV_SWING = 156, EV_REFRESH_OVERLAYS = 148;
constexpr int GAUGE_FRAME = 17;
constexpr int8_t SKILL_SHOW = 3;
constexpr uint8_t BLANK_COLOUR = 1;
constexpr uint16_t SWUNG_TICKS = 30, NO_VALUE = 0xFFFF;

void reset_gauge(Actor* actor) {
    actor->motion->action = GAUGE_HIDDEN;
    hide_actor(actor);
    swing_gauge_last = NO_VALUE;
}

void draw_gauge(Actor* actor, int32_t value) {
    const SpriteImage* f = decode_overlay_frame(actor, SET_GICO, GAUGE_FRAME);
    if (!f) return;
    if (value != 100) {
        // Rows count downward, so the blanked part runs from the top of the bar to the level given
        // by swing_gauge_filled. At a value of 100 that part would be empty, so the step is
        // skipped.
        const int32_t top = f->hot_y - gauge_base - gauge_len;
        const int32_t end = f->hot_y - gauge_base - swing_gauge_filled(value);
        uint8_t* image = actor->render->buffer;
        const size_t pitch = align4(f->decode_width);
        for (int32_t i = 0; i < gauge_w; ++i) {
            const int32_t x = f->hot_x - gauge_w / 2 + i;
            if (x < 0 || x >= f->decode_width) continue;
            for (int32_t y = std::max(top, 0); y < std::min<int32_t>(end, f->decode_height); ++y)
                image[size_t(y) * pitch + size_t(x)] = BLANK_COLOUR;
        }
    }
    const int16_t x = batter_side() == 0 ? gauge_x_right : gauge_x_left, y = scale_y(357);
    set_overlay_box(actor, actor->render->buffer, f->decode_width, f->decode_height, f->decode_width, f->decode_height,
                    static_cast<int16_t>(x - f->hot_x), static_cast<int16_t>(y - f->hot_y));
    show_actor(actor);
}

}  // namespace

int32_t swing_gauge_filled(int32_t value) {
    const int32_t lowest = *std::min_element(std::begin(STRIDE_QUALITY), std::end(STRIDE_QUALITY));
    // Maps the lowest table value to 0 and 100 to 100. With a lowest value of 20, a value of 60
    // gives 40 * 100 / 80 = 50, half of gauge_len. The lowest value must stay below 100, or this
    // divides by zero.
    const int32_t fill = (value - lowest) * 100 / (100 - lowest);
    return fill * gauge_len / 100;
}

void swing_gauge_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    if (batting_batter_skill() != SKILL_SHOW || is_derby_mode() || !camera_at_preset(0)) {
        reset_gauge(actor);
        return;
    }
    // Tested before the switch, so a new stride restarts the gauge even while it is still frozen
    // from the last swing.
    if (event_is_set(EV_STRIDE)) m->action = GAUGE_SHOWN;
    switch (m->action) {
    case GAUGE_HIDDEN: hide_actor(actor); break;
    case GAUGE_SHOWN: {
        if (event_is_set(EV_SWING)) {
            m->action = GAUGE_SWUNG;
            m->sub_state = 0;
            break;
        }
        // Without a batter the first entry is used; ticks beyond the table stay at its last entry.
        const int ticks = batter_actor ? batter_actor->motion->bat_flags[BAT_SWING_TICKS] : 0;
        const int32_t value = STRIDE_QUALITY[std::min(ticks, STRIDE_QUALITY_LAST)];
        if (value == swing_gauge_last && !event_is_set(EV_REFRESH_OVERLAYS)) {
            show_actor(actor);
            break;
        }
        swing_gauge_last = static_cast<uint16_t>(value);
        draw_gauge(actor, value);
        break;
    }
    case GAUGE_SWUNG:
        m->sub_state = static_cast<uint16_t>(m->sub_state + frame_ticks());
        if (m->sub_state >= SWUNG_TICKS) reset_gauge(actor);
        break;
    default: break;
    }
}
