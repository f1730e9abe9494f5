/*
 * Shows the speed of the released pitch on a radar gun whose digits count up to it. An event
 * starts the count, the final speed then holds for a while, and the actor hides again. One field,
 * sub_state, is the speed on show while counting and the ticks left while holding, so it is set
 * anew at each change of state. The gun is placed after the state machine, and only if visible.
 */
#include "match/radar_gun.h"

#include <algorithm>

#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/pitch.h"

namespace {

constexpr uint16_t RADAR_HIDDEN = 100, RADAR_COUNTING = 106, RADAR_HOLD = 103;
constexpr GameEvent EV_CATCHER_HAS_PITCH = 84, EV_REFRESH_OVERLAYS = 148;
constexpr int GUN_FRAME = 11;
// At one tick per frame a pitch of 92 shows 7, 14 and so on to 91, then 92 on the 14th tick.
constexpr int MPH_PER_TICK = 7;
constexpr uint16_t HOLD_TICKS = 30;

void place_radar(Actor* actor) {
    const SpriteSet& set = sprite_sets[SET_GICO];
    if (!set.frames || GUN_FRAME >= set.frame_count || !actor->render->buffer) return;
    const SpriteImage& gun = set.frames[GUN_FRAME];
    int16_t x, y;
    radar_spot(&x, &y);
    set_overlay_box(actor, actor->render->buffer, gun.decode_width, gun.decode_height, gun.decode_width,
                    gun.decode_height, x, y);
}

}  // namespace

void radar_spot(int16_t* x, int16_t* y) {
    // With a human only in the field the gun stays on the left, whatever side the batter stands
    // on.
    const bool right_handed = batter_side() == 0 && program_state != PS_HUMAN_FIELDS;
    *x = scale_x(right_handed ? 524 : 20);
    *y = scale_y(300);
}

// A speed of 92 gives 0, 9 and 2; the clamp keeps each result a single digit.
void radar_digits(int speed, int digits[3]) {
    const int value = std::clamp(speed, 0, 999);
    digits[0] = value / 100;
    digits[1] = value % 100 / 10;
    digits[2] = value % 10;
}

void draw_radar_speed(Actor* actor, int speed) {
    // The gun comes first because the digits are painted over it in the same buffer.
    const SpriteImage* gun = decode_overlay_frame(actor, SET_GICO, GUN_FRAME);
    if (!gun) return;
    const SpriteSet& digits = sprite_sets[SET_RADR];
    int digit[3];
    radar_digits(speed, digit);
    const int16_t spot_x[3] = {radar_d100_x, radar_d10_x, radar_d1_x};
    const int16_t spot_y[3] = {radar_d100_y, radar_d10_y, radar_d1_y};
    sprite_draw_mode = colour_mode;
    for (int k = 0; k < 3; ++k) {
        if (!digits.frames || digit[k] >= digits.frame_count) continue;
        const SpriteImage& d = digits.frames[digit[k]];
        // Rows in the buffer are padded to a multiple of 4, and subtracting the hot point puts it
        // exactly on the digit's spot.
        draw_sprite(actor->render->buffer, static_cast<uint16_t>(align4(gun->decode_width)), gun->decode_height, spot_x[k] - d.hot_x,
                    spot_y[k] - d.hot_y, &d, d.width, d.height, 0, BLIT_NO_COLOUR, BLIT_NO_HUE, BLIT_NO_DELTA, 0,
                    menu_palette16);
    }
    sprite_draw_mode = 2;
}

void radar_gun_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    const int16_t ticks = frame_ticks();
    const int mph = released_pitch.mph;
    switch (m->action) {
    case RADAR_HIDDEN:
        hide_actor(actor);
        if (event_is_set(EV_CATCHER_HAS_PITCH)) {
            m->action = RADAR_COUNTING;
            m->sub_state = 0;
        }
        break;
    case RADAR_COUNTING:
        show_actor(actor);
        m->sub_state = static_cast<uint16_t>(m->sub_state + MPH_PER_TICK * ticks);
        if (m->sub_state < mph) {
            draw_radar_speed(actor, m->sub_state);
        } else {
            draw_radar_speed(actor, mph);
            m->action = RADAR_HOLD;
            m->sub_state = HOLD_TICKS;
        }
        break;
    case RADAR_HOLD:
        // The held image is otherwise not redrawn, so this event has to paint it again.
        if (event_is_set(EV_REFRESH_OVERLAYS)) draw_radar_speed(actor, mph);
        show_actor(actor);
        m->sub_state = static_cast<uint16_t>(std::max(0, m->sub_state - ticks));
        // The actor stays visible for the rest of this call; the hidden state removes it in the
        // next.
        if (m->sub_state == 0) m->action = RADAR_HIDDEN;
        break;
    default: break;
    }
    if (actor->render->visible) place_radar(actor);
}
