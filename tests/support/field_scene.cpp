/*
 * Runs the on-field game code without the application shell and boils a run down to one hash. Open
 * starts the layers on a scratch folder and calls Configure, which puts the globals into a known
 * state; CreateMatchActors then builds the actors, and Frame moves them by one step and folds
 * their records, the events and the count into the hash. The game keeps its state in globals, so
 * the scene borrows several of them, and Close must hand them back before the scene's own storage
 * goes. Sound runs on a separate clock that moves only through StepSound.
 */
#include "tests/support/field_scene.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

#include "engine/platform/dsdrv.h"
#include "engine/platform/tasks.h"
#include "engine/platform/timers.h"
#include "foundation/decomp.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"
#include "match/banners.h"
#include "match/game_frame.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "frontend/derby.h"
#include "onfield/actor_pass.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/launch.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/runner_ai.h"
#include "onfield/scripts.h"
#include "onfield/pitch.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/side_change.h"
#include "onfield/umpires.h"
#include "onfield/walls.h"
#include "sysapi/mixer.h"
#include "sysapi/sysapi_kernel_test.h"
#include "tests/support/test_env.h"
#include "tests/support/wall_fixture.h"
#include "tools/wavwrite/wavwriter.h"

namespace fieldrig {

namespace {

// Moves only in StepSound, by one refill period at a time, so game code that asks for the time
// gets the same answer throughout a run of frames. Opening another scene doesn't set it back.
uint32_t rig_clock = 1000000;
uint32_t Clock() { return rig_clock; }

// The standard starting value and multiplier of the 64-bit FNV-1a hash; changing either changes
// all the golden values.
constexpr uint64_t FNV_OFFSET = 14695981039346656037ull, FNV_PRIME = 1099511628211ull;

// The on-field globals a match starts from.
void ResetPlay() {
    // Globals outlive a scene, so whatever is left out here carries over from an earlier test in
    // the same process and can make a trace depend on test order. A new on-field global belongs in
    // this list.
    reset_actors();
    reset_event_lists();
    reset_cameras();
    reset_sim_steps();
    reset_ballpark_walls();
    balls = strikes = outs = 0;
    hit_by_pitch = 0;
    play_call_code = 0;
    foul_calls_enabled = 1;
    flyout_fielder = nullptr;
    play_state = 0;
    play_phase = 0;
    outs_on_play = 0;
    ball_view_state = 1;
    ticks_since_contact = 0;
    pending_run = {NO_PLAYER, 0, 0};
    ball_has_bounced = 0;
    pitch_crossed_plate = 0;
    ball_path_count = 0;
    flight_tick = flight_tick_companion = 0;
    recording_path = 0;
    path_event_point = -1;
    path_event_code = 0;
    wind_drift = {};
    std::memset(ball_path, 0, sizeof ball_path);
    std::memset(catch_candidates, 0, sizeof catch_candidates);
    std::memset(fielder_assignment, 0, sizeof fielder_assignment);
    std::memset(fielder_alt_assignment, 0, sizeof fielder_alt_assignment);
    relay_throw = 0;
    relay_man_role = 0;
    throw_receiver_role = 0;
    predicted_landing = {};
    released_pitch = {};
    pitch_request = {PITCH_NONE_CHOSEN, 0, 0, 0};
    pitch_ticks = 0;
    match_ticks = 0;
    pitch_count = 0;
    derby_over = 0;
    derby_inning = 0;
    derby_innings = 1;
    catcher_sign = 0;
    reset_stamina_pointer();
    set_ball_holder(nullptr);
    hide_all_banners();
    batting_side = 0;
    inning = 1;
    half_inning = 0;
    visiting_side = 0;
    // The ball's, the batter's and the runners' own state.
    for (uint16_t& o : base_occupants) o = NO_PLAYER;
    plate_crossing_point = {};
    ball_phase = 0;
    practice_wait = 0;
    for (Actor*& t : trail_balls) t = nullptr;
    ball_batted = 0;
    batter_offered = 0;
    swing_tick = contact_tick = 0;
    plate_cross_new = 0;
    swing_allowed = 0;
    bunt_contact = 0;
    batter_idle_delay = 0;
    batter_contact_bonus = batter_power_bonus = 0;
    flight_flags = 0;
    contact_result = {};
    play_record.caught_fly = 0;
    for (int k = 0; k < 4; ++k) clear_runner_slot_bytes(k);
    reset_runner_flags();
    steal_call = -1;
    first_and_third = 0;
    runners_stay = 0;
    fly_catch_expected = 0;
    fly_ticks_left = 0;
    for (int32_t& d : runner_decisions) d = 0;
    std::memset(derby_home_runs, 0, sizeof derby_home_runs);
    std::memset(derby_longest, 0, sizeof derby_longest);
    std::memset(human_hitter, 0, sizeof human_hitter);
    derby_outs_left = 0;
    derby_distance = 0;
}

// A square wave in 16-bit mono. Only the high byte of a sample is written, giving +0x4000 for 25
// samples and -0x4000 for the next 25, so a period is 50 samples, or 441 Hz at 22050. The length
// is 22050 samples x 2 bytes x 2 seconds = 88200 bytes.
std::vector<uint8_t> Effect() {
    wavwrite::Wave w;
    w.format = {22050, 1, 16};
    w.pcm.assign(22050 * 2 * 2, 0);  // two seconds: the voice keeps its sample while it plays
    for (size_t i = 0; i < w.pcm.size(); i += 2) w.pcm[i + 1] = (i / 2) % 50 < 25 ? 0x40 : 0xC0;
    return wavwrite::GameFile(w);
}

void CopyFile(const std::string& from, const std::string& to) { ioenv::WriteFile(to, ioenv::ReadFile(from)); }

// Throws, so that a failed step ends the set-up there instead of letting the later steps run on
// layers that didn't start.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("field scene: ") + what);
}

// The team of a side: side 0 is the first club of the options.
int TeamOf(int side) { return side == 0 ? game_options.team1 : game_options.team2; }

}  // namespace

