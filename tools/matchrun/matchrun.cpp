// matchrun: one match through start_3d_game, headless on a stepped clock,
// with the scripted pad as player one's controller.
//   --mode N            game mode (2 exhibition unless told); the derby (4) is set
//                       up as TATER does, FILL choosing its hitters, and RESUME
//                       passes its standings between rounds
//   --team1 N --team2 N the clubs of side 0 and side 1
//   --park N            the park's club
//   --seed N            rng_seed at the start (of a network game: the creator's),
//                       and the scripted pad's own generator from it
//   --frames N          the leave button at frame N (the match ends)
//   --frame-ms N        milliseconds a frame takes (33)
//   --script TEXT       presses by poll: "12:pitch,40:leave"
//   --play              pitch and bat by the driver's own choices
//                       (the tally of pitches and the pad's swings at the end)
//   --innings N         the leave button at the first pitch after inning N
//   --humans N          1 or 2; --camera N 0..2; --hi-res 0/1; --view 0/1; --wind 0/1
//   --batter-skill N    player one's batting skill (1 T-BALL, 2 FARM, 3 THE SHOW)
//   --pitcher-skill N   both players' pitching skill (0 MEAT, 1 ROOKIE, 2 ACE)
//   --help-count N      the pitching help's count (how many pitches it helps with)
//   --tutor 0/1         the TUTOR option (the pitching help in pitching practice)
//   --second-pad        a second controller, player two's ("N:leave@2" presses it)
//   --net create|join   a network game through the network menu's CREATE or JOIN
//                       (the discovery address and port from QM_DPLAY_ADDRESS/_PORT)
//   --frame-script TEXT player one's presses by frame of the match, not by poll
//                       (a network set-up polls as long as the peer takes)
//   --quiet             no per-frame trace
//   --commentary 0/1    the COMMENTARY option (on unless told)
//   --speech            keep the speech stream: its clips play in real time, so the
//                       frames the flow waits on speech depend on the machine
// A harness of the innings loop, until play ends halves by itself:
//   --end-halves N      every half ends after N frames (three outs)
//   --runs A,B,...      the runs of each half in turn, scored as it ends
//   --harness-halves N  only the first N halves are ended so; the rest are played
//   --retire-halves N   the same, but the side is retired after N frames and the
//                       play flow ends the half (the line score, DUE UP)
//   --quit-at N         QUIT GAME at frame N
//   --no-pitcher SIDE   that side's line-up has nobody at the pitcher's position
//   --shots DIR --at N,N,...  pictures of the screen at those frames
//   --overlays DIR      with --at: each overlay's own picture at those frames
// Run it in the game folder (it reads vid.INI and the game's files there).
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/image_buffer.h"
#include "foundation/fatal.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/stream.h"
#include "foundation/startup.h"
#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "match/network.h"
#include "league/match_stats.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "match/match_setup.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "match/network.h"
#include "frontend/network_menu.h"
#include "match/pause_menu.h"
#include "match/replay.h"
#include "frontend/popups.h"
#include "foundation/display.h"
#include "foundation/blit.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/count.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "tests/support/picture.h"
#include "tools/matchrun/matchrun_lib.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

struct Settings {
    matchrun::MatchSettings match;
    uint32_t frames = 0;
    uint32_t frame_ms = 33;
    scriptpad::Script script, frame_script;
    bool quiet = false;
    int commentary = 1;
    bool speech = false;
    bool second_pad = false;
    const char* shots = nullptr;
    const char* overlays = nullptr;
    std::vector<uint32_t> shot_at;
    uint32_t end_halves = 0;
    uint32_t harness_halves = 0;  // 0: every half
    bool retire = false;  // end_halves through the play flow's side retired
    std::vector<uint32_t> runs;
    uint32_t quit_at = 0;
    uint32_t innings = 0;
    int wind = -1;  // the WIND option; -1 leaves it as the set-up made it
    std::string net;  // "create" or "join"
    int batter_skill = -1, help_count = -1, tutor = -1;  // -1 leaves them as the set-up made them
    int pitcher_skill = -1;
};

std::vector<uint32_t> NumberList(const std::string& list);

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "matchrun: %s\n", why);
    std::exit(2);
}

long Number(const char* text) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 0);
    if (!*text || *end) Usage("not a number");
    return v;
}

