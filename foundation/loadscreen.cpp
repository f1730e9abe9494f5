/*
 * Puts a full-screen picture on the screen for a wait and starts the two fades. The picture goes
 * into the background first, the logos go over it while the back surface is locked, and the
 * present comes last so that it shows both. A fade stores its speed before running the transition.
 */
#include "foundation/loadscreen.h"

#include "foundation/display.h"
#include "foundation/options.h"
#include "frontend/transitions.h"
#include "foundation/sprfile.h"
#include "frontend/pictures.h"
#include "frontend/surfaces.h"
#include "match/match_setup.h"

int16_t fade_speed;

void show_loading_picture(bool game, bool all_star) {
    const char* picture = game && all_star ? ALL_STAR_PICTURE : game ? TICKET_PICTURE : LOADING_PICTURE;
    bkgnd_needs_load(picture);
    clear_bkgnd_name();
    pcx_to_bkgnd(picture, 0);
    if (game && !all_star) {
        // A nonzero visiting_side swaps the clubs: team2 then goes to (125, 105) and team1 to
        // (470, 285).
        const uint8_t visitors = visiting_side ? game_options.team2 : game_options.team1;
        const uint8_t home = visiting_side ? game_options.team1 : game_options.team2;
        lock_shell_surface(SHELL_BACK);
        draw_frame(125, 105, visitors, SET_LOGOS);
        draw_frame(470, 285, home, SET_LOGOS);
        unlock_shell_surface(SHELL_BACK);
    }
    present_frame();
}

void fade_to_black(int16_t speed) {
    fade_speed = speed;
    run_transition(0, 4, 0, 0, 0, 0);
}

void fade_from_black(int16_t speed) {
    fade_speed = speed;
    run_transition(0, 5, 0, 0, 0, 0);
}

void loadscreen_noop_a() {}
void loadscreen_noop_b() {}
void loadscreen_noop_c() {}
void loadscreen_noop_d() {}
void loadscreen_noop_e() {}
