/*
 * Starts the game and fills in a match's options and records without going through the menus,
 * under a clock driven by frames and polls instead of real time. A caller installs the clock,
 * starts the game and then prepares the match. While it plays, SteppedClock and ClockAtPoll both
 * advance the shared clock_ms, and the wrapped game functions keep counts for the accessors. The
 * hash and the line score are read from live match state and change nothing.
 */
#include "tools/matchrun/matchrun_lib.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "foundation/frame.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/pc_input.h"
#include "foundation/sprites.h"
#include "foundation/startup.h"
#include "frontend/preferences.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "frontend/popups.h"
#include "onfield/count.h"
#include "onfield/random.h"
#include "onfield/scripts.h"
#include "sysapi/sysapi_input_test.h"
#include "sysapi/sysapi_kernel_test.h"

namespace {

uint32_t posted_calls;
uint8_t posted_mode;
uint32_t pause_calls;
uint8_t pause_player;
const char* line_up_popup;

std::thread::id game_thread;
uint32_t clock_ms = 1000;
uint32_t frame_ms = 33;
// Kept apart from polled_frame_start because clock reads and controller polls each notice a new
// frame for themselves; with one shared variable, whichever came first would hide the frame from
// the other.
uint32_t seen_frame_start = 0;
uint32_t reads_in_frame = 0;
uint32_t polled_frame_start = 0;

uint32_t SteppedClock() {
    if (std::this_thread::get_id() != game_thread) return clock_ms;
    if (frame_start_ms != seen_frame_start) {
        seen_frame_start = frame_start_ms;
        // Set from the frame's start, not added to the old time: a start of 1000 with 33 ms frames
        // gives 1033, however far polls had moved the clock.
        clock_ms = frame_start_ms + frame_ms;
        reads_in_frame = 0;
        return clock_ms;
    }
    constexpr uint32_t READS_OF_A_FRAME = 20000;
    // Lets a loop that reads the time without polling still reach its deadline: the first 20,000
    // repeat reads of a frame leave the clock alone, and each later one adds a millisecond.
    if (++reads_in_frame > READS_OF_A_FRAME) ++clock_ms;
    return clock_ms;
}

}  // namespace

// The game's posting and pause menu, counted on their way through (the link
// wraps them).
extern "C" void __real__Z17post_game_resultsh(uint8_t mode);
// The symbol carries the mangled name of post_game_results(uint8_t), so a change to that signature
// needs the same change here and in the __real_ declaration.
extern "C" void __wrap__Z17post_game_resultsh(uint8_t mode) {
    ++posted_calls;
    posted_mode = mode;
    __real__Z17post_game_resultsh(mode);
}
extern "C" void __real__Z10pause_menuh(uint8_t player);
extern "C" void __wrap__Z10pause_menuh(uint8_t player) {
    ++pause_calls;
    pause_player = player;
    __real__Z10pause_menuh(player);
}

// The message the line-up screen opens with (the screen's pop-up task takes it).
extern "C" void __real__Z17substitution_menuh(uint8_t player);
extern "C" void __wrap__Z17substitution_menuh(uint8_t player) {
    // A visit without a message keeps the earlier one. Only the pointer is stored, not the text.
    if (popup_message) line_up_popup = popup_message;
    __real__Z17substitution_menuh(player);
}