// Gives the sprite sets blank frames with the layout's sizes, so code that asks for a picture's
// width or height works without artwork. The global sets point into `tables`, which therefore has
// to outlive their use and must not be resized meanwhile.
void LoadNominalSpriteSets(std::vector<std::vector<SpriteImage>>* tables) {
    tables->assign(SPRITE_SETS, {});
    for (int i = 0; i < SPRITE_SETS; ++i) {
        SpriteSet& s = sprite_sets[i];
        const SprSetLayout& layout = SPR_SETS[i];
        SpriteImage frame{};
        frame.width = static_cast<uint16_t>(layout.w);
        frame.height = static_cast<uint16_t>(layout.h);
        (*tables)[size_t(i)].assign(size_t(layout.frames), frame);
        s.name = layout.name;
        // The outer vector got its full length before the loop, so this pointer stays good while
        // the later sets are filled.
        s.frames = (*tables)[size_t(i)].data();
        s.frame_count = static_cast<uint16_t>(layout.frames);
        // Interface sets have frames but count as not loaded; the others count as loaded in full.
        s.loaded = spr_interface_set(i) ? 0 : static_cast<uint16_t>(layout.frames);
        s.nominal_width = static_cast<uint16_t>(layout.w);
        s.nominal_height = static_cast<uint16_t>(layout.h);
    }
}

// Starts the ball 36 above the origin with whole-unit velocities; the fractions are cleared so
// that leftovers of an earlier flight can't bend this one. It only sets the ball going: Batted
// does the rest of the change from pitch to play.
void LaunchBattedBall(int16_t vx, int16_t vy, int16_t vz) {
    set_actor_position(ball_actor, 0, 36, 0);
    ActorMotion& b = *ball_actor->motion;
    b.vel_x = vx;
    b.vel_y = vy;
    b.vel_z = vz;
    b.vel_frac_x = b.vel_frac_y = b.vel_frac_z = 0;
    b.action = BALL_BATTED;
    ball_has_bounced = 0;
    flight_tick = 0;
}

