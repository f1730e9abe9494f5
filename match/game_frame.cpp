/*
 * Runs one frame of the match: input, tape, simulation, drawing, then leaving or pausing. The time
 * a frame took becomes the step of the next one: set_sim_step stores it in physics_step at the
 * end, and frame_ticks reads it to advance match_ticks. Network play takes a separate path that
 * polls after the actors have moved and holds the step at one tick. A non-zero result of
 * game_frame tells the caller to stop: 1 when the connection ends the match, otherwise whatever
 * quit_match holds.
 */
#include "match/game_frame.h"

#include "foundation/actor_draw.h"
#include "foundation/frame.h"
#include "foundation/intmath.h"
#include "foundation/match_frame.h"
#include "foundation/options.h"
#include "frontend/surfaces.h"
#include "match/match_driver.h"
#include "match/network.h"
#include "match/pause_menu.h"
#include "match/tape.h"
#include "onfield/actor_pass.h"
#include "onfield/events.h"
#include "foundation/pc_input.h"
#include "onfield/camera.h"

PhysicsStep physics_step = {1, 0, 1, 0};
uint32_t match_ticks;

void reset_sim_steps() { physics_step = {1, 0, 1, 0}; }

// Adds the previous step's fraction to the current step and returns the whole part: 1.5 ticks
// after a step that ended in .5 gives 2, but after a whole step gives 1.
int16_t frame_ticks() {
    int16_t whole;
    uint16_t fraction;
    fix_add(physics_step.ticks, physics_step.fraction, 0, physics_step.prev_fraction, &whole, &fraction);
    return whole;
}

uint8_t net_role;

void set_sim_step(int32_t elapsed_ms) {
    // The previous step moves on even while a tape plays; the current one is then left as it is.
    physics_step.prev_ticks = physics_step.ticks;
    physics_step.prev_fraction = physics_step.fraction;
    if (tape_state == TAPE_PLAYING) return;
    constexpr int32_t FRAME_MS = 34;
    constexpr int16_t LARGEST_STEP = 7;
    // One tick is 34 ms, and a shorter frame still counts as a full tick. 85 ms gives 2.5 ticks.
    if (elapsed_ms <= FRAME_MS) {
        physics_step.ticks = 1;
        physics_step.fraction = 0;
        return;
    }
    int16_t whole;
    uint16_t fraction;
    fix_div(static_cast<int16_t>(elapsed_ms > INT16_MAX ? INT16_MAX : elapsed_ms), 0, FRAME_MS, 0, &whole, &fraction);
    // Long frames are held to exactly 7 ticks, so 300 ms (about 8.8) becomes 7. A quotient below 1
    // cannot be right for more than 34 ms and is treated as too long as well.
    if (whole >= LARGEST_STEP || whole < 1) {
        whole = LARGEST_STEP;
        fraction = 0;
    }
    physics_step.ticks = whole;
    physics_step.fraction = fraction;
}

int render_frame_with_overlays() {
    end_frame(true);
    return 0;
}

// Holds the caller until the camera stops, drawing at least one frame. Actors are not updated and
// controllers are not polled meanwhile.
void camera_move_render_loop() {
    do {
        frame_start();
        camera_update();
        if (prefs_head.hardware_3d) {
            lock_shell_surface(SHELL_BACK);
            update_video_board();
            unlock_shell_surface(SHELL_BACK);
        }
        render_frame_with_overlays();
        wait_frame(2);
    } while (camera_moving);
}

uint16_t match_mouse_x, match_mouse_y;

namespace {

constexpr uint32_t BIT_PAUSE = 1u << 16, BIT_PAUSE_TWO = 1u << 19, BIT_LEAVE = 1u << 29;

// The idle pad stands in for a missing player, so it counts as no second pad.
bool second_pad() { return player_two_pad && player_two_pad != &idle_pad; }

// The words a poll writes into a pad.
struct PadWords {
    uint32_t current, pressed, changed, previous, change_time;
};
PadWords words_of(const Pad* pad) {
    return pad ? PadWords{pad->current, pad->pressed, pad->changed, pad->previous, pad->change_time} : PadWords{};
}
void put_words(Pad* pad, const PadWords& w) {
    if (!pad) return;
    pad->current = w.current;
    pad->pressed = w.pressed;
    pad->changed = w.changed;
    pad->previous = w.previous;
    pad->change_time = w.change_time;
}

void leave_now() {
    leave_match = 1;
    match_abandoned = 1;
}

}  // namespace

