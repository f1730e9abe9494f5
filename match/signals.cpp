/*
 * Chooses the sign for the next pitch and animates it as an overlay. signals_update waits for
 * EV_CHOOSE_PITCH, takes a pitch slot and target from choose_signal, and plays that slot's
 * animation until EV_SIGNS_DONE freezes it; EV_PITCH_CHOSEN sends it back to waiting. The results
 * are left in catcher_sign and signal_target, which stay unchanged while the signals option is
 * off.
 */
#include "match/signals.h"

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "match/layout.h"
#include "match/match_setup.h"
#include "match/overlay_draw.h"
#include "match/overlays.h"
#include "match/radar_gun.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/scripts.h"

SignalTarget signal_target;

// Nine targets with each of the four pitch slots, every pair once; the first four entries go
// through slots 0 to 3.
const PracticeSignal pitching_practice_signals[PRACTICE_SIGNALS] = {
    {-3, -3, 0}, {3, 3, 1},  {-3, 0, 2}, {3, 0, 3},   {0, -3, 0},  {3, -3, 0}, {-3, 0, 0}, {0, 0, 0}, {3, 0, 0},
    {-3, 3, 0},  {0, 3, 0},  {3, 3, 0},  {-3, -3, 1}, {0, -3, 1},  {3, -3, 1}, {-3, 0, 1}, {0, 0, 1}, {3, 0, 1},
    {-3, 3, 1},  {0, 3, 1},  {-3, -3, 2}, {0, -3, 2}, {3, -3, 2},  {0, 0, 2},  {3, 0, 2},  {-3, 3, 2}, {0, 3, 2},
    {3, 3, 2},   {-3, -3, 3}, {0, -3, 3}, {3, -3, 3}, {-3, 0, 3},  {0, 0, 3},  {-3, 3, 3}, {0, 3, 3},  {3, 3, 3},
};

namespace {

constexpr uint16_t SIGNS_RESET = 82, SIGNS_WAITING = 100, SIGNS_SHOWN = 103, SIGNS_HELD = 149;
constexpr GameEvent EV_CHOOSE_PITCH = 76, EV_PITCH_CHOSEN = 77, EV_SIGNS_DONE = 104;
constexpr uint8_t NO_SIGNAL = 0xFF;
constexpr uint8_t FIRST_SIGN_ANIMATION = 26;

uint8_t& signal_index(Actor* actor) { return actor->motion->byte70; }

// The next sign: the practice pattern's entry, or the pitcher script's pitch and target.
uint8_t choose_signal(Actor* actor) {
    uint8_t& index = signal_index(actor);
    // The reset value 0xFF wraps to 0 here, so practice begins with the first entry. After entry
    // 35 the index returns to 0.
    index = static_cast<uint8_t>(index + 1);
    if (game_mode == GM_PITCHING_PRACTICE) {
        if (index >= PRACTICE_SIGNALS) index = 0;
        const PracticeSignal& s = pitching_practice_signals[index];
        // Entry {3, 3, 1} aims at x 6 and at 6 above strike_zone.centre in value, with slot 1.
        signal_target = {static_cast<int16_t>(2 * s.x), static_cast<int16_t>(2 * s.y + strike_zone.centre)};
        return s.slot;
    }
    PitcherDecision decision{};
    run_pitcher_script(pitcher_actor, batter_actor, &decision);
    // Slot 0 stands when the script's pitch is not in the repertoire.
    uint8_t slot = 0;
    for (uint8_t k = 0; k < 4; ++k)
        if (pitch_repertoire[k] == decision.pitch_type) {
            slot = k;
            break;
        }
    signal_target = {static_cast<int16_t>(decision.target_x), static_cast<int16_t>(decision.target_y)};
    return slot;
}

void draw_signal(Actor* actor) {
    if (catcher_actor) actor->motion->shade = catcher_actor->motion->shade;
    const SpriteImage* f = decode_overlay_frame(actor, SET_SIGN, actor->sequence->pose);
    if (!f) return;
    int16_t x, y;
    radar_spot(&x, &y);
    // Placed at the radar gun's spot, 28 scaled units further down.
    set_overlay_box(actor, actor->render->buffer, f->decode_width, f->decode_height, f->decode_width, f->height, x,
                    static_cast<int16_t>(y + scale_h(28)));
}

}  // namespace

void signals_update(Actor* actor) {
    ActorMotion* m = actor->motion;
    if (catcher_actor) m->mirror = catcher_actor->motion->mirror;
    if (!game_options.signals) {
        hide_actor(actor);
        return;
    }
    // Tested before the switch, so the sign is hidden in this same pass.
    if (event_is_set(EV_PITCH_CHOSEN)) m->action = SIGNS_WAITING;
    switch (m->action) {
    case SIGNS_RESET:
        hide_actor(actor);
        signal_index(actor) = NO_SIGNAL;
        m->action = SIGNS_WAITING;
        break;
    case SIGNS_WAITING:
        hide_actor(actor);
        if (event_is_set(EV_CHOOSE_PITCH)) {
            catcher_sign = choose_signal(actor);
            m->action = SIGNS_SHOWN;
            // Each slot has its own animation: slot 2 plays number 28.
            anim_start(static_cast<uint8_t>(FIRST_SIGN_ANIMATION + catcher_sign), actor->sequence, 1);
        }
        break;
    case SIGNS_SHOWN:
        show_actor(actor);
        anim_advance(actor->sequence);
        if (event_is_set(EV_SIGNS_DONE)) m->action = SIGNS_HELD;
        draw_signal(actor);
        break;
    case SIGNS_HELD:
        show_actor(actor);
        // Drawn without anim_advance, so the last pose stays.
        draw_signal(actor);
        break;
    default: break;
    }
}
