/*
 * Prepares a match and takes it down again: it switches the display, loads sprites and palettes,
 * sets the camera, spawns the actors and gives them players. Actors are spawned once and kept in
 * globals or slot arrays; each half then only resets their actions and positions, and each new
 * batter refreshes the batter's own state. Player ids flow from the line-ups through
 * player_for_role into the actors, and strike zone, repertoire and stamina follow from them.
 * Several choices read program_state, so it must be set before sprites are loaded, the camera
 * placed or the core actors spawned.
 */
#include "match/match_setup.h"

#include <cstring>

#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "foundation/display.h"
#include "foundation/match_frame.h"
#include "foundation/options.h"
#include "foundation/palette.h"
#include "foundation/panels.h"
#include "foundation/blit.h"
#include "foundation/pc_input.h"
#include "foundation/pixels.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "foundation/startup.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/step_timer.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"
#include "match/match_queries.h"
#include "match/pause_menu.h"
#include "match/overlays.h"
#include "match/match_state.h"
#include "match/replay.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/scripts.h"

// The side, 0 or 1, that wears the away kit. home_and_away_palettes treats a value other than 1 as
// side 0 visiting.
uint8_t visiting_side;

namespace {
constexpr uint16_t FRESH = 10000;
// Stands in for a side's stamina when no side record is selected, so stamina_pointer has something
// to point to.
uint16_t spare_stamina = FRESH;
}  // namespace

// Points at the spare value after reset_stamina_pointer, or at the fielding side's record once
// assign_fielders_to_actors runs with the match in play. It owns nothing.
uint16_t* stamina_pointer;

void reset_stamina_pointer() {
    spare_stamina = FRESH;
    stamina_pointer = &spare_stamina;
}

uint8_t pitch_repertoire[4] = {1, NO_PITCH, NO_PITCH, NO_PITCH};
uint8_t catcher_sign;

namespace {

int side_team(int side) { return side == 0 ? game_options.team1 : game_options.team2; }

// Takes a plain function without arguments, which is why the camera values for init_3d are parked
// in camera_at first.
void timed(const char* label, void (*step)()) {
    start_step_timer();
    step();
    report_step_time(label);
}

constexpr uint32_t SPOT_RUN_SPEED = 2816;  // 11.0 inches a tick
constexpr uint16_t ACTION_OFF_FIELD = 100, ACTION_STAND = 82, ACTION_RESET = 131;
constexpr uint16_t ROLE_PITCH_CURSOR = 15, ROLE_PITCH_METER = 16, ROLE_COUNT_BOX = 19, ROLE_FACE = 20,
                   ROLE_RADAR_GUN = 21, ROLE_DIAMOND = 22, ROLE_BATTING_CURSOR = 24, ROLE_SIGNALS = 31,
                   ROLE_SWING_GAUGE = 37;

}  // namespace

// Looks up the role's update function and stores the new actor in the role's global, replacing
// whatever pointer was there. An unknown role gets an actor without an update function.
Actor* spawn_actor(uint16_t role, uint16_t action) {
    const ActorRoleEntry* entry = actor_role(role);
    Actor* actor = add_actor(role, action, entry ? entry->update : nullptr);
    // Roles of several actors keep them in their slot arrays; the caller stores them.
    const bool several = role == ROLE_BANNER || role == ROLE_RUNNER_MARKER || role == ROLE_RUNNER ||
                         role == ROLE_HELP_OVERLAY;
    if (entry && entry->global && !several) *entry->global = actor;
    return actor;
}

uint8_t half_inning_counters[4][7];
int16_t longest_catch_animation;

// The display switch.

void set_display_size(int16_t width, int16_t height, uint32_t force) {
    set_video_mode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), force != 0);
}

// Frees the old sprite sets first, then sets ScreenMode before load_sprite_headers in both
// branches; leave_3d_game_display keeps the same order of mode and headers.
void ensure_3d_game_sprite_info() {
    if (program_state == PS_FRONT_END) program_state = PS_SETTING_UP;
    free_all_sprite_sets();
    if (game_options.hi_res) {
        game_options.ScreenMode = 1;
        load_sprite_headers();
        set_display_size(640, 400, 1);
    } else {
        game_options.ScreenMode = 2;
        load_sprite_headers();
        set_display_size(320, 200, 1);
    }
}