void FieldScene::Open() {
    // The clock and the mixer are taken over before any layer starts, so none of them begins on
    // real time.
    sysapi::SetTimeSource(Clock);
    sysapi::mixer::SetManualClock(true);
    Check(ioenv::StartLayers() == ENG_OK, "memory, tasks and the file layer");
    root_ = dir_.path() + "/";
    Check(ioenv::MountHostDriver("PC:", root_.c_str(), 2) == ENG_OK, "the scratch PC: folder");
    Check(TM_SetUp() == ENG_OK, "the timers");
    TM_LockTasks();
    stream_hold_reset();
    // The three stats files and the decompression buffer are put in place before
    // get_player_profiles is called.
    const std::string stats = testenv::BinaryDir() + "/game/stats/";
    for (const char* f : {"ROST_010.nam", "ROST_010.gst", "ROST_010.pst"}) CopyFile(stats + f, root_ + "stats/" + f);
    decomp_.assign(4096, 0);
    // The global only borrows the vector's storage, which is why Close sets it back to null.
    decomp_buffer = decomp_.data();
    decomp_buffer_size = decomp_.size();
    get_player_profiles();
    std::memset(&prefs_head, 0, sizeof prefs_head);
    // The players' pad pointers are aimed at the scene's own pads, which SetPad can fill. The old
    // pointers are kept for Close, since these would dangle once the scene is gone.
    saved_pads_ = {player_one_pad, player_two_pad};
    player_one_pad = &pad_one_;
    player_two_pad = &pad_two_;
    SetUpSpriteSets();
    Configure(Settings{});
}

// Takes things down roughly in reverse: actors, pitching lines, sound and names go while the
// memory layer still runs, and the layers stop after them.
void FieldScene::Close() {
    destroy_actors();
    reset_ballpark_walls();
    // The records are globals, so the pointers are cleared as well as freed; otherwise the next
    // scene would find lines from a heap that no longer exists.
    for (int s = 0; s < 2; ++s)
        for (PitchingLine*& line : team_game_records[s].pitching) {
            if (line) MEM_Free(line);
            line = nullptr;
        }
    // The sets still point into the scene's frame tables, so the saved ones go back before those
    // are destroyed.
    for (int i = 0; i < SPRITE_SETS; ++i) sprite_sets[i] = saved_sets_[size_t(i)];
    if (sound_up_) {
        sfx_bank_free();
        sound_shutdown();
        stream_system_shutdown();
    }
    player_one_pad = saved_pads_[0];
    player_two_pad = saved_pads_[1];
    free_player_names();
    decomp_buffer = nullptr;
    decomp_buffer_size = 0;
    game_options = GameOptions{};
    TM_UnlockTasks();
    TM_ShutDown();
    ioenv::StopLayers();
    sysapi::mixer::SetManualClock(false);
    sysapi::SetTimeSource(nullptr);
}

void FieldScene::SetUpSpriteSets() {
    // The copy has to be taken before the nominal sets overwrite the globals.
    saved_sets_.assign(sprite_sets, sprite_sets + SPRITE_SETS);
    LoadNominalSpriteSets(&frame_tables_);
}

// Can be called again within a scene to start another run. It builds no actors, so
// CreateMatchActors has to follow it, and walls other than the default circle must be set after
// it.
void FieldScene::Configure(const Settings& s) {
    settings_ = s;
    ResetPlay();
    std::memset(&game_options, 0, sizeof game_options);
    game_options.team1 = s.team1;
    game_options.team2 = s.team2;
    game_options.season_length = 1;
    game_options.park_team = s.park;
    game_options.camera_speed = s.camera_speed;
    game_options.ScreenMode = s.screen_mode;
    game_options.hi_res = s.screen_mode == 1;
    game_options.wind = s.wind;
    // The season tables are built in season mode and in the front end, whatever mode the settings
    // ask for. The wanted mode is set right after; the wanted program state waits until
    // CreateMatchActors has fetched the line-ups.
    game_mode = GM_SEASON;
    program_state = PS_FRONT_END;
    std::memset(&season_record, 0, sizeof season_record);
    Init_Stats_For_Season();
    game_mode = s.game_mode;
    // Seeded after the season tables are built, so draws made there can't shift the run's
    // sequence.
    rng_seed = s.seed;
    pad_one_ = Pad{};
    pad_two_ = Pad{};
    // A poll in an earlier play (the derby panel's) points the players at the ports.
    player_one_pad = &pad_one_;
    player_two_pad = &pad_two_;
    UseWalls(wallfix::Circle(2700, 36));
    // The device starts at most once in a scene, and a later Configure without sound leaves it
    // running. All effects get the same tone, so they can be told apart only by their sample
    // pointers, as EffectOf does.
    if (s.sound && !sound_up_) {
        for (int id = 0; id < SFX_COUNT; ++id) ioenv::WriteFile(root_ + "sfx/" + sfx_names[id], Effect());
        Check(sound_startup() == ENG_OK && sound_device, "the sound device");
        Check(sfx_bank_load() == static_cast<uint32_t>(SFX_COUNT), "the effects");
        sound_up_ = true;
    }
    // The hash starts afresh, so a golden value covers just the frames since the last Configure.
    // The first of them takes STEP_1 as its previous step.
    hash_ = FNV_OFFSET;
    frames_ = 0;
    last_step_ = STEP_1;
}