namespace matchrun {

uint32_t WindowParams(WNDCLASSA* wc, HostWindowParams* params) {
    return get_window_params(nullptr, nullptr, nullptr, 0, wc, params);
}

void UseSteppedClock(uint32_t ms) {
    game_thread = std::this_thread::get_id();
    frame_ms = ms;
    // Installed last, so that the first read already finds the game's thread and the frame length
    // set.
    sysapi::SetTimeSource(SteppedClock);
}

bool ClockAtPoll() {
    constexpr uint32_t POLL_MS = 10;
    const bool frame = frame_start_ms != polled_frame_start;
    // Without this step a wait inside one frame would see the same time at each poll; with it, a
    // 100 ms wait passes in about ten.
    if (!frame) clock_ms += POLL_MS;
    polled_frame_start = frame_start_ms;
    return frame;
}

void StartGame(bool second_pad) {
    if (second_pad) sysapi_test::AttachJoystick("Scripted pad", 2, 6, 1);
    program_state = PS_FRONT_END;
    reset_actors();
    init_scrn();
    get_player_profiles();
    Init_Stats_For_Season();
    alloc_work_buffers();
    bullpen_script_load();  // the computer's pitching changes, loaded by the shell start-up
    setup_plaque_area();
    get_shell_sprites(false);
    init_defaults();
    if (second_pad) {
        uint8_t kind = KIND_SIX_BUTTON;
        assign_controller(&kind, 2);
    }
}

void PrepareMatch(const MatchSettings& s) {
    game_options.team1 = static_cast<uint8_t>(s.team1);
    game_options.team2 = static_cast<uint8_t>(s.team2);
    // With no park given, clubs 28 and 29 wrap round to parks 0 and 1.
    game_options.park_team = static_cast<int8_t>(s.park >= 0 ? s.park : s.team1 % 28);
    game_options.human_players = static_cast<uint8_t>(s.humans);
    game_options.camera_speed = static_cast<uint8_t>(s.camera);
    game_options.hi_res = static_cast<uint8_t>(s.hi_res);
    game_options.view = static_cast<uint8_t>(s.view);
    visiting_side = 0;
    for (int side = 0; side < 2; ++side) {
        const int team = side == 0 ? s.team1 : s.team2;
        TeamGameRecord& r = team_game_records[side];
        r.lineup = season_record.season_lineups[team];
        std::memcpy(r.roster, season_record.season_rosters[team], sizeof r.roster);
    }
    // Has to follow the loop above, which would overwrite the changed line-up. The default of -1
    // changes neither side.
    if (s.no_pitcher == 0 || s.no_pitcher == 1) {
        TeamLineup& l = team_game_records[s.no_pitcher].lineup;
        for (uint8_t& slot : l.slot)
            if (slot == 1) slot = 19;
    }
    rng_seed = s.seed;
}

uint32_t PostedCalls() { return posted_calls; }
uint8_t PostedMode() { return posted_mode; }
uint32_t PauseCalls() { return pause_calls; }
uint8_t PausePlayer() { return pause_player; }
const char* LineUpPopup() { return line_up_popup ? line_up_popup : ""; }

uint64_t PositionHash() {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](int16_t v) {
        // Low byte first by shifting, so the hash doesn't depend on the machine's byte order.
        for (int b = 0; b < 2; ++b) {
            h ^= static_cast<uint8_t>(static_cast<uint16_t>(v) >> (8 * b));
            h *= 0x100000001b3ull;
        }
    };
    for (Actor* a = actor_list.head; a; a = a->next) {
        const uint16_t role = a->motion->role;
        if (!(role <= ROLE_BALL || role == ROLE_BATTER || role == ROLE_RUNNER)) continue;
        // The role goes in with the position, so two players trading places change the hash. The
        // order of the actor list counts as well.
        mix(static_cast<int16_t>(role));
        mix(a->motion->x);
        mix(a->motion->y);
        mix(a->motion->z);
    }
    return h;
}

void PrintLineScore() {
    std::printf("line score after %s %d:", half_inning == 0 ? "top" : "bottom", inning);
    for (int side = 0; side < 2; ++side) {
        unsigned runs = 0;
        std::printf(" side %d", side);
        for (uint8_t r : team_game_records[side].runs_by_inning) {
            std::printf(" %u", r);
            // Summed in an unsigned, so the total can pass the 255 that one inning's byte holds.
            runs += r;
        }
        std::printf(" = %u;", runs);
    }
    std::printf("\n");
}

}  // namespace matchrun