uint8_t game_frame() {
    frame_start();
    uint16_t dx, dy;
    get_mouse_state(&dx, &dy, &match_mouse_x, &match_mouse_y);
    camera_update();

    // While a tape plays, what the controllers give only interrupts it.
    const bool tape_playing = tape_state == TAPE_PLAYING;
    // Polling writes into the same pads the simulation reads. The earlier words are put back
    // afterwards, or live buttons would leak into the replay.
    const PadWords saved_one = words_of(player_one_pad);
    const PadWords saved_two = words_of(second_pad() ? player_two_pad : nullptr);
    if (game_mode != GM_NETWORK) poll_controllers();
    if (tape_playing) {
        if ((player_one_pad && player_one_pad->pressed) || (second_pad() && player_two_pad->pressed))
            tape_state = TAPE_INTERRUPTED;
        put_words(player_one_pad, saved_one);
        if (second_pad()) put_words(player_two_pad, saved_two);
    }
    // An interrupted tape still gets its step, so the tape code meets the interruption in the same
    // frame.
    if (tape_state == TAPE_PLAYING || tape_state == TAPE_INTERRUPTED) tape_frame();

    match_ticks += static_cast<uint32_t>(frame_ticks());

    if (game_mode == GM_NETWORK && net_apply_frame()) {
        net_close();
        return 1;
    }
    // The words both machines apply this frame: the creator's, then the joiner's.
    const uint32_t applied_one = player_one_pad ? player_one_pad->pressed : 0;
    // Both words must be copied before the later poll, which overwrites the pads with input meant
    // for sending.
    const uint32_t applied_two = player_two_pad ? player_two_pad->pressed : 0;

    swap_event_lists();
    update_actors();

    if (game_mode == GM_NETWORK) {
        poll_controllers();
        net_send_pad(player_one_pad);
    }

    // Kept from before drawing, so the choice of step at the end does not depend on what happens
    // to redraw_all in between.
    const bool camera_cut = redraw_all != 0;
    render_frame_with_overlays();

    if (game_mode == GM_NETWORK) {
        // Both machines act on the same words: the own leave leaves, the peer's
        // ends the match as its quit message would; either pause opens both menus.
        const uint32_t own = net_role == 2 ? applied_two : applied_one;
        // Role 2 owns the second word. The pause tests below use the same order on both machines,
        // so simultaneous presses open the same player's menu.
        const uint32_t peer = net_role == 2 ? applied_one : applied_two;
        if (own & BIT_LEAVE) {
            leave_now();
        } else if (peer & BIT_LEAVE) {
            net_close();
            return 1;
        } else if (pending_pause_player) {
            pause_menu(pending_pause_player);
        } else if (applied_one & BIT_PAUSE) {
            pause_menu(1);
        } else if (applied_two & BIT_PAUSE) {
            pause_menu(2);
        }
        wait_frame(2);
        set_sim_step(0);  // the wire carries no step: one tick a frame on both
        return quit_match;
    }

    const uint32_t one_pressed = player_one_pad ? player_one_pad->pressed : 0;
    // Player two's buttons count only with two humans and a real second pad. His pause is
    // BIT_PAUSE_TWO here; in network play each machine sends its first pad, so both players use
    // BIT_PAUSE.
    const bool two_humans = program_state == PS_TWO_HUMANS && second_pad();
    if (one_pressed & BIT_LEAVE) {
        leave_now();
    } else if (two_humans && (player_two_pad->pressed & BIT_LEAVE)) {
        leave_now();
    } else if (pending_pause_player) {
        pause_menu(pending_pause_player);
    } else if (one_pressed & BIT_PAUSE) {
        pause_menu(1);
    } else if (two_humans && (player_two_pad->pressed & BIT_PAUSE_TWO)) {
        pause_menu(2);
    }

    const uint32_t elapsed = wait_frame(2);
    // After a cut at camera speed 0 the elapsed time is ignored and the step returns to one tick,
    // so a slow redraw does not make the play jump. A playing tape keeps its own step.
    if (game_options.camera_speed == 0 && camera_cut) {
        if (tape_state != TAPE_PLAYING) reset_sim_steps();
    } else {
        set_sim_step(static_cast<int32_t>(elapsed));
    }
    return quit_match;
}