std::vector<uint32_t> NumberList(const std::string& list) {
    std::vector<uint32_t> out;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        out.push_back(static_cast<uint32_t>(Number(list.substr(at, end - at).c_str())));
        at = end + 1;
    }
    return out;
}

// The game's generator is a shift register: seed 2k starts where seed k is one
// draw later, so the first draw one game makes and the other does not brings
// them in step. The pad's choices, drawn from its own generator, then differ
// by seed as well.
uint16_t PadSeed(uint16_t seed) {
    uint32_t x = (seed ^ 0x1D2Cu) * 0x9E3779B1u;
    x ^= x >> 15;
    const uint16_t mixed = static_cast<uint16_t>(x ^ (x >> 16));
    return mixed ? mixed : 0x1D2C;
}

Settings Parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        auto next = [&]() -> const char* {
            if (!more) Usage("a value is missing");
            return argv[++i];
        };
        if (a == "--mode") s.match.mode = static_cast<uint8_t>(Number(next()));
        else if (a == "--team1") s.match.team1 = static_cast<int>(Number(next()));
        else if (a == "--team2") s.match.team2 = static_cast<int>(Number(next()));
        else if (a == "--park") s.match.park = static_cast<int>(Number(next()));
        else if (a == "--seed") {
            s.match.seed = static_cast<uint16_t>(Number(next()));
            s.script.seed = PadSeed(s.match.seed);
        }
        else if (a == "--frames") s.frames = static_cast<uint32_t>(Number(next()));
        else if (a == "--frame-ms") s.frame_ms = static_cast<uint32_t>(Number(next()));
        else if (a == "--frame-script") {
            if (!scriptpad::ParseScript(next(), &s.frame_script)) Usage("the frame script is malformed");
        } else if (a == "--script") {
            if (!scriptpad::ParseScript(next(), &s.script)) Usage("the script is malformed");
        } else if (a == "--play") s.script.play = true;
        else if (a == "--humans") s.match.humans = static_cast<int>(Number(next()));
        else if (a == "--camera") s.match.camera = static_cast<int>(Number(next()));
        else if (a == "--hi-res") s.match.hi_res = static_cast<int>(Number(next()));
        else if (a == "--view") s.match.view = static_cast<int>(Number(next()));
        else if (a == "--quiet") s.quiet = true;
        else if (a == "--commentary") s.commentary = static_cast<int>(Number(next()));
        else if (a == "--speech") s.speech = true;
        else if (a == "--second-pad") s.second_pad = true;
        else if (a == "--shots") s.shots = next();
        else if (a == "--at") s.shot_at = NumberList(next());
        else if (a == "--overlays") s.overlays = next();
        else if (a == "--wind") s.wind = static_cast<int>(Number(next()));
        else if (a == "--net") {
            s.net = next();
            if (s.net != "create" && s.net != "join") Usage("--net takes create or join");
            s.match.mode = GM_NETWORK;
        }
        else if (a == "--batter-skill") s.batter_skill = static_cast<int>(Number(next()));
        else if (a == "--pitcher-skill") s.pitcher_skill = static_cast<int>(Number(next()));
        else if (a == "--help-count") s.help_count = static_cast<int>(Number(next()));
        else if (a == "--tutor") s.tutor = static_cast<int>(Number(next()));
        else if (a == "--end-halves") s.end_halves = static_cast<uint32_t>(Number(next()));
        else if (a == "--retire-halves") s.end_halves = static_cast<uint32_t>(Number(next())), s.retire = true;
        else if (a == "--runs") s.runs = NumberList(next());
        else if (a == "--harness-halves") s.harness_halves = static_cast<uint32_t>(Number(next()));
        else if (a == "--quit-at") s.quit_at = static_cast<uint32_t>(Number(next()));
        else if (a == "--innings") s.innings = static_cast<uint32_t>(Number(next()));
        else if (a == "--no-pitcher") s.match.no_pitcher = static_cast<int>(Number(next()));
        else Usage(("unknown argument " + a).c_str());
    }
    if (s.match.team1 < 0 || s.match.team1 >= TEAM_COUNT || s.match.team2 < 0 || s.match.team2 >= TEAM_COUNT) Usage("a club outside 0..29");
    if (s.frame_ms < 33) s.frame_ms = 33;  // the frame waits 33 ms whatever happens
    return s;
}