// Writes the profile to the scratch folder and has the game load it from there. A park outside 0
// to 27, such as 28 or -1, is written as park 12 while the loader gets the number unchanged, so
// the two must agree on that fallback.
void FieldScene::UseWalls(const std::vector<bndw::Point>& points) {
    reset_ballpark_walls();
    wallfix::WriteProfile(root_, settings_.park < 0 || settings_.park > 27 ? 12 : settings_.park, points);
    load_ballpark_walls(settings_.park);
}

// Takes the update routine from the nine fielders, for tests where they should stay put. It lasts
// until CreateMatchActors makes new ones, so call it after that.
void FieldScene::StillFielders() {
    for (int role = 1; role <= 9; ++role)
        if (Actor* f = Fielder(role)) f->update = nullptr;
}

// Builds the whole cast for the teams in the settings. Trace walks the actor list, so the order of
// the add_actor calls can affect the hash: moving one may change golden values though the play is
// the same.
void FieldScene::CreateMatchActors() {
    destroy_actors();
    // The sides' line-ups and rosters, from the season's tables, into the match records.
    program_state = PS_FRONT_END;
    for (int side = 0; side < 2; ++side) {
        TeamGameRecord& r = team_game_records[side];
        r = TeamGameRecord{};
        r.lineup = *store_lineup(TeamOf(side), side);
        std::memcpy(r.roster, store_roster(TeamOf(side), side), sizeof r.roster);
    }
    program_state = settings_.program_state;
    for (int side = 0; side < 2; ++side)
        alloc_pitching_lines(team_game_records[side].pitching, &team_game_records[side].stamina, TeamOf(side), nullptr,
                             side);

    // Roles without a routine of their own here take the role table's.
    auto upd = [](int role) { return actor_role(role)->update; };
    for (Actor*& r : runner_slots) r = add_actor(ROLE_RUNNER, 100, runner_update);
    // The action number doubles as the slot: 121 to 125 fill slots 0 to 4, as 194 to 197 fill help
    // slots 0 to 3 below.
    for (uint16_t a = 121; a <= 125; ++a)
        marker_slots[a - 121] = add_actor(ROLE_RUNNER_MARKER, a, upd(ROLE_RUNNER_MARKER));
    derby_status_actor = add_actor(ROLE_DERBY_STATUS, 100, upd(ROLE_DERBY_STATUS));
    pause_panel_actor = add_actor(ROLE_PAUSE_PANEL, 100, upd(ROLE_PAUSE_PANEL));
    hidden_overlay_actor = add_actor(27, 100, upd(27));
    batter_card_actor = add_actor(ROLE_BATTER_CARD, 100, upd(ROLE_BATTER_CARD));
    score_panel_actor = add_actor(41, 82, upd(41));
    due_up_actor = add_actor(42, 100, upd(42));
    wind_panel_actor = add_actor(43, 82, upd(43));
    distance_panel_actor = add_actor(44, 82, upd(44));
    batting_cursor_actor = add_actor(24, 100, upd(24));
    swing_gauge_actor = add_actor(37, 100, upd(37));
    for (uint16_t a = 194; a <= 197; ++a)
        help_overlay_slots[a - 194] = add_actor(ROLE_HELP_OVERLAY, a, upd(ROLE_HELP_OVERLAY));
    line_score_actor = add_actor(ROLE_LINE_SCORE, 100, upd(ROLE_LINE_SCORE));
    pitcher_actor = add_actor(ROLE_PITCHER, 82, upd(ROLE_PITCHER));
    pitch_cursor_actor = add_actor(15, 0, upd(15));
    pitch_meter_actor = add_actor(16, 82, upd(16));
    signals_actor = add_actor(31, 82, upd(31));
    pitcher_box_actor = add_actor(ROLE_PITCHER_BOX, 82, upd(ROLE_PITCHER_BOX));
    count_box_actor = add_actor(19, 100, upd(19));
    face_actor = add_actor(20, 100, upd(20));
    diamond_actor = add_actor(22, 82, upd(22));
    radar_gun_actor = add_actor(21, 100, upd(21));
    for (Actor*& b : banner_slots) b = add_actor(ROLE_BANNER, 100, upd(ROLE_BANNER));
    // Stored through the role table's pointer, which is where Fielder looks them up.
    for (int role : {7, 8, 9, 5, 1}) *actor_role(role)->global = add_actor(static_cast<uint16_t>(role), 82, upd(role));
    catcher_mitt_actor = add_actor(ROLE_CATCHER_MITT, 82, upd(ROLE_CATCHER_MITT));
    for (int role : {3, 4, 6}) *actor_role(role)->global = add_actor(static_cast<uint16_t>(role), 82, upd(role));
    fielder_marker_actor = add_actor(ROLE_FIELDER_MARKER, 82, upd(ROLE_FIELDER_MARKER));
    for (int u = 0; u < 4; ++u) umpire_actors[u] = add_actor(static_cast<uint16_t>(ROLE_UMPIRE_HOME + u), 82, umpire_update);
    ball_pointer_actor = add_actor(ROLE_BALL_POINTER, 201, upd(ROLE_BALL_POINTER));
    batter_actor = add_actor(ROLE_BATTER, 100, batter_update);
    ball_actor = add_actor(ROLE_BALL, 14, ball_update);
    ball_shadow_actor = add_actor(ROLE_BALL_SHADOW, 82, ball_shadow_update);
    catch_marker_actor = add_actor(ROLE_CATCH_MARKER, 100, catch_marker_update);

    // Players and spots.
    const int fielding = (batting_side & 1) ^ 1;
    // Everyone starts without a player; the fielders and the batter get theirs below, and runners
    // get one from PlaceRunner.
    for (Actor* a = actor_list.head; a; a = a->next) a->motion->player_id = NO_PLAYER;
    for (int role = 1; role <= 9; ++role) {
        Actor* f = Fielder(role);
        // Roles count from 1 and positions from 0, so role 1 asks for position 0. After Configure
        // side 0 bats, so these players come from side 1, which is team2. A negative id means
        // nobody was found and becomes NO_PLAYER.
        const int16_t id = lineup_player_at_position(TeamOf(fielding), role - 1, fielding);
        f->motion->player_id = id < 0 ? NO_PLAYER : static_cast<uint16_t>(id);
        int16_t x = 0, z = 0;
        fielder_home_spot(f, &x, &z);
        set_actor_position(f, x, 0, z);
        stop_at_position(f);
    }
    for (int u = 0; u < 4; ++u) {
        int16_t x, z;
        get_role_home_spot(umpire_actors[u], &x, &z);
        set_actor_position(umpire_actors[u], x, 0, z);
    }
    // Stamina follows the fielding side's record, except in the derby and practice, where the
    // pointer is reset again.
    stamina_pointer = &team_game_records[fielding].stamina;
    if (is_derby_or_practice()) reset_stamina_pointer();
    // The batter's id goes in before his side is set, and the side before the box offsets are
    // asked for, so each call sees the result of the one before.
    batter_actor->motion->player_id = current_batter_id();
    set_batter_side();
    int16_t bx, bz;
    batter_box_offsets(batter_actor, &bx, &bz);
    set_actor_position(batter_actor, bx, 0, bz);
    stop_at_position(batter_actor);
    batter_actor->motion->action = 83;
    set_actor_position(ball_actor, 513, 72, 513);
    reset_play_record();
    set_strike_zone();
    set_actor_shading();
}