// Undoes the match display in order: sound stops, pending reads finish, buffers and sprites go,
// and only then are the shell's screen and sprites set up. With destroy 0 the actor buffers are
// kept.
void leave_3d_game_display(uint32_t destroy, uint32_t in_game) {
    sound_stop_all(0);
    while (IO_AsyncPending()) poll_controllers();
    if (destroy) free_actor_buffers();
    free_all_sprite_sets();
    free_user_demo();
    program_state = PS_FRONT_END;
    menu_clear_all();
    close_3d_scene();
    setup_plaque_area();
    // A high-resolution match already runs at 640 by 400, so only the low-resolution one needs the
    // mode and headers changed back.
    if (!game_options.hi_res) {
        set_display_size(640, 400, 0);
        game_options.ScreenMode = 1;
        load_sprite_headers();
    }
    get_shell_sprites(in_game != 0);
    last_key = 0;
    stream_hold_reset();
    speech_stream_start();
}

void return_to_shell_display() { leave_3d_game_display(1, 1); }

// Loading and the camera.

void get_correct_game_load() {
    // Paired with stream_hold_end below; a return added between them would leave the hold in
    // place.
    stream_hold_begin();
    switch (game_mode) {
    case GM_PITCHING_PRACTICE: load_practice6_sprites(); break;
    case GM_FIELDING_PRACTICE: load_practice7_sprites(); break;
    case GM_BATTING_PRACTICE: load_batting_practice_sprites(); break;
    case GM_DERBY: load_derby_sprites(); break;
    // The default covers the team games: the view option or a human at bat picks frout_list,
    // otherwise flrin_list. program_state must therefore already describe the coming half.
    default: load_sprite_list(game_options.view || program_state == PS_HUMAN_BATS ? frout_list : flrin_list); break;
    }
    SpriteSet& icons = sprite_sets[SET_GICO];
    // Moves the hot spot of these icons to their centre, rounding down, so a frame 21 wide gets
    // hot_x 10. Frames the set does not have are skipped.
    for (int f : {0, 2, 3}) {
        if (f >= icons.frame_count || !icons.frames) continue;
        SpriteImage& frame = icons.frames[f];
        frame.hot_x = static_cast<int16_t>(frame.width / 2);
        frame.hot_y = static_cast<int16_t>(frame.height / 2);
    }
    stream_hold_end();
}

void load_match_data() {
    reset_user_demo();
    // The overlays' buffers are measured in the fonts the match draws with.
    load_match_fonts();
    alloc_actor_buffers();
    timed("get_correct_game_load", get_correct_game_load);
    set_actor_shading();
    longest_catch_animation = max_anim_length();
    load_faces();
}

// Clubs 28 and 29 borrow the kits of clubs 19 and 14; any other number is its own kit.
int kit_club(int team) {
    constexpr int FIRST_ALL_STARS = 28, SECOND_ALL_STARS = 29;
    if (team == FIRST_ALL_STARS) return 19;
    if (team == SECOND_ALL_STARS) return 14;
    return team;
}

// Fills six tables, 0 to 2 for the home kit and 3 to 5 for the away kit, one per skin. Each kit is
// loaded once and copied, then entries 64 to 127 are overwritten with the skin colours; table 4 is
// thus the away kit with the second skin. If any table is missing, nothing is changed.
void get_game_palettes(int home_club, int away_club) {
    constexpr int HOME = 0, AWAY = 3, SKINS = 3;
    constexpr uint32_t SKIN_FIRST = 64, SKIN_COLOURS = 64;
    for (uint16_t* p : kit_palettes)
        if (!p) return;
    load_team_palette(home_club, "_hom.pal", kit_palettes[HOME]);
    load_team_palette(away_club, "_awy.pal", kit_palettes[AWAY]);
    for (int s = 1; s < SKINS; ++s) {
        std::memcpy(kit_palettes[HOME + s], kit_palettes[HOME], KIT_PALETTE_BYTES);
        std::memcpy(kit_palettes[AWAY + s], kit_palettes[AWAY], KIT_PALETTE_BYTES);
    }
    static constexpr const char* skin_files[SKINS] = {"pal\\wht_skin.pal", "pal\\blk_skin.pal", "pal\\lat_skin.pal"};
    for (int s = 0; s < SKINS; ++s) {
        auto* rgb = static_cast<uint8_t*>(MEM_Alloc(PALETTE_BYTES, MEMF_CLEAR));
        if (!rgb) continue;  // that skin keeps the kit's colours
        load_palette_file(skin_files[s], rgb);
        // The file holds three bytes a colour, so entry 64 starts at byte 192, while the kit table
        // is indexed by colour.
        convert_palette_entries(rgb + SKIN_FIRST * 3, SKIN_COLOURS, kit_palettes[HOME + s] + SKIN_FIRST);
        MEM_Free(rgb);
        // Reuses the colours just converted for the home kit; the count is doubled because each
        // entry is two bytes.
        std::memcpy(kit_palettes[AWAY + s] + SKIN_FIRST, kit_palettes[HOME + s] + SKIN_FIRST, SKIN_COLOURS * 2);
    }
    // Stores pointers, not copies, so a later repaint of the kit tables shows through without
    // setting these again.
    for (int i = 0; i < KIT_PALETTES; ++i) shade_palettes[i] = kit_palettes[i];
    shade_palettes[6] = menu_palette16;     // actors without team colours
    shade_palettes[7] = overlay_palette16;  // the face picture
}