void Shot(const std::string& path) {
    DxImageLock lock{};
    if (!gfx_front || !DX_ImageBufferLock(gfx_front, &lock)) return;
    picture::SavePpm(path, static_cast<const uint8_t*>(lock.desc.lpSurface), lock.desc.dwWidth, lock.desc.dwHeight,
                     lock.desc.lPitch, lock.desc.ddpfPixelFormat.dwGBitMask == 0x07E0);
    DX_ImageBufferUnlock(gfx_front);
}

// Every shown 2D overlay's picture, through its palette, as
// "frame_<n>_role_<r>[_<k>].ppm" (k counts the role's other actors).
void OverlayShots(const std::string& dir, uint32_t frame) {
    DxImageLock lock{};
    bool rgb565 = true;
    if (gfx_front && DX_ImageBufferLock(gfx_front, &lock)) {
        rgb565 = lock.desc.ddpfPixelFormat.dwGBitMask == 0x07E0;
        DX_ImageBufferUnlock(gfx_front);
    }
    int seen[ACTOR_ROLES + 1] = {};
    for (Actor* a = actor_list.head; a; a = a->next) {
        const ActorRender* r = a->render;
        const uint8_t kind = r->render_kind;
        const int role = a->motion->role;
        if (!r->visible || !r->picture || (kind != 4 && kind != 6 && kind != 8) || role < 1 || role > ACTOR_ROLES)
            continue;
        const uint16_t* palette = shade_palettes[a->motion->shade & 7];
        const int w = r->picture_w, h = r->picture_h, pitch = (w + 3) & ~3;
        if (!palette || w <= 0 || h <= 0) continue;
        std::vector<uint16_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[size_t(y) * size_t(w) + size_t(x)] = palette[r->picture[y * pitch + x]];
        std::string name = dir + "/frame_" + std::to_string(frame) + "_role_" + std::to_string(role);
        if (seen[role]++) name += "_" + std::to_string(seen[role] - 1);
        picture::SavePpm(name + ".ppm", reinterpret_cast<const uint8_t*>(pixels.data()), w, h, w * 2, rgb565);
    }
}


constexpr uint32_t BIT_SELECT = 0x20000;

// The derby's standings between rounds are on the screen.
bool derby_standings_up() {
    if (game_mode != GM_DERBY || program_state != PS_FRONT_END || !menu_nodes.head) return false;
    const MenuItemDecl* first = menu_derby_standings[0];
    const MenuItemDecl* end = first;
    while (end->type) ++end;
    return menu_nodes.head->decl >= first && menu_nodes.head->decl < end;
}

// The match's next action by name; it is not run (it would rebuild a screen).
const char* next_action_name() {
    static const struct {
        NextAction action;
        const char* name;
    } names[] = {
        {return_to_season_menu, "return_to_season_menu"},
        {return_to_main_menu, "return_to_main_menu"},
        {return_to_main_menu_after_quit, "return_to_main_menu_after_quit"},
        {return_to_network_menu, "return_to_network_menu"},
        {show_derby_results, "show_derby_results"},
        {return_to_batting_practice, "return_to_batting_practice"},
        {return_to_pitching_practice, "return_to_pitching_practice"},
        {return_to_fielding_practice, "return_to_fielding_practice"},
    };
    for (const auto& n : names)
        if (n.action == next_action) return n.name;
    return next_action ? "another" : "none";
}

}  // namespace

uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams* params) {
    return matchrun::WindowParams(wc, params);
}

void AppExitHook() { app_exit_hook(); }

