/*
 * Runs one game of whichever mode is asked for, from setup through the frame loop to the choice of
 * the next front-end action. start_3d_game resets shared state, loads what a displayed game needs,
 * hands over to the routine of the mode and ends in common_tail. Full games go through play_match
 * to play_innings, which repeats game_frame until a half is over and then changes sides. Practice
 * and derby use simpler loops, and a simulated game draws no frames here. The loops stop on a
 * non-zero game_frame or on leave_match, which common_tail reads before clearing it.
 */
#include "match/match_driver.h"

#include <cstdio>

#include "foundation/loadscreen.h"
#include "foundation/match_frame.h"
#include "foundation/frame.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "foundation/startup.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/step_timer.h"
#include "frontend/text.h"
#include "league/players.h"
#include "league/saved_games.h"
#include "league/season.h"
#include "match/commentary.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/network.h"
#include "match/pause_menu.h"
#include "match/tape.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/fielding.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/random.h"
#include "onfield/scripts.h"
#include "onfield/side_change.h"
#include "sysapi/win_kernel.h"

#include "league/match_stats.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"

// Polled after frames by the loops here. It stays set until common_tail has chosen the next action
// from it.
uint32_t leave_match;
// Cleared at the start of each game; if set by the end of play_match, no results are posted.
uint32_t match_abandoned;
uint8_t quit_match;
// Results are posted only in TAPE_NONE. TAPE_ENDED and TAPE_INTERRUPTED end the innings loop and
// leave next_action as it was.
uint8_t tape_state = TAPE_NONE;
const char* demo_name;

namespace {

constexpr GameEvent EV_HOME_RUN_OUT_OF_PARK = 90;

uint32_t runs_of_side(int side) {
    uint32_t runs = 0;
    for (uint8_t r : team_game_records[side].runs_by_inning) runs += r;
    return runs;
}

}  // namespace

// Tells whether the score decides the game at this point. In the top half the home side must lead
// with three out, as at 5 to 3, since it need not bat again. In the bottom half a home lead ends
// it at once, while a visitors' lead needs three out. A tie gives 0, and so does a half_inning of
// 255. Once game_over is set the answer is 0, so a caller acts on the end only once.
uint32_t game_over_test() {
    if (game_over || inning < FIRST_DECIDING_INNING) return 0;
    const int home_side = visiting_side == 1 ? 0 : 1;
    const uint32_t home = runs_of_side(home_side);
    const uint32_t away = runs_of_side(home_side ^ 1);
    if (half_inning == 0) return outs >= 3 && home > away ? 1 : 0;
    if (half_inning == 1) return home > away || (outs >= 3 && away > home) ? 1 : 0;
    return 0;
}

// This and the next function split the same test by one event, so at most one of them reports the
// end. play_innings asks the second, which holds the result back while the event is set.
uint32_t game_over_check_a() { return event_is_set(EV_HOME_RUN_OUT_OF_PARK) ? game_over_test() : 0; }

uint32_t game_over_check_b() { return event_is_set(EV_HOME_RUN_OUT_OF_PARK) ? 0 : game_over_test(); }

// The first index is 0 when the view option is on and 1 when it is off; the second is the practice
// position, 0 to 8. The values are x, y, z, pitch, yaw, roll and field of view.
const CameraView fielding_practice_cameras[2][9] = {
    {
        {-1000, 600, -1000, 15, 45, 0, 45},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {400, 350, 150, 10, 75, 0, 60},
        {400, 350, 400, 10, 45, 0, 60},
        {150, 350, 400, 10, 15, 0, 60},
    },
    {
        {-1000, 600, -1000, 15, 45, 0, 45},
        {739, 144, 739, 13, 225, 0, 60},
        {1439, 144, 0, 13, 270, 0, 60},
        {1369, 144, 1369, 13, 225, 0, 60},
        {709, 144, 1413, 13, 207, 0, 60},
        {0, 144, 1439, 13, 180, 0, 60},
        {3810, 144, 972, 13, 246, 0, 60},
        {3102, 144, 3102, 13, 225, 0, 60},
        {920, 144, 3707, 13, 193, 0, 60},
    },
};