namespace {

// x, y, z, pitch, yaw, roll and fov, kept here for init_3d_at_camera.
int16_t camera_at[7];

void init_3d_at_camera() {
    init_3d(camera_at[0], camera_at[1], camera_at[2], camera_at[3], 0, camera_at[4], 0, camera_at[5], 0, camera_at[6]);
}

void home_and_away_palettes() {
    const int home_side = visiting_side == 1 ? 0 : 1;
    get_game_palettes(kit_club(side_team(home_side)), kit_club(side_team(home_side ^ 1)));
}

}  // namespace

// Stops any camera move before the new view is set, then builds the scene and paints both kits.
// visiting_side and the two teams must be chosen by then.
void init_3d_with_palettes(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t yaw, int16_t roll, int16_t fov) {
    camera_stop_move();
    const int16_t view[7] = {x, y, z, pitch, yaw, roll, fov};
    std::memcpy(camera_at, view, sizeof view);
    timed("init_3d", init_3d_at_camera);
    timed("get_game_palettes", home_and_away_palettes);
    alloc_user_demo();
}

// The two views look in opposite directions, yaw 225 against 45. set_start_camera repeats the same
// numbers, with zeros between the angles, so a change here belongs there too.
void init_match_camera() {
    if (program_state == PS_HUMAN_FIELDS) init_3d_with_palettes(1300, 450, 1300, 13, 225, 0, 30);
    else init_3d_with_palettes(-500, 300, -500, 10, 45, 0, 60);
}

void set_start_camera() {
    if (program_state == PS_HUMAN_FIELDS) camera_move_to(1300, 450, 1300, 13, 0, 225, 0, 0, 0, 30);
    else camera_move_to(-500, 300, -500, 10, 0, 45, 0, 0, 0, 60);
}

// Paints both kits with the hitter's own club, so pitcher and hitter match. It reads the batter
// actor's player id, which must be set beforehand.
void set_derby_kits() {
    if (!batter_actor) return;
    const int club = team_of_player(batter_actor->motion->player_id);
    get_game_palettes(club, club);
}

// Actors.

Actor* spawn_batter(uint16_t action) { return spawn_actor(ROLE_BATTER, action); }

void spawn_banners() {
    // spawn_actor does not store banners in a global, so the slot array holds them; the runners
    // and help overlays work the same way.
    for (Actor*& b : banner_slots) b = spawn_actor(ROLE_BANNER, ACTION_OFF_FIELD);
}

void spawn_core_actors(uint16_t action) {
    spawn_actor(ROLE_PITCHER, action);
    spawn_actor(ROLE_PITCH_CURSOR, 0);
    spawn_actor(ROLE_PITCH_METER, ACTION_STAND);
    spawn_actor(ROLE_SIGNALS, ACTION_STAND);
    spawn_actor(ROLE_PITCHER_BOX, ACTION_STAND);
    // The count box and face appear in team play and the derby, the diamond only in team play.
    if (match_in_play() || game_mode == GM_DERBY) {
        spawn_actor(ROLE_COUNT_BOX, ACTION_OFF_FIELD);
        spawn_actor(ROLE_FACE, ACTION_OFF_FIELD);
        if (game_mode != GM_DERBY) spawn_actor(ROLE_DIAMOND, ACTION_STAND);
    }
    spawn_actor(ROLE_RADAR_GUN, ACTION_OFF_FIELD);
    spawn_banners();
}

void spawn_fielders() {
    spawn_core_actors(ACTION_STAND);
    // Role 2, the pitcher, is absent because spawn_core_actors has already made him.
    for (uint16_t role : {7, 8, 9, 5, 1, 36, 3, 4, 6, 13}) spawn_actor(role, ACTION_STAND);
}

void spawn_group_actors() {
    for (int u = 0; u < 4; ++u) umpire_actors[u] = spawn_actor(static_cast<uint16_t>(ROLE_UMPIRE_HOME + u), ACTION_STAND);
}