int AppMain(int argc, char** argv) {
    const Settings settings = Parse(argc, argv);
    matchrun::UseSteppedClock(settings.frame_ms);
    matchrun::StartGame(settings.second_pad);
    matchrun::PrepareMatch(settings.match);
    if (settings.match.mode == GM_DERBY) {
        // The derby as TATER sets it up: the set-up's choices, then FILL's hitters.
        derby_setup(0);
        fill_derby_hitters();
        rng_seed = settings.match.seed;
    }
    prefs_head.commentary = static_cast<uint8_t>(settings.commentary);
    AudioStream* kept_speech = nullptr;
    if (settings.wind >= 0) game_options.wind = static_cast<uint8_t>(settings.wind);
    if (settings.batter_skill >= 0) game_options.batter_skill_1 = static_cast<uint8_t>(settings.batter_skill);
    if (settings.pitcher_skill >= 0)
        game_options.pitcher_skill_1 = game_options.pitcher_skill_2 = static_cast<uint8_t>(settings.pitcher_skill);
    if (settings.help_count >= 0) game_options.pitching_help_count = static_cast<uint8_t>(settings.help_count);
    if (settings.tutor >= 0) game_options.tutor = static_cast<uint8_t>(settings.tutor);

    scriptpad::Driver driver(settings.script);
    uint8_t last_inning = 0, last_half = 255;
    uint32_t half_polls = 0, halves_ended = 0, frames = 0;
    // The pitches each side threw and how many were called balls.
    uint32_t pitches[2] = {0, 0}, called_balls[2] = {0, 0};
    bool pitch_was_in_flight = false;
    uint16_t last_balls = 0;
    // The pitchers each side sent to the mound and the longest at-bat in pitches.
    std::vector<uint16_t> pitchers[2];
    uint16_t longest_at_bat = 0;
    bool innings_over = false, decided = false, standings_shown = false;
    // The play states the last half went through, each change once.
    std::vector<int16_t> half_states;
    driver.on_poll = [&](uint32_t poll) {
        const bool frame_poll = matchrun::ClockAtPoll();
        // From the frame limit on, the leave button every other poll until a frame sees it.
        const bool stop = (settings.frames && frames >= settings.frames) || innings_over;
        const uint32_t leave = stop && poll % 2 ? scriptpad::BIT_LEAVE : 0u;
        if (!frame_poll) return leave;
        if (derby_standings_up()) {
            // The standings between rounds: RESUME (the cursor's item) on every other frame.
            if (!standings_shown) {
                standings_shown = true;
                std::printf("derby standings: round %u next, RESUME\n", derby_round + 1u);
            }
            return leave | (frames++ % 2 ? BIT_SELECT : 0u);
        }
        standings_shown = false;
        if (!settings.net.empty() && program_state == PS_FRONT_END) {
            // The waiting screens draw a number a frame: the creator's seed stays the one given.
            rng_seed = settings.match.seed;
            return 0u;
        }
        const uint32_t frame = frames++;
        if (!settings.speech && speech_stream) {
            stream_stop(speech_stream);
            kept_speech = speech_stream;
            speech_stream = nullptr;
        }
        if (frame == 0)
            std::printf("in the match: program_state %u, ScreenMode %u, display %ux%u\n", program_state,
                        game_options.ScreenMode, display_size.width, display_size.height);
        if (settings.quit_at && frame == settings.quit_at) quit_match = 1, match_abandoned = 1;  // as QUIT GAME
        // Retired halves count the frames of play only (not the side change's).
        const bool counting = !settings.retire || play_state == 23;
        const bool harnessed = !settings.harness_halves || halves_ended < settings.harness_halves;
        if (settings.end_halves && harnessed && !half_inning_over && half_inning <= 1 && counting &&
            ++half_polls >= settings.end_halves) {
            const uint32_t runs = halves_ended < settings.runs.size() ? settings.runs[halves_ended] : 0;
            team_game_records[batting_side & 1].runs_by_inning[inning_slot()] += static_cast<uint8_t>(runs);
            outs = 3;
            if (settings.retire)
                play_state = 2;  // the side retired
            else
                half_inning_over = 1;
            half_polls = 0;
            ++halves_ended;
        }
        // Once the flow has reached the game's end (11) the states are kept.
        const bool flow_over = !half_states.empty() && half_states.back() == 11;
        if (program_state == PS_HUMAN_BATS || program_state == PS_HUMAN_FIELDS || program_state == PS_TWO_HUMANS) {
            if (half_inning <= 1 && (inning != last_inning || half_inning != last_half)) {
                if (last_half <= 1) matchrun::PrintLineScore();
                last_inning = inning;
                last_half = half_inning;
                if (!flow_over) half_states.clear();
            }
            if (!flow_over && (half_states.empty() || half_states.back() != play_state)) half_states.push_back(play_state);
        }
        const int fielding = side0_batting() ? 1 : 0;
        if (settings.innings && inning > settings.innings && pitch_in_flight()) innings_over = true;
        if (game_over) decided = true;
        if (pitch_in_flight() && !pitch_was_in_flight) {
            ++pitches[fielding];
            if (pitch_count > longest_at_bat) longest_at_bat = pitch_count;
            const uint16_t id = pitcher_actor ? pitcher_actor->motion->player_id : NO_PLAYER;
            std::vector<uint16_t>& seen = pitchers[fielding];
            if (std::find(seen.begin(), seen.end(), id) == seen.end()) seen.push_back(id);
        }
        pitch_was_in_flight = pitch_in_flight();
        if (balls > last_balls) ++called_balls[fielding];
        last_balls = balls;
        if (!settings.quiet) {
            uint16_t runs0 = 0, runs1 = 0;
            get_runs_both_teams(&runs0, &runs1);
            std::printf("frame %u seed %04x ticks %u state %d count %u-%u outs %u score %u-%u hash %016" PRIx64 " replay %u\n",
                        frame, rng_seed, match_ticks, play_state, balls, strikes, outs, runs0, runs1, matchrun::PositionHash(),
                        replay_buffer ? replay_buffer->state : 0u);
        }
        uint32_t pressed = leave;
        for (const scriptpad::Press& p : settings.frame_script.presses)
            if (p.poll == frame && p.player == 1) pressed |= p.bits;
        if (settings.shots)
            for (uint32_t at : settings.shot_at)
                if (at == frame) Shot(std::string(settings.shots) + "/frame_" + std::to_string(frame) + ".ppm");
        if (settings.overlays)
            for (uint32_t at : settings.shot_at)
                if (at == frame) OverlayShots(settings.overlays, frame);
        return pressed;
    };
    driver.Attach();

    if (settings.net == "create") net_host_game();
    else if (settings.net == "join") net_join_game();
    else start_3d_game(settings.match.mode, NEW_GAME);

    driver.Detach();
    if (kept_speech) speech_stream = kept_speech;
    if (last_half <= 1) matchrun::PrintLineScore();
    std::printf("match over after %u frames: next %s, posted %u (mode %u), game_mode %u\n", frames,
                next_action_name(), matchrun::PostedCalls(),
                matchrun::PostedMode(), game_mode);
    if (settings.match.mode == GM_DERBY)
        std::printf("derby: %u hitters, round %u of %u, champion %d\n", derby_players, derby_round, derby_rounds,
                    static_cast<int>(derby_champion));
    std::printf("halves %u, inning %u, line-up visits %u, pop-up \"%s\", ScreenMode %u, display %ux%u, pauses %u\n",
                halves_ended, inning, substitution_menu_visits, matchrun::LineUpPopup(),
                game_options.ScreenMode, display_size.width, display_size.height, matchrun::PauseCalls());
    if (!half_states.empty()) {
        std::printf("the last half's play states:");
        const size_t from = half_states.size() > 12 ? half_states.size() - 12 : 0;
        for (size_t i = from; i < half_states.size(); ++i) std::printf(" %d", half_states[i]);
        std::printf("\n");
    }
    if (current_menu == menu_network) std::printf("back at the network menu\n");
    if (!settings.net.empty() && popup_message) std::printf("pop-up message \"%s\"\n", popup_message);
    uint32_t swings = 0, last_bits = 0;
    for (uint32_t bits : driver.log()) {
        if ((bits & scriptpad::BIT_SWING) && !(last_bits & scriptpad::BIT_SWING)) ++swings;
        last_bits = bits;
    }
    std::printf("pitches side 0 %u (%u balls), side 1 %u (%u balls); the pad pressed swing %u times\n", pitches[0],
                called_balls[0], pitches[1], called_balls[1], swings);
    // The line score against the box: each side's runs and hits by inning and by batter.
    unsigned line_runs[2] = {}, line_hits[2] = {}, box_runs[2] = {}, box_hits[2] = {};
    for (int side = 0; side < 2; ++side) {
        const TeamGameRecord& rec = team_game_records[side];
        for (int i = 0; i < 10; ++i) line_runs[side] += rec.runs_by_inning[i], line_hits[side] += rec.hits_by_inning[i];
        for (const BattingLine& b : rec.batting) box_runs[side] += b.runs, box_hits[side] += b.hits;
    }
    std::printf("game_over %u; runs %u-%u, box runs %u-%u; hits %u-%u, box hits %u-%u; pitchers %zu-%zu; "
                "longest at-bat %u pitches\n",
                decided ? 1u : 0u, line_runs[0], line_runs[1], box_runs[0], box_runs[1], line_hits[0], line_hits[1],
                box_hits[0], box_hits[1], pitchers[0].size(), pitchers[1].size(), longest_at_bat);
    std::fflush(stdout);
    fatal_error("matchrun: done", 0);
}