Actor* FieldScene::Fielder(int role) const { return *actor_role(role)->global; }

// Puts a runner at rest on a base, as a batter who came up earlier. His start and current base
// codes are equal, both twice the base number: 2 for first, 6 for third.
Actor* FieldScene::PlaceRunner(int slot, int base) {
    Actor* r = runner_slots[slot];
    ActorMotion& m = *r->motion;
    const int batting = batting_side & 1;
    const TeamGameRecord& rec = team_game_records[batting];
    // Slot 0 is the man just before the batter, slot 1 the one before him. With batting_order 0,
    // slot 0 gives (0 + 8 - 0) % 9 = 8, the last in the order; with 3, slot 2 gives 9 % 9 = 0.
    // Adding 8 keeps the sum from going negative.
    m.player_id = rec.lineup.id[(rec.batting_order + 8 - slot) % 9];  // batters before the one at bat
    set_actor_position(r, base_spots_x[base], 0, base_spots_z[base]);
    stop_at_position(r);
    m.base_code = static_cast<uint8_t>(base * 2);
    m.start_base_code = m.base_code;
    m.action = 80;
    show_actor(r);
    return r;
}

// Flies the ball ahead of time on a copy of its motion, so the path is recorded while the real
// ball stays where it was launched. Stops when the copy comes to rest or after `limit` steps; a
// ball with no velocity gives 0 steps and no codes.
FieldScene::RecordedFlight FieldScene::RecordToRest(int limit) {
    Actor copy = *ball_actor;
    ActorMotion motion = *ball_actor->motion;
    copy.motion = &motion;
    recording_path = 1;
    flight_tick = flight_tick_companion = 0;
    ball_path_count = 0;
    path_event_point = -1;
    path_event_code = 0;
    begin_prediction();
    RecordedFlight out{0, 0};
    while (!velocity_is_zero(&copy) && out.steps < limit) {
        // Gathers the step results as a bit set: a result of 3 sets bit 3, value 8. Results
        // therefore have to stay below 32.
        out.codes |= 1u << actor_physics_step(&copy);
        ++out.steps;
    }
    end_prediction();
    recording_path = 0;
    // The rehearsal used the same globals as a real flight, so the bounce flag and tick go back to
    // zero for the ball itself. The recorded path and its event are kept.
    ball_has_bounced = 0;
    flight_tick = 0;
    return out;
}