namespace {

void timed(const char* label, void (*step)()) {
    start_step_timer();
    step();
    report_step_time(label);
}

// Starting actions for several kinds of actor, each reading the number its own way: 100 is the
// hidden line score and 82 the waiting pitching help.
constexpr uint16_t ACTION_OFF_FIELD = 100, ACTION_STAND = 82;
constexpr uint8_t PLAY_PHASE_HALF_START = 6;
constexpr GameEvent EV_PRACTICE_START = 86, EV_HALF_START = 148, EV_SPRITES_SWAPPED = 160, EV_SPRITES_FREED = 161;
constexpr uint8_t COMMENTARY_INTRO = 21;
constexpr uint32_t SPRITE_SWAP_MS = 3000;
constexpr uint32_t PITCHER_CHECK_FRAMES = 60;

void load_display_and_scripts() {
    release_plaque_area();
    Load_3DGame_AI();
}

// Clears what an earlier game may have left, before any loading. A simulated game skips the sound
// calls, so sounds already playing go on.
void common_head(uint8_t mode) {
    game_options.infield_depth = game_options.outfield_depth = 0;
    game_options.infield_shift = game_options.outfield_shift = 0;
    match_abandoned = 0;
    batter_choice_armed = 1;
    pitch_count = 0;
    strikes = balls = outs = 0;
    if (mode != GM_SIMULATED) {
        stream_hold_reset();
        sound_stop_all(1);
        play_sfx(5, 0, 0);
    }
    menu_player = 1;
    reset_sim_steps();
}

void match_state(uint8_t mode) {
    set_ball_holder(nullptr);
    colour_mode = 1;
    game_options.texture_sized_sprites = 0;
    program_state = PS_SETTING_UP;
    game_mode = mode;
    quit_match = 0;
    match_ticks = 0;
    play_phase = PLAY_PHASE_HALF_START;
    reset_play_record();
}

// The batter at his spot in the box.
void batter_to_box() {
    int16_t x = 0, z = 0;
    batter_box_offsets(batter_actor, &x, &z);
    set_actor_position(batter_actor, x, 0, z);
    stop_at_position(batter_actor);
}

void catcher_and_mitt() {
    spawn_actor(ROLE_CATCHER, 72);
    spawn_actor(ROLE_CATCHER_MITT, ACTION_STAND);
}

void catcher_to_spot() {
    int16_t x = 0, z = 0;
    get_role_home_spot(catcher_actor, &x, &z);
    set_actor_position(catcher_actor, x, 0, z);
    stop_at_position(catcher_actor);
}

void practice_teardown() {
    // The image buffers are reached through the actors, so they go before the actors are
    // destroyed.
    free_actor_buffers();
    destroy_actors();
    show_loading_picture(false, false);
    ai_scripts_free();
    leave_3d_game_display(0, 0);
}

void run_practice_loop() {
    // The frame comes first in the test, so at least one is run even if leave_match is already
    // set.
    while (!game_frame() && !leave_match) {
    }
}

void new_game_actors() {
    spawn_runners();
    spawn_hud_actors(1, 1, 1);
    spawn_help_overlays();
    spawn_actor(ROLE_LINE_SCORE, ACTION_OFF_FIELD);
    spawn_fielders();
    spawn_group_actors();
    spawn_actor(ROLE_BALL_POINTER, 201);
    spawn_batter(ACTION_OFF_FIELD)->motion->player_id = static_cast<uint16_t>(player_for_role(ROLE_BATTER));
    spawn_ball_actors(14);
    // With a count of 0 the help actor is not created at all.
    if (game_options.pitching_help_count) spawn_actor(ROLE_PITCHING_HELP, ACTION_STAND);
}

void new_game_display() {
    assign_fielders_to_actors();
    init_team_game_records();
    init_match_camera();
}

void play_match(uint8_t mode, uint8_t load) {
    for (TeamGameRecord& r : team_game_records) r.batting_order = 0;
    half_inning = 0;
    set_half_program_state();
    batting_side = visiting_side;
    reset_event_lists();
    inning = 1;
    reset_actors();
    timed("ComputeLLCommentaryTables", ComputeLLCommentaryTables);
    // A resumed game skips this block: its state is read by restore_saved_game in the first pass
    // of play_innings, which also starts the crowd loop for it.
    if (load == NEW_GAME) {
        timed("batch of actors initting", new_game_actors);
        timed("init_game_display", new_game_display);
        load_match_data();
        crowd_loop_start();
        if (game_options.camera_speed == 2)
            camera_path_start(program_state == PS_HUMAN_FIELDS ? fielding_side_opening : batting_side_opening);
    }
    if (tape_state != TAPE_PLAYING) {
        run_commentary_script(COMMENTARY_INTRO, &commentary_clip_ring);
        play_commentary_clips();
    }
    play_innings(mode, load);
    if (!match_abandoned && tape_state == TAPE_NONE) post_game_results(mode);  // a demonstration never posts
    free_pitching_lines();
    free_actor_buffers();
    destroy_actors();
    ai_scripts_free();
    leave_3d_game_display(0, 0);
}

void play_derby_or_batting_practice(uint8_t mode) {
    if (mode == GM_DERBY) {
        derby_distance = 0;
        derby_outs_left = derby_outs;
    }
    reset_stamina_pointer();
    build_pitch_repertoire();
    // Neither 0 nor 1, so code that asks for the top or bottom half matches neither.
    half_inning = 255;
    reset_actors();
    reset_event_lists();
    spawn_help_overlays();
    spawn_hud_actors(0, 0, 1);
    spawn_core_actors(ACTION_STAND);
    spawn_batter(ACTION_STAND);
    spawn_runners();
    batter_to_box();
    catcher_and_mitt();
    spawn_ball_actors(14);
    catcher_to_spot();
    init_3d_with_palettes(-175, 36, -175, -2, 45, 0, 40);
    assign_fielders_to_actors();
    load_match_data();
    post_event_next(EV_PRACTICE_START);
    crowd_loop_start();
    ball_view_state = 1;
    set_half_start_actions();
    play_state = 1;
    if (mode == GM_DERBY) set_derby_kits();
    while (!game_frame() && !leave_match) {
        // Until a round is over, continue simply goes back to the loop test and runs the next
        // frame.
        if (!derby_over) continue;
        play_state = 1;
        derby_over = 0;
        ++derby_round;
        derby_inning = 0;
        // The round number is raised before run_derby_round. With three rounds, the third
        // increment gives 3, that round's call is still made and the loop then ends without the
        // standings.
        if (run_derby_round() || derby_round >= derby_rounds) break;
        // The crowd is silent while the standings are up; its loop and the outs are renewed only
        // when another round follows.
        crowd_loop_stop();
        show_derby_standings();
        set_half_start_actions();
        crowd_loop_start();
        derby_outs_left = derby_outs;
    }
    practice_teardown();
    next_action = mode == GM_DERBY ? show_derby_results : return_to_batting_practice;
}

void play_pitching_practice() {
    ball_view_state = 1;
    play_state = 23;
    reset_stamina_pointer();
    build_pitch_repertoire();
    half_inning = 255;
    reset_actors();
    reset_event_lists();
    // Here the tutor option decides, not the help count. This mode is not a counted one, so the
    // help does not run out during the session.
    if (game_options.tutor) spawn_actor(ROLE_PITCHING_HELP, ACTION_STAND);
    spawn_hud_actors(0, 0, 0);
    spawn_core_actors(39);
    spawn_batter(162);
    batter_to_box();
    catcher_and_mitt();
    spawn_ball_actors(87);
    start_actor_sequence(91, catcher_actor, 1);
    assign_fielders_to_actors();
    init_3d_with_palettes(1060, 181, 1060, 8, 225, 0, 18);
    load_match_data();
    catcher_to_spot();
    crowd_loop_start();
    run_practice_loop();
    practice_teardown();
    next_action = return_to_pitching_practice;
}

void play_fielding_practice() {
    play_state = 24;
    reset_stamina_pointer();
    half_inning = 255;
    reset_actors();
    reset_event_lists();
    spawn_hud_actors(0, 0, 0);
    spawn_batter(163);
    batter_to_box();
    // A position above 8 falls back to 0. The value picks one of the nine cameras, and the role
    // spawned is one higher, 1 to 9.
    const int position = game_options.practice_position <= 8 ? game_options.practice_position : 0;
    Actor* fielder = spawn_actor(static_cast<uint16_t>(position + 1), 139);
    spawn_actor(ROLE_BALL_POINTER, 201);
    spawn_ball_actors(87);
    int16_t x = 0, z = 0;
    get_role_home_spot(fielder, &x, &z);
    set_actor_position(fielder, x, 0, z);
    stop_at_position(fielder);
    spawn_actor(ROLE_FIELDER_MARKER, ACTION_STAND);
    spawn_banners();
    set_ball_holder(nullptr);
    // The ball starts on the ground at the fielder's own home spot, reusing x and z from above.
    set_actor_position(ball_actor, x, 0, z);
    assign_fielders_to_actors();
    const CameraView& v = fielding_practice_cameras[game_options.view ? 0 : 1][position];
    init_3d_with_palettes(v.x, v.y, v.z, v.pitch, v.yaw, v.roll, v.fov);
    released_pitch.type = 0xFFFF;
    load_match_data();
    crowd_loop_start();
    run_practice_loop();
    practice_teardown();
    next_action = return_to_fielding_practice;
}

void simulate_season_game() {
    // The caller's program state is kept over the simulation, which runs as front end, and put
    // back at the end.
    const uint8_t state = program_state;
    program_state = PS_FRONT_END;
    for (TeamGameRecord& r : team_game_records) r.batting_order = 0;
    half_inning = 0;
    inning = 1;
    init_team_game_records();
    SavedLineup saved[2];
    const int teams[2] = {game_options.team1, game_options.team2};
    // Both line-ups are saved before the bench substitutions and restored after the game, so
    // changes made for this one game do not stay with the teams.
    for (int side = 0; side < 2; ++side) save_team_lineup(teams[side], side, &saved[side]);
    BenchSubstitution subs[4];
    for (int side = 0; side < 2; ++side) sim_bench_substitutions(teams[side], subs, 0, side);
    sim_game_and_poll();
    for (int side = 0; side < 2; ++side) restore_team_lineup(teams[side], side, &saved[side]);
    post_game_results(GM_SIMULATED);
    free_pitching_lines();
    program_state = state;
}

void common_tail(uint8_t mode) {
    last_key = 0;
    colour_mode = 1;
    game_options.texture_sized_sprites = 0;
    if (mode != GM_SIMULATED) {
        crowd_loop_stop();
        // The front end works at 640 x 400, so the match's own mode is dropped before the
        // background pictures below are shown.
        game_options.ScreenMode = 1;
        set_display_size(640, 400, 1);
        reset_sim_steps();
    }
    // After a tape has ended or been interrupted, next_action and the picture are left alone.
    // Otherwise leaving the match outranks the mode. Derby and practice have no branch here
    // because their own routines have already set next_action.
    if (tape_state != TAPE_ENDED && tape_state != TAPE_INTERRUPTED) {
        if (leave_match) {
            next_action = mode == GM_NETWORK ? return_to_network_menu : return_to_main_menu_after_quit;
        } else if (mode == GM_SEASON) {
            next_action = return_to_season_menu;
        } else if (mode == GM_EXHIBITION) {
            next_action = return_to_main_menu;
        } else if (mode == GM_NETWORK) {
            next_action = return_to_network_menu;
        }
        if (!leave_match && mode != GM_SIMULATED) {
            if (mode == GM_DERBY) pcx_to_bkgnd("pix\\tourney.pcx", 1);
            else if (mode >= GM_BATTING_PRACTICE && mode <= GM_FIELDING_PRACTICE) show_bkgnd_pcx("pix\\practice.pcx", 0);
            else show_bkgnd_pcx("pix\\qkmow.pcx", 0);
        }
    }
    // Later code sees a season again rather than the simulated mode, which lasts for this one
    // game.
    if (mode == GM_SIMULATED) game_mode = GM_SEASON;
    leave_match = 0;
    program_state = PS_FRONT_END;
}

// The name of the stored game a resumed match reads.
void resumed_game_name(uint8_t mode, char* name) {
    // A playing tape comes before the mode, so a demonstration reads its own game and not the one
    // picked in the menu.
    if (tape_state == TAPE_PLAYING) demo_game_name(name, demo_name);
    else if (mode == GM_EXHIBITION) exhibit_save_name(name, menu_choice);
    else season_save_name(name, menu_choice);
}

bool speech_is_playing() { return stream_is_active(speech_stream) != 0; }

bool side_has_pitcher(int side) {
    const int team = side == 0 ? game_options.team1 : game_options.team2;
    const int16_t id = lineup_player_at_position(team, POS_P, side);
    // The sign is tested before the cast, since an id of -1 would become 65535 and be looked up as
    // a player.
    return id >= 0 && has_pitcher_profile(static_cast<uint16_t>(id));
}

// Frames until at least 60 have passed and no speech plays, then the pop-up
// and the line-up screen of the fielding side, once.
void demand_a_pitcher() {
    // Both conditions must be met: a speech lasting 200 frames holds the loop for all 200, while
    // silence still waits for 60.
    for (uint32_t frames = 0; frames < PITCHER_CHECK_FRAMES || speech_is_playing(); ++frames) {
        frame_start();
        poll_controllers();  // runs the task list, whose pump plays the speech waited on
        end_frame(true);
        wait_frame(2);
    }
    popup_message = "Please put a valid pitcher into the lineup.";
    // The argument is the fielding side plus one: with side 1 batting, side 0 fields and 1 is
    // passed.
    substitution_menu(batting_side == 1 ? 1 : 2);
}

void swap_sides_sprites() {
    // Reads program_state, so the coming half's state has to be set before the call.
    if (program_state == PS_HUMAN_BATS || program_state == PS_HUMAN_FIELDS) {
        // Taken before the loading, so loading time counts towards the 3000 ms and a slower load
        // adds no wait. The signed difference in the loop survives the clock's wrap: from 256 ms
        // before it, the deadline is 2744 and the first difference is still about -3000.
        const uint32_t deadline = timeGetTime() + SPRITE_SWAP_MS;
        free_actor_buffers();
        free_all_sprite_sets();
        post_event_next(EV_SPRITES_FREED);
        load_match_data();
        post_event_next(EV_HALF_START);
        post_event_next(EV_SPRITES_SWAPPED);
        while (static_cast<int32_t>(timeGetTime() - deadline) < 0) poll_controllers();
    } else {
        load_team_sprite_sets();
    }
}

}  // namespace

