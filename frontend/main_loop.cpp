#include "frontend/main_loop.h"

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
#include "frontend/pictures.h"
#include "frontend/preferences.h"
#include "frontend/step_timer.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "league/players.h"
#include "league/season.h"
#include "onfield/actors.h"
#include "onfield/random.h"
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
    for (int i = 0; i < frame_task_count; ++i) {
        if (frame_tasks[i]() != 0) continue;
        for (int j = i + 1; j < frame_task_count; ++j) frame_tasks[j - 1] = frame_tasks[j];
        --frame_task_count;
    }
}

void setup_audio() {}

namespace {

constexpr uint32_t PAD_BACK = 1u << 30;  // Esc

// The menu background with a panel and a club's logo, until the back key.
void run_title_screen() {
    show_bkgnd_pcx("pix\\qkmow.pcx", 0);
    lock_shell_surface(0);
    uint8_t* px = reinterpret_cast<uint8_t*>(shell_surface_frame.pixels);
    const uint16_t pitch = shell_surface_frame.decode_width;
    const uint16_t rows = shell_surface_frame.decode_height;
    if (px) draw_panel(0, px, pitch, rows, 200, 150, 440, 310, 0x85);
    // The player's club's large logo in the middle of the panel.
    const int team = game_options.team1 < 30 ? game_options.team1 : 0;
    if (const SpriteImage* logo = sprite_sets[SET_LOGOS].frames ? &sprite_sets[SET_LOGOS].frames[team] : nullptr)
        draw_frame(320 - logo->width / 2 + logo->hot_x, 230 - logo->height / 2 + logo->hot_y, team, SET_LOGOS);
    unlock_shell_surface(0);
    save_shell_background();
    play_music_track(2);
    for (;;) {
        frame_start();
        poll_controllers();
        if ((player_one_pad && (player_one_pad->pressed & PAD_BACK)) || (player_two_pad && (player_two_pad->pressed & PAD_BACK))) break;
        present_frame();
        wait_frame(2);
    }
}

}  // namespace

void shell_main() {
    program_state = PS_FRONT_END;
    rng_seed = 0x5A5A;
    seed_commentary_random(static_cast<uint16_t>(GetTickCount()));
    sprite_draw_mode = 2;
    colour_mode = 1;
    game_options.texture_sized_sprites = 0;
    reset_actors();

    start_step_timer();
    init_scrn();
    report_step_time("init_scrn");

    start_step_timer();
    get_player_profiles();
    report_step_time("get_player_profiles");
    Init_Stats_For_Season();
    report_step_time("Init_Stats_For_Season");

    alloc_work_buffers();
    setup_plaque_area();
    start_step_timer();
    get_shell_sprites(false);
    report_step_time("get_shell_sprites");
    show_bkgnd_pcx("PIX\\LOADING.PCX", 0);
    present_frame();

    init_defaults();
    apply_volume_levels();
    set_video_defaults();

    run_title_screen();

    play_music_track(0);
    save_prefs();
    free_player_names();
    free_work_buffers();
    free_sprite_frame_tables();
    fatal_error("Thanx for playing Baseball", 0);
}
