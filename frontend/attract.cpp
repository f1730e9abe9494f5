/*
 * Alternates the title screen with demonstration games until a held input ends the title or a
 * demonstration comes back interrupted. Each pass hands the game its demo through shared globals,
 * then puts the program state back to the front end before the title returns. Both ways out meet
 * at the same closing sound, background picture and tape reset.
 */
#include "frontend/attract.h"

#include "foundation/display.h"
#include "foundation/frame.h"
#include "foundation/loadscreen.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "foundation/stream.h"
#include "frontend/main_loop.h"
#include "frontend/pictures.h"
#include "frontend/surfaces.h"
#include "frontend/team_picker.h"
#include "frontend/transitions.h"
#include "match/match_driver.h"

const char* const demo_names[3] = {"demo1", "demo2", "demo3"};
int next_demo;

namespace {

constexpr int TITLE_CYCLES = 40;  // of half a second: twenty seconds

// Either pad may be null. This tests what is held now, not a fresh press, so a button still down
// when the title appears ends it on the first poll.
bool any_action_held() {
    return (player_one_pad && player_one_pad->current) || (player_two_pad && player_two_pad->current);
}

void black_background() {
    fill_screen(0);
    save_shell_background();
    present_frame();
}

void show_legal(const char* name) {
    pcx_to_bkgnd(name, 0);
    fade_in_shell();
    frame_start();
    wait_frame(30);
    fade_out_shell();
}

void show_title() {
    pcx_to_bkgnd("pix\\title.pcx", 0);
    fade_in_shell();
    play_music_track(1);
}

// The title with its prompt, blinking from the third cycle; true when a key ended it.
bool title_loop() {
    save_shell_background();
    present_frame();
    for (int cycle = 0; cycle < TITLE_CYCLES; ++cycle) {
        // The prompt shows on cycles 2, 4, 6 up to 38; restoring the saved background first wipes
        // it on the odd ones.
        const bool prompt = cycle >= 2 && (cycle % 2) == 0;
        restore_shell_background();
        if (prompt) {
            lock_shell_surface(SHELL_BACK);
            draw_frame(600, 300, 11, SET_SICO);
            unlock_shell_surface(SHELL_BACK);
        }
        present_frame();
        for (int f = 0; f < 30; ++f) {
            frame_start();
            poll_controllers();
            if (any_action_held()) return true;
            wait_frame(1);
        }
    }
    return false;
}

}  // namespace

int play_movie() { return 1; }

// The demo name and tape state must be set before the game starts. Any pending action is dropped
// on both sides of the game, so none carries over into or out of it.
void run_demo_game(const char* name) {
    demo_name = name;
    next_action = nullptr;
    tape_state = TAPE_PLAYING;
    play_music_track(0);
    if (speech_stream) stream_wait_done(speech_stream);
    show_loading_picture(false, false);
    start_3d_game(GM_EXHIBITION, 1);
    next_action = nullptr;
}

void run_attract_sequence() {
    black_background();
    fill_screen(0);
    play_movie();
    fade_out_shell();
    show_legal("pix\\lgl1.pcx");
    show_legal("pix\\lgl2.pcx");
    if (play_movie() == 1) fade_out_shell();
    show_title();
    get_shell_sprites(false);
    while (!title_loop()) {
        fix_team_defaults();
        if (game_options.team2 == 127) game_options.team2 = 28;
        run_demo_game(demo_names[next_demo]);
        // Steps 0, 1, 2, 0, and does so before the interruption test, so the next sequence goes on
        // with the following demo instead of repeating this one.
        next_demo = (next_demo + 1) % 3;
        program_state = PS_FRONT_END;
        black_background();
        if (tape_state == TAPE_INTERRUPTED) break;
        clear_bkgnd_name();
        show_title();
    }
    play_sfx(13, 0, 0);
    show_bkgnd_pcx("pix\\qkmow.pcx", 0);
    tape_state = TAPE_NONE;
}