void spawn_ball_actors(uint16_t action) {
    spawn_actor(ROLE_BALL, action);
    spawn_actor(ROLE_BALL_SHADOW, ACTION_STAND);
    spawn_actor(ROLE_CATCH_MARKER, ACTION_OFF_FIELD);
}

void spawn_help_overlays() {
    // Added directly with its own update function, so the role table is not consulted for this
    // one.
    batting_cursor_actor = add_actor(ROLE_BATTING_CURSOR, ACTION_OFF_FIELD, batting_cursor_update);
    spawn_actor(ROLE_SWING_GAUGE, ACTION_OFF_FIELD);
    // The four share one role and differ by action: 194 goes to slot 0 and 197 to slot 3.
    // set_half_start_actions gives back the same numbers.
    for (uint16_t a = 194; a <= 197; ++a) help_overlay_slots[a - 194] = spawn_actor(ROLE_HELP_OVERLAY, a);
}

void spawn_runners() {
    for (Actor*& r : runner_slots) r = spawn_actor(ROLE_RUNNER, ACTION_OFF_FIELD);
}

// The sides' records.

void init_team_game_records() {
    clear_batting_stat_rows();
    for (int side = 0; side < 2; ++side) {
        TeamGameRecord& r = team_game_records[side];
        const int team = side_team(side);
        alloc_pitching_lines(r.pitching, &r.stamina, team, nullptr, side);
        r.pitches = 0;
        r.left_on_base = 0;
        const int16_t starter = lineup_player_at_position(team, SLOT_P, side);
        // Without a pitcher in the line-up, the -1 is stored as 65535.
        r.starting_pitcher = static_cast<uint16_t>(starter);
        PitchingChangeBlock& c = r.change;
        c.w918 = c.w920 = c.w922 = NO_PLAYER;
        c.b924 = c.b925 = 0;
        c.b926 = c.b927 = 0xFF;
        c.w928 = NO_PLAYER;
        c.b930 = c.b931 = c.b932 = c.b933 = c.b934 = c.b935 = c.b936 = c.b937 = 0xFF;
        c.b938 = 1;
        clear_team_counters(side);
        // A club fielding without a pitcher has no starter's line to mark.
        if (starter >= 0)
            if (PitchingLine* line = roster_slot_record(static_cast<uint16_t>(starter), side)) line->games = 1;
        std::memset(r.hits_by_inning, 0, sizeof r.hits_by_inning);
        std::memset(r.runs_by_inning, 0, sizeof r.runs_by_inning);
        std::memset(r.errors_by_inning, 0, sizeof r.errors_by_inning);
        r.double_plays = r.triple_plays = 0;
        r.batting_order = 0;
    }
    reset_pitchers_of_record();
    init_pitching_line(&season_record.last_game_summary);
}

// Sets each pointer to null after freeing it, so a second call finds nothing left to free.
void free_pitching_lines() {
    for (int side = 1; side >= 0; --side)
        for (int s = 24; s >= 0; --s) {
            PitchingLine*& line = team_game_records[side].pitching[s];
            if (line) MEM_Free(line);
            line = nullptr;
        }
}

// Drops the pointers without freeing. Use it only when they own no memory; for live lines
// free_pitching_lines is the one to call.
void clear_pitching_line_pointers() {
    for (TeamGameRecord& r : team_game_records)
        for (PitchingLine*& line : r.pitching) line = nullptr;
}

// Copies the current line-ups into the actors, so it must run again after a line-up change, as
// cpu_bullpen_check does. A role without a player stores -1 as 65535.
void assign_fielders_to_actors() {
    auto give = [](Actor* actor, int role) {
        if (!actor) return;
        const int16_t id = player_for_role(role);
        actor->motion->player_id = static_cast<uint16_t>(id);
    };
    give(batter_actor, ROLE_BATTER);
    if (batter_actor) set_strike_zone();
    for (int role : {1, 2, 3, 4, 6, 5, 9, 7, 8}) give(*actor_role(role)->global, role);
    // Has to follow the loop, since the repertoire is read from the id just given to the pitcher's
    // actor.
    build_pitch_repertoire();
    if (match_in_play()) {
        // Selects the side not batting, so stamina is counted against the club whose pitcher is on
        // the mound.
        stamina_pointer = &team_game_records[(batting_side ^ 1) & 1].stamina;
        post_event_next(169);
    }
}