// The order matters: shared state is cleared first, then a displayed game gets its layout and
// scripts, and only then does the mode's routine spawn actors. A simulated game needs neither
// layout nor scripts. The network mode fixes the visiting side here, before play_match takes it as
// the first to bat.
void start_3d_game(uint8_t mode, uint8_t load) {
    common_head(mode);
    if (mode != GM_SIMULATED) {
        if (mode == GM_NETWORK) visiting_side = 1;
        timed("ensure_3d_game_sprite_info", ensure_3d_game_sprite_info);
        timed("init_3d_game_resolution_dependant_globals", init_3d_game_resolution_dependant_globals);
        timed("Load_3DGame_AI", load_display_and_scripts);
    }
    match_state(mode);
    looks_random.reseed(rng_seed);
    switch (mode) {
    case GM_SEASON: case GM_EXHIBITION: case GM_NETWORK: play_match(mode, load); break;
    case GM_DERBY: case GM_BATTING_PRACTICE: play_derby_or_batting_practice(mode); break;
    case GM_PITCHING_PRACTICE: play_pitching_practice(); break;
    case GM_FIELDING_PRACTICE: play_fielding_practice(); break;
    case GM_SIMULATED: simulate_season_game(); break;
    default: break;
    }
    common_tail(mode);
}

