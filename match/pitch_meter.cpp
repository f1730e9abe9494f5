/*
 * Runs the dial on which a human pitcher sets power and accuracy, and turns the two readings into
 * an error of the pitch's location. The update is a state machine on the actor's action: an event
 * starts the rising needle, its end stores pitch_power, and the falling needle's end stores
 * pitch_accuracy. Both readings live in game_options, where the location error picks them up
 * later. Power must be stored before the needle falls, because the falling speed depends on it.
 */
#include "match/pitch_meter.h"

#include <algorithm>

#include "engine/platform/pads.h"
#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/rle.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/overlay_draw.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/pitcher.h"
#include "onfield/random.h"

namespace {

constexpr GameEvent EV_METER_STARTED = 74, EV_RELEASE_PITCH = 75, EV_PITCH_BROKEN_OFF = 96, EV_POWER_SET = 100,
                    EV_ACCURACY_SET = 101;
constexpr uint32_t BUTTON_0 = 1u << 0, PITCH_BUTTON = 1u << 10;
constexpr int DIAL_FRAME = 5;
constexpr uint8_t NEEDLE_COLOUR = 28;
constexpr int16_t HOLD_TICKS = 5;
constexpr uint8_t RENDER_METER = 6;

struct SkillConstants {
    // The speed is in meter units per whole tick. The window low..high includes both ends, and
    // scale sets how far a missed press can throw the pitch off.
    int16_t speed;
    uint16_t low, high, scale;
    int marker_frame;  // the window's mark on the dial
};
// From the first row to the last the window shrinks from 14..24 to 18..20 while the error scale
// grows; the middle of the window is 19 in all three.
constexpr SkillConstants SKILLS[3] = {
    {4, 14, 24, 10, 15},  // MEAT
    {4, 16, 22, 32, 14},  // ROOKIE
    {5, 18, 20, 40, 13},  // ACE
};

// Clamping keeps the table index valid for a skill outside 0..2.
const SkillConstants& skill() { return SKILLS[std::clamp<int>(fielding_pitcher_skill(), 0, 2)]; }

const SpriteImage* gico(int frame) {
    const SpriteSet& set = sprite_sets[SET_GICO];
    return set.frames && frame < set.frame_count ? &set.frames[frame] : nullptr;
}

}  // namespace

// Needle movement this frame: the skill's speed times the frame's step, and on
// the way back also times max(2 x power, 50) / 125; whole units only.
int16_t pitch_meter_rate(bool accuracy) {
    int16_t ri;
    uint16_t rf;
    fix_mul(skill().speed, 0, physics_step.ticks, physics_step.fraction, &ri, &rf);
    if (accuracy) {
        int16_t fi;
        uint16_t ff;
        // A power of 100 gives 200 / 125 = 1.6, so a speed of 4 over one whole tick becomes 6.4
        // and the needle falls 6 units. At a power of 25 or less the factor stays at 0.4.
        fix_div(static_cast<int16_t>(std::max(2 * game_options.pitch_power, 50)), 0, 125, 0, &fi, &ff);
        fix_mul(ri, rf, fi, ff, &ri, &rf);
    }
    return ri;
}

uint16_t accuracy_needle_step(uint16_t value, bool held) {
    const int16_t rate = pitch_meter_rate(true);
    const int low = skill().low, high = skill().high;
    // Without this stop a fast needle could skip the whole window between two frames. With the
    // window 18..20 and a rate of 8, a needle at 24 would land on 16, so it is put at 19 instead.
    if (value > high && value - rate < low) return static_cast<uint16_t>((high + low) / 2);
    if (value <= rate) return 0;
    return held ? value : static_cast<uint16_t>(value - rate);
}

void pitch_meter_window(uint16_t* limit, uint16_t* full, uint16_t* low, uint16_t* high) {
    *limit = 75;
    *full = 100;
    *low = skill().low;
    *high = skill().high;
}

void pitch_error_scale(uint16_t* scale) { *scale = skill().scale; }

int16_t pitch_power_overshoot() {
    return game_options.pitch_power > 75 ? static_cast<int16_t>(game_options.pitch_power - 75) : 0;
}

// Adds a random offset in x and y when the accuracy reading lies outside the window. Example for
// skill 2: reading 25, power 80 and stamina 8000 give 5 + 5 + 10 = 20 for the sum and 3 * 20 / 7 =
// 8 for the base. A draw of 10 then yields (40 - 8) * 10 / 100 + 8 = 11 units on that axis, before
// its sign is chosen.
void apply_pitch_location_error(int16_t* x, int16_t* y, int16_t* z) {
    constexpr uint16_t FRESH = 10000;
    constexpr int32_t ZONE_MARGIN = 12;
    const SkillConstants& s = skill();
    const int32_t reading = game_options.pitch_accuracy;
    int32_t power = 0, fatigue = 0, accuracy = 0;
    // Power overshoot and tiredness count only together with a missed window; a press inside it
    // cancels them too.
    if (reading < s.low || reading > s.high) {
        power = pitch_power_overshoot();
        const int32_t stamina = stamina_pointer ? *stamina_pointer : FRESH;
        fatigue = ((FRESH - stamina) / 100) >> 1;
        accuracy = reading < s.low ? s.low - reading : reading - s.high;
    }
    const int32_t sum = fatigue + accuracy + power;
    // Also keeps the remainders below from dividing by zero, and uses up no random numbers for an
    // accurate press.
    if (sum == 0) return;
    const int32_t base = (fielding_pitcher_skill() + 1) * sum / 7;
    const int32_t rx = rand16() % sum;
    const int32_t ry = rand16() % sum;
    int32_t ex = (s.scale - base) * rx / 100 + base;
    int32_t ey = (s.scale - base) * ry / 100 + base;
    if (rand16() & 1) ex = -ex;
    if (rand16() & 1) ey = -ey;
    const int32_t side = strike_zone.width / 2 + ZONE_MARGIN;
    // An offset that would carry the pitch past the margin around the zone is turned to the other
    // side. The same ex is later subtracted from z, which keeps the target on the plane x = -z.
    if (*x + ex > side || *x + ex < -side) ex = -ex;
    if (*y + ey > strike_zone.top + ZONE_MARGIN || *y + ey < strike_zone.bottom - ZONE_MARGIN) ey = -ey;
    *x = static_cast<int16_t>(*x + ex);
    *y = static_cast<int16_t>(*y + ey);
    *z = static_cast<int16_t>(*z - ex);
}