void FieldScene::View(int preset) {
    const CameraView& v = camera_presets[preset];
    camera_set(v.x, v.y, v.z, v.pitch, 0, v.yaw, 0, v.roll, 0, v.fov, 0);
}

// `pressed` is taken as given, not worked out from `held`, and Frame doesn't clear it, so a single
// press needs another call with 0 before the next frame. `changed` is the difference from the last
// call: 0b0011 then 0b0110 gives 0b0101.
void FieldScene::SetPad(Pad& pad, uint32_t held, uint32_t pressed) {
    pad.previous = pad.current;
    pad.current = held;
    pad.pressed = pressed;
    pad.changed = held ^ pad.previous;
}

// The lists are swapped first, so events posted for the next frame are current when the actors
// update. The step is stored together with the one before it, and the trace is taken last, when
// the actors have moved.
void FieldScene::Frame(Step step) {
    swap_event_lists();
    physics_step = {step.ticks, step.fraction, last_step_.ticks, last_step_.fraction};
    last_step_ = step;
    match_ticks += static_cast<uint32_t>(frame_ticks());
    update_actors();
    ++frames_;
    Trace();
}

// `done` is asked after a frame, so at least one frame runs when the limit is positive. A return
// of 3 means it held after the third. A return of `limit` can also mean it never held, so callers
// who care should test the condition themselves.
int FieldScene::RunUntil(const std::function<bool()>& done, Step step, int limit) {
    for (int n = 1; n <= limit; ++n) {
        Frame(step);
        if (done()) return n;
    }
    return limit;
}

void FieldScene::RunFrames(int n, Step step) {
    for (int i = 0; i < n; ++i) Frame(step);
}

int FieldScene::PitchFrames(const std::function<bool()>& done, int limit) {
    return RunUntil(
        [&] {
            // Posted after a frame for the one that follows, so the first frame runs without this
            // event unless the caller posted it, and one is still queued when the run ends.
            post_event_next(89);
            return done();
        },
        STEP_1, limit);
}

// Turns a launched ball into a live play. The launch must come first, because the path is recorded
// from the ball's present motion. All fielders are told to hold, so assignments made before this
// call are lost.
void FieldScene::Batted() {
    RecordToRest();
    ball_batted = 1;
    ball_owner_role = ROLE_BATTER;
    play_phase = 3;
    batter_to_runner();
    for (uint32_t& a : fielder_assignment) a = ASSIGN_HOLD;
}