// Puts the existing actors back to their opening actions instead of spawning them again. Actors
// that were not spawned in this mode are skipped through the null tests.
void set_half_start_actions() {
    auto act = [](Actor* actor, uint16_t action) {
        if (actor) actor->motion->action = action;
    };
    act(batter_actor, ACTION_OFF_FIELD);
    act(ball_shadow_actor, ACTION_STAND);
    act(catch_marker_actor, ACTION_OFF_FIELD);
    if (!is_derby_or_practice()) {
        for (uint16_t a = 121; a <= 125; ++a) act(marker_slots[a - 121], a);
        for (Actor* r : runner_slots) {
            act(r, ACTION_OFF_FIELD);
            if (r) r->motion->byte66 = 0;
        }
    }
    for (Actor* overlay : {pause_panel_actor, derby_status_actor, hidden_overlay_actor, radar_gun_actor})
        act(overlay, ACTION_OFF_FIELD);
    act(pitch_meter_actor, ACTION_STAND);
    act(batting_cursor_actor, ACTION_OFF_FIELD);
    act(line_score_actor, ACTION_OFF_FIELD);
    act(diamond_actor, ACTION_STAND);
    act(pitcher_box_actor, ACTION_STAND);
    int16_t dugout_x = 0, dugout_z = 0;
    dugout_x_pair_a(&dugout_x, &dugout_z);
    for (int role : {2, 7, 8, 9, 5, 1, 3, 4, 6}) {
        Actor* f = *actor_role(role)->global;
        if (!f) continue;
        // Each fielder starts at the dugout and is sent to his spot from there, so the position
        // must be set before the run is ordered.
        set_actor_position(f, dugout_x, 0, dugout_z);
        send_fielder_to_spot(f, SPOT_RUN_SPEED);
        // Comes after send_fielder_to_spot on purpose: the other fielders are set to stand, while
        // the pitcher keeps the action he has after that call.
        if (role != ROLE_PITCHER) f->motion->action = ACTION_STAND;
    }
    act(fielder_marker_actor, ACTION_STAND);
    for (Actor* u : umpire_actors) act(u, ACTION_STAND);
    for (int i = 0; i < 4; ++i) act(help_overlay_slots[i], static_cast<uint16_t>(194 + i));
    act(ball_pointer_actor, 201);
}

void reset_actor_actions() {
    for (Actor* a = actor_list.head; a; a = a->next) a->motion->action = ACTION_RESET;
}

void reset_half_inning_counters() { std::memset(half_inning_counters, 0, sizeof half_inning_counters); }

// Per batter.

void setup_new_batter() {
    if (!batter_actor) return;
    const int16_t id = player_for_role(ROLE_BATTER);
    batter_actor->motion->player_id = static_cast<uint16_t>(id);
    play_record.batter = static_cast<uint16_t>(id);
    play_record.kept74 = 0xFFFF;
    set_strike_zone();
    set_batter_side();
    place_batter_in_box();
    uint8_t fielding_base = 0, batting_base = 0;
    home_away_shades(&fielding_base, &batting_base);
    // home_away_shades fills in both bases, and the batter takes the batting side's.
    set_actor_shade(batter_actor, batting_base);
    if (game_mode == GM_DERBY) set_derby_kits();
    batter_actor->motion->byte66 = 0;
    load_faces();
    // Only a human at bat in a team game gets this step, where the align script runs before the
    // fielders are sent back to their positions.
    if (program_state == PS_HUMAN_BATS && !is_derby_or_practice()) {
        run_align_script();
        reset_fielders_to_positions();
    }
    post_event_next(169);
}

// Asks the bullpen script for a reliever while the human bats, which is when the computer's side
// pitches. Returns 1 after a change and 0 otherwise.
uint32_t cpu_bullpen_check() {
    if (program_state != PS_HUMAN_BATS) return 0;
    const uint16_t batter = batter_actor ? batter_actor->motion->player_id : NO_PLAYER;
    const uint16_t pitcher = pitcher_actor ? pitcher_actor->motion->player_id : NO_PLAYER;
    const int32_t reliever = run_bullpen_script(batter, pitcher, 0);
    if (reliever != -1) {
        // The line-up changes first, because assign_fielders_to_actors finds the new pitcher by
        // looking it up; sprites and stances are then refreshed for the new ids.
        change_fielder_position(static_cast<uint16_t>(reliever));
        note_pitcher_change();
        assign_fielders_to_actors();
        load_team_sprite_sets();
        refresh_fielder_stances();
        return 1;
    }
    // Reached only when the pitcher stays; the change above loads the team sprite sets instead.
    load_batter_sprites(true);
    return 0;
}