void draw_overlay_box(int16_t a, int16_t b, Actor* overlay, int16_t, int16_t) { draw_pitch_meter(overlay, a, b); }

void draw_pitch_meter(Actor* actor, bool needle, bool marker) {
    if (!actor) return;
    show_actor(actor);
    const SpriteImage* dial = show_overlay_frame(actor, SET_GICO, DIAL_FRAME, hud_right_x, hud_meter_y);
    if (!dial) return;
    ActorRender* r = actor->render;
    r->render_kind = RENDER_METER;
    // The sprite calls below read this mode, so it is set only after the early returns and put
    // back to 2 at the end.
    sprite_draw_mode = colour_mode;
    const int32_t pitch = static_cast<int32_t>(align4(dial->decode_width));
    if (marker) {
        if (const SpriteImage* mark = gico(skill().marker_frame))
            draw_sprite(r->buffer, static_cast<uint16_t>(pitch), dial->decode_height, dial->hot_x - mark->hot_x,
                        dial->hot_y - mark->hot_y, mark, mark->width, mark->height, 0, BLIT_NO_COLOUR, BLIT_NO_HUE,
                        BLIT_NO_DELTA, 0, menu_palette16);
    }
    if (needle) {
        // Scales the value to the needle tables: 0 picks the first entry and 100 the last. The
        // clamp keeps the index inside them.
        const int index = (meter_steps - 1) * std::clamp<int>(actor->motion->value, 0, 100) / 100;
        const NeedlePoint in = meter_needle_inner[index], out = meter_needle_outer[index];
        draw_line(r->buffer, pitch, dial->decode_height, NEEDLE_COLOUR, static_cast<int16_t>(dial->hot_x + in.x),
                  static_cast<int16_t>(dial->hot_y + in.y), static_cast<int16_t>(dial->hot_x + out.x),
                  static_cast<int16_t>(dial->hot_y + out.y));
    }
    sprite_draw_mode = 2;
}

void pitch_meter_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    // Done before the switch, so a broken-off pitch hides the meter in this same call, whichever
    // state it was in.
    if (event_is_set(EV_PITCH_BROKEN_OFF)) m->action = METER_RESET;
    Pad* fielding = nullptr;
    Pad* batting = nullptr;
    get_player_pads(&fielding, &batting);
    const uint32_t held = fielding ? fielding->current : 0;
    const uint32_t pressed = fielding ? fielding->pressed : 0;
    switch (m->action) {
    case METER_RESET:
        hide_actor(actor);
        m->action = METER_IDLE;
        break;
    case METER_IDLE:
        if (event_is_set(EV_METER_STARTED)) {
            m->action = METER_POWER;
            m->value = 0;
        }
        break;
    case METER_POWER: {
        const int16_t rate = pitch_meter_rate(false);
        const bool down = held & PITCH_BUTTON;
        // The needle rises until the button is let go or the next step would reach 100. From 96
        // with a rate of 4 it ends at 100, while letting go keeps 96; the stored power is never
        // below 1.
        if (down && m->value + rate < 100) {
            m->value = static_cast<uint16_t>(m->value + rate);
        } else {
            post_event_next(EV_POWER_SET);
            m->action = METER_ACCURACY;
            int value = m->value + (down ? rate : 0);
            value = std::min(value, 100);
            m->value = static_cast<uint16_t>(value);
            game_options.pitch_power = static_cast<uint8_t>(std::max(value, 1));
        }
        draw_pitch_meter(actor, true, false);
        break;
    }
    case METER_ACCURACY: {
        // The needle moves before the press is read, so the reading is the position after this
        // frame's move. Reaching 0 ends the phase without a press.
        m->value = accuracy_needle_step(m->value, pressed & BUTTON_0);
        if ((pressed & PITCH_BUTTON) || m->value == 0) {
            post_event_next(EV_ACCURACY_SET);
            game_options.pitch_accuracy = static_cast<uint8_t>(m->value);
            m->action = METER_HOLD;
            m->sub_state = HOLD_TICKS;
            post_event_next(EV_RELEASE_PITCH);
        }
        draw_pitch_meter(actor, true, true);
        break;
    }
    case METER_HOLD:
        // The value is left alone here, so the dial keeps showing the final reading until the
        // ticks run out.
        m->sub_state = static_cast<uint16_t>(std::max(0, static_cast<int16_t>(m->sub_state) - frame_ticks()));
        if (m->sub_state == 0) {
            hide_actor(actor);
            m->action = METER_IDLE;
        } else {
            draw_pitch_meter(actor, true, true);
        }
        break;
    default: break;
    }
}
