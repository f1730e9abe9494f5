/*
 * Takes the front end from start-up to exit. shell_main sets everything up once, opens the main
 * menu, then alternates a menu with the chain of next actions until menu_quit is set. An action
 * that sets next_action ends run_menu, which frees its nodes, so the next action starts without
 * the old screen. The frame-task table kept here is emptied when a screen is built or freed and is
 * run by menu frames and redraws.
 */
#include "frontend/main_loop.h"

#include "engine/platform/memory.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "foundation/startup.h"
#include "foundation/stream.h"
#include "frontend/credits.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/pictures.h"
#include "frontend/preferences.h"
#include "frontend/step_timer.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "frontend/transitions.h"
#include "league/players.h"
#include "league/season.h"
#include "onfield/actors.h"
#include "onfield/random.h"
#include "onfield/scripts.h"
#include "sysapi/win_kernel.h"

NextAction next_action;
uint8_t menu_quit;
FrameTask frame_tasks[FRAME_TASKS];
int frame_task_count;

void clear_frame_tasks() { frame_task_count = 0; }

void add_frame_task(FrameTask task) {
    if (frame_task_count >= FRAME_TASKS) fatal_error("Too many frame tasks for one screen.", -1);
    frame_tasks[frame_task_count++] = task;
}

void run_frame_tasks() {
    // With tasks A, B and C, when A returns 0, B moves to slot 0 while i goes on to 1, so C runs
    // this time and B does not.
    for (int i = 0; i < frame_task_count; ++i) {
        if (frame_tasks[i]() != 0) continue;
        for (int j = i + 1; j < frame_task_count; ++j) frame_tasks[j - 1] = frame_tasks[j];
        --frame_task_count;
    }
}

void setup_audio() {}

// Nothing here clears the pointer, so an action that leaves it unchanged is called again at once.
void run_next_actions() {
    while (next_action) next_action();
}

uint8_t* hit_ball_array;

void shell_startup() {
    program_state = PS_FRONT_END;
    rng_seed = 0x5A5A;
    menu_nodes = {};
    menu_quit = 0;
    sprite_draw_mode = 2;
    colour_mode = 1;
    game_options.texture_sized_sprites = 0;
    // Seeded from the low 16 bits of the tick count, so it varies between runs, unlike rng_seed
    // above.
    commentary_random.reseed(static_cast<uint16_t>(GetTickCount()));

    clear_frame_tasks();
    reset_actors();

    start_step_timer();
    init_scrn();
    report_step_time("init_scrn");

    hit_ball_array = static_cast<uint8_t*>(MEM_Alloc(HIT_BALL_ARRAY_BYTES, 0));
    if (!hit_ball_array) fatal_error("Couldn't malloc for hit ball array.", -1);

    start_step_timer();
    get_player_profiles();
    report_step_time("get_player_profiles");
    Init_Stats_For_Season();
    report_step_time("Init_Stats_For_Season");

    clear_transition();
    alloc_work_buffers();
    bullpen_script_load();
    setup_plaque_area();
    setup_audio();
    start_step_timer();
    report_step_time("setup_audio");

    get_shell_sprites(false);
    report_step_time("get_shell_sprites");
    show_bkgnd_pcx("pix\\qkmow.pcx", 0);
    report_step_time("pcx_to_bkgnd");

    init_defaults();
    apply_volume_levels();
    set_video_defaults();
    for (Pad* pad : {player_one_pad, player_two_pad})
        if (pad) pad->current = pad->pressed = 0;
    check_schedule();
}

void shell_main() {
    shell_startup();
    open_menu(menu_main, &menu_nodes);
    while (!menu_quit) {
        // The 0 switches off the ACT_LEAVE exit, which would mark a match as abandoned.
        run_menu(0);
        run_next_actions();
    }

    bullpen_script_free();
    play_music_track(0);
    save_prefs();
    free_player_names();
    free_work_buffers();
    run_transition(1, FADE_DARKEN, 0, 0, 0, 0);
    free_sprite_frame_tables();
    if (speech_stream) stream_wait_done(speech_stream);
    // shell_main is declared noreturn, so it has to end in a call that does not come back.
    fatal_error("Thanx for playing Baseball", 0);
}