// The outer loop plays innings and the inner one their two halves. Leaving early returns at once,
// without a side change, and play_match then cleans up.
void play_innings(uint8_t mode, uint8_t load) {
    inning = 1;
    game_over = 0;
    reset_half_inning_counters();
    do {
        half_inning = 0;
        do {
            set_half_program_state();
            play_state = 1;
            at_bat_continues = 0;
            play_phase = PLAY_PHASE_HALF_START;
            reset_runner_flags();
            if (load == NEW_GAME) {
                assign_fielders_to_actors();
                outs = 0;
                set_half_start_actions();
            } else {
                char name[64];
                resumed_game_name(mode, name);
                restore_saved_game(mode, name);
                // Seeded a second time, after the restore, so that the sequence starts from the
                // seed in force for the resumed game.
                looks_random.reseed(rng_seed);
                // Only the first half played is read from the save; the halves after it start like
                // those of a new game.
                load = NEW_GAME;
                if (tape_state == TAPE_PLAYING) open_tape(demo_name, 1);
                crowd_loop_start();
            }
            reset_game_counters();
            // While a tape plays, the fielding setting is not taken from this machine's
            // preferences and the play record is not reset.
            if (tape_state != TAPE_PLAYING) {
                manual_fielding = prefs_head.auto_fielding ? 0 : 1;
                reset_play_record();
                set_game_counter(4, 1);
            }
            // One frame before the loop, its result unused; half_inning_over is first tested after
            // it.
            game_frame();
            if (tape_state != TAPE_PLAYING) crowd_set_level(2, 100, 240, 750);
            while (!half_inning_over) {
                if (game_frame()) return;
                if (tape_state == TAPE_ENDED || tape_state == TAPE_INTERRUPTED) return;
                if (leave_match) return;
                if (game_over_check_b() == 1) {
                    // Setting game_over does not leave the loop: frames go on until
                    // half_inning_over is set, so the play can finish. The test then gives 0, so
                    // this runs once.
                    play_state = 10;
                    game_over = 1;
                }
                comment_base_running();
                crowd_ambience_step();
            }
            // Side change; is the game over with the coming half?
            batting_side ^= 1;
            half_inning ^= 1;
            const uint8_t this_inning = inning;
            // The inning is raised only for the test and put back right after; the lasting step is
            // at the end of the outer loop. After the bottom of the ninth the test looks at the
            // top of the tenth while inning returns to 9, if ten is within LAST_INNING.
            if (half_inning == 0 && inning < LAST_INNING) ++inning;
            const uint32_t decided_next = game_over_test();
            inning = this_inning;
            // The sides have already been swapped, so batting_side ^ 1 is the side about to field.
            // decided_next only spares it the check and does not end the game.
            if (!game_over && !decided_next && !side_has_pitcher((batting_side ^ 1) & 1)) demand_a_pitcher();
            half_inning_over = 0;
            // Comes before swap_sides_sprites, which chooses how to load by the state set here.
            set_half_program_state();
            assign_fielders_to_actors();
            reset_actor_actions();
            set_actor_shading();
            if (ball_actor) ball_actor->motion->action = 14;
            post_event_next(EV_HALF_START);
            swap_sides_sprites();
        } while (half_inning == 1 && !game_over);
        if (!game_over && inning < LAST_INNING) ++inning;
    } while (!game_over);
    game_over = 0;
}