// Hits the ball from the origin towards a fielder, turned by `degrees`. With him at (300, 400) and
// speed 50, k is 50 / 500 = 0.1 and the velocity (30, 40); at 90 degrees it is about (-40, 30).
// Fractions are cut off, and he can't stand at the origin, since his distance is the divisor.
void FieldScene::BallAtFielder(int role, double speed, int16_t vy, double degrees, bool cover_first) {
    const ActorMotion& m = *Fielder(role)->motion;
    const double k = speed / std::hypot(static_cast<double>(m.x), static_cast<double>(m.z));
    const double c = std::cos(degrees * std::numbers::pi / 180), sn = std::sin(degrees * std::numbers::pi / 180);
    LaunchBattedBall(static_cast<int16_t>(m.x * k * c - m.z * k * sn), vy,
                     static_cast<int16_t>(m.x * k * sn + m.z * k * c));
    Batted();
    // Set after Batted, which puts everyone on hold, and before the fielders react. Index 2 is
    // role 3, so for that role `cover_first` replaces going for the ball.
    fielder_assignment[role - 1] = ASSIGN_GO_FOR_BALL;
    if (cover_first) fielder_assignment[2] = ASSIGN_COVER_FIRST;
    fielders_react_to_contact();
}

// Moves sound on by one refill period: the mixer plays that many samples, the clock gains the same
// time, and then the refill and the other tasks run. A period of 20 ms would be 441 samples. Frame
// doesn't do this, so sound tests call both.
void FieldScene::StepSound() {
    sysapi::mixer::Step(22050 * DS_REFILL_MS / 1000);
    rig_clock += DS_REFILL_MS;
    DS_RefillTask(DS_GetRefillTask());
    TSK_Run();
}

namespace {
int EffectOf(const AudVoice* v) {
    for (int id = 0; id < SFX_COUNT; ++id)
        if (v->sample == sfx_bank[id]) return id;
    return -1;
}
}  // namespace

bool FieldScene::EffectPlaying(int id) const {
    if (!sound_device) return false;
    // The voices form a ring whose head sits in the device, so the walk ends on coming back to it.
    // The cast relies on the list node being at the start of a voice.
    for (ListNode* n = sound_device->voices.next; n != &sound_device->voices; n = n->next) {
        const auto* v = reinterpret_cast<AudVoice*>(n);
        if (v->group == AUD_GROUP_FREE && AUD_VoicePlaying(const_cast<AudVoice*>(v)) && EffectOf(v) == id) return true;
    }
    return false;
}

int FieldScene::QueuedEffectPlaying() const {
    if (!sound_device) return -1;
    for (ListNode* n = sound_device->voices.next; n != &sound_device->voices; n = n->next) {
        auto* v = reinterpret_cast<AudVoice*>(n);
        // Only the first playing voice of the playlist group is looked at; -1 means none plays, or
        // its sample isn't in the bank.
        if (v->group == static_cast<int32_t>(PLAYLIST_GROUP) && AUD_VoicePlaying(v)) return EffectOf(v);
    }
    return -1;
}

void FieldScene::Mix(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    // FNV-1a: xor the byte in, then multiply, with the product wrapping at 64 bits. The order of
    // the bytes matters, so the order of the Mix calls does too.
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * FNV_PRIME;
}

namespace {
// The match overlays only show the play: their records stay out of the trace.
bool is_match_overlay(uint16_t role) {
    // Both ends of the ranges count. A role added here drops out of the trace, which changes the
    // golden values of runs where such an actor exists.
    return role == 13 || (role >= 15 && role <= 24) || role == 28 || role == 30 || role == 31 ||
           (role >= 37 && role <= 44);
}
}  // namespace

// Hashes whole records byte by byte, so a new field or another layout changes the golden values
// even when the play doesn't. For a hash to repeat, the records must hold no addresses and no
// unset padding.
void FieldScene::Trace() {
    for (const Actor* a = actor_list.head; a; a = a->next) {
        if (is_match_overlay(a->motion->role)) continue;
        Mix(a->motion, sizeof *a->motion);
        Mix(a->sequence, sizeof *a->sequence);
    }
    const GameEventLists& e = game_events;
    // The low bit picks the current list and flipping it gives the next one: with `current` at 1,
    // list 1 is hashed first, then list 0. Only the filled entries go in, so stale events beyond
    // the counts have no effect.
    const int now = e.current & 1;
    Mix(e.list[now], e.count_now * sizeof(GameEvent));
    Mix(e.list[now ^ 1], e.count_next * sizeof(GameEvent));
    const uint8_t count[3] = {balls, strikes, outs};
    Mix(count, sizeof count);
}

}  // namespace fieldrig
