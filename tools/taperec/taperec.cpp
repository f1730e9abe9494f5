// taperec: makes and checks the demonstration games of the game folder.
//   taperec store  TABLE NAME STAGING         plays the row's exhibition with the
//                                             scripted pad and writes its game block
//                                             at the row's half, between pitches
//   taperec record TABLE NAME STAGING TRACE   resumes that game as a demonstration,
//                                             the tape's records from the scripted pad,
//                                             and writes them as the tape
//   taperec play   TABLE NAME TRACE [--frame-ms N] [--speech] [--press N]
//                                             plays the demonstration from "WAD:"
// STAGING is a folder that stands for "WAD:" while the files are made (they go
// into its demos folder); TRACE gets one line a frame. Run it in the game folder.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/startup.h"
#include "foundation/stream.h"
#include "league/match_stats.h"
#include "league/saved_games.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "match/match_state.h"
#include "match/tape.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/count.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "tools/matchrun/matchrun_lib.h"
#include "tools/scriptpad/scriptpad.h"
#include "tools/taperec/tapewriter.h"

namespace {

struct Demo {
    std::string name;
    matchrun::MatchSettings match;
    int wind = 0;
    int store_inning = 1, store_half = 0;
    uint32_t frames = 0;  // records after record 0
};

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "taperec: %s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

long Number(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end) Fail("not a number: " + text);
    return v;
}

// The table: "name team1 team2 park seed camera view wind inning half frames" a line.
Demo ReadDemo(const char* table, const std::string& name) {
    std::ifstream in(table);
    if (!in) Fail(std::string("cannot read ") + table);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string f[11];
        int n = 0;
        while (n < 11 && words >> f[n]) ++n;
        if (n != 11) Fail("a table line needs 11 fields: " + line);
        if (f[0] != name) continue;
        Demo d;
        d.name = name;
        d.match.mode = GM_EXHIBITION;
        d.match.team1 = static_cast<int>(Number(f[1]));
        d.match.team2 = static_cast<int>(Number(f[2]));
        d.match.park = static_cast<int>(Number(f[3]));
        d.match.seed = static_cast<uint16_t>(Number(f[4]));
        d.match.camera = static_cast<int>(Number(f[5]));
        d.match.view = static_cast<int>(Number(f[6]));
        d.wind = static_cast<int>(Number(f[7]));
        d.store_inning = static_cast<int>(Number(f[8]));
        d.store_half = static_cast<int>(Number(f[9]));
        d.frames = static_cast<uint32_t>(Number(f[10]));
        if (d.match.team1 < 0 || d.match.team1 >= TEAM_COUNT || d.match.team2 < 0 || d.match.team2 >= TEAM_COUNT)
            Fail("a club outside 0..29: " + line);
        return d;
    }
    Fail("no demonstration " + name + " in the table");
}

// "WAD:" stands for the staging folder (its demos folder holds the files).
void MountStaging(const std::string& folder) {
    if (IoDevice* dev = IO_FindDevice(DEMO_DEVICE)) IO_UnmountDevice(dev);
    else if (IO_CreateDevice(DEMO_DEVICE, nullptr) != ENG_OK) Fail("no device for the staging folder");
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const std::string root = folder + "/";
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
    if (!host || IO_Mount(DEMO_DEVICE, host, tags) != ENG_OK) Fail("cannot mount " + folder);
}

bool speech_kept = false;
AudioStream* kept_speech = nullptr;
void QuietSpeech() {
    if (!speech_kept && speech_stream) {
        stream_stop(speech_stream);
        kept_speech = speech_stream;
        speech_stream = nullptr;
    }
}

std::FILE* trace_file;
// Frames of the clock, and the match frames that read the tape: a half's
// sprite swap polls the controllers on a frame of the clock outside them.
uint32_t frames_seen, tape_frames;

void TraceFrame() {
    uint16_t runs0 = 0, runs1 = 0;
    get_runs_both_teams(&runs0, &runs1);
    std::fprintf(trace_file, "frame %u seed %04x ticks %u state %d count %u-%u outs %u score %u-%u hash %016" PRIx64 "\n",
                 frames_seen, rng_seed, match_ticks, play_state, balls, strikes, outs, runs0, runs1,
                 matchrun::PositionHash());
}

// While recording, the tape's records come from the scripted pad.
bool recording = false;
std::FILE* tape_out;
scriptpad::Driver* player;
uint32_t records_made, records_wanted, last_bits;

// The steps of the recorded frames: mostly 1.0, with longer ones in a fixed pattern.
void StepOf(uint32_t record, uint16_t* ticks, uint16_t* fraction) {
    *ticks = 1;
    *fraction = 0;
    if (record % 31 == 0) *ticks = 2;
    else if (record % 7 == 0) *fraction = 128;
    else if (record % 53 == 0) *ticks = 3, *fraction = 64;
}

void WriteRecord(const TapeRecord& r) {
    uint8_t bytes[TAPE_RECORD_SIZE];
    store_tape_record(r, bytes);
    if (std::fwrite(bytes, 1, sizeof bytes, tape_out) != sizeof bytes) Fail("cannot write the tape");
}

}  // namespace

extern "C" void __real__Z9open_tapePKch(const char* name, uint8_t mode);
extern "C" void __wrap__Z9open_tapePKch(const char* name, uint8_t mode) {
    if (!recording) return __real__Z9open_tapePKch(name, mode);
    tape_state = TAPE_PLAYING;
    WriteRecord(TapeRecord{0, 0, 0, 0, 1, 1, 0});
}

extern "C" void __real__Z10tape_framev();
extern "C" void __wrap__Z10tape_framev() {
    if (tape_state == TAPE_PLAYING) ++tape_frames;
    if (!recording) return __real__Z10tape_framev();
    if (tape_state != TAPE_PLAYING) return;
    if (records_made == records_wanted) {
        tape_state = TAPE_ENDED;
        return;
    }
    ++records_made;
    TapeRecord r{};
    r.one_held = player->NextBits();
    r.one_pressed = r.one_held & ~last_bits;
    last_bits = r.one_held;
    r.repeat = 1;
    StepOf(records_made, &r.step_ticks, &r.step_fraction);
    WriteRecord(r);
    if (player_one_pad) {
        player_one_pad->current = r.one_held;
        player_one_pad->pressed = r.one_pressed;
    }
    physics_step.ticks = static_cast<int16_t>(r.step_ticks);
    physics_step.fraction = r.step_fraction;
}

uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams* params) {
    return matchrun::WindowParams(wc, params);
}

void AppExitHook() { app_exit_hook(); }

int AppMain(int argc, char** argv) {
    if (argc < 5) Fail("usage: taperec store|record|play TABLE NAME ...");
    const std::string verb = argv[1];
    const Demo demo = ReadDemo(argv[2], argv[3]);
    uint32_t frame_ms = 33, press_at = 0;
    for (int i = 5; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frame-ms" && i + 1 < argc) frame_ms = static_cast<uint32_t>(Number(argv[++i]));
        else if (a == "--speech") speech_kept = true;
        else if (a == "--press" && i + 1 < argc) press_at = static_cast<uint32_t>(Number(argv[++i]));
        else if (verb != "record" || i != 5) Fail("unknown argument " + a);
    }
    if (frame_ms < 33) frame_ms = 33;
    matchrun::UseSteppedClock(frame_ms);
    matchrun::StartGame();
    matchrun::PrepareMatch(demo.match);
    game_options.wind = static_cast<uint8_t>(demo.wind);
    prefs_head.commentary = 1;

    if (verb == "store") {
        MountStaging(argv[4]);
        scriptpad::Script script;
        script.play = true;
        scriptpad::Driver driver(script);
        bool stored = false;
        constexpr uint32_t FRAME_LIMIT = 60000;
        driver.on_poll = [&](uint32_t) -> uint32_t {
            if (!matchrun::ClockAtPoll()) return 0;
            QuietSpeech();
            if (++frames_seen > FRAME_LIMIT) Fail("the game never reached the half to store");
            if (stored || inning != demo.store_inning || half_inning != demo.store_half || half_inning_over)
                return 0;
            if (!ball_actor || ball_actor->motion->action != BALL_WITH_PITCHER || pitch_in_flight()) return 0;
            // Between halves (the sprites swapped while the controllers are polled)
            // every actor still stands reset; a game resumed from there would never
            // start its half, so the block waits for the half's first frame.
            constexpr uint16_t ACTION_RESET = 131;
            if (!pitcher_actor || pitcher_actor->motion->action == ACTION_RESET) return 0;
            char name[64];
            demo_game_name(name, demo.name.c_str());
            IoHandle* file = IO_Open(name, IOM_STANDARD | IOM_WRITE | IOM_CREATE | IOM_TRUNCATE);
            if (!file || write_game_block(file) != 0 || IO_Close(file) != 0) Fail(std::string("cannot write ") + name);
            std::printf("%s stored at frame %u, inning %d, half %d\n", name, frames_seen, inning, half_inning);
            std::fflush(stdout);
            stored = true;
            quit_match = 1;  // that is all this run is for
            match_abandoned = 1;
            return 0;
        };
        driver.Attach();
        start_3d_game(GM_EXHIBITION, NEW_GAME);
        driver.Detach();
        if (kept_speech) speech_stream = kept_speech;
        if (!stored) Fail("the game ended before the half to store");
        fatal_error("taperec: stored", 0);
    }

    const bool record = verb == "record";
    if (!record && verb != "play") Fail("unknown verb " + verb);
    if (record && argc < 6) Fail("record needs a trace file");
    const char* trace_name = record ? argv[5] : argv[4];
    trace_file = std::fopen(trace_name, "w");
    if (!trace_file) Fail(std::string("cannot write ") + trace_name);
    scriptpad::Script play_script;
    play_script.play = true;
    scriptpad::Driver play_driver(play_script);
    if (record) {
        MountStaging(argv[4]);
        const std::string tape = std::string(argv[4]) + "/demos/" + demo.name + ".tpe";
        tape_out = std::fopen(tape.c_str(), "wb");
        if (!tape_out) Fail("cannot write " + tape);
        recording = true;
        player = &play_driver;
        records_wanted = demo.frames;
    }
    // The controllers: idle, but for one press that must end the tape.
    scriptpad::Script idle;
    scriptpad::Driver clock(idle);
    clock.on_poll = [&](uint32_t) -> uint32_t {
        if (!matchrun::ClockAtPoll()) return 0;
        QuietSpeech();
        TraceFrame();
        const uint32_t frame = frames_seen++;
        return press_at && frame == press_at ? scriptpad::BIT_SWING : 0u;
    };
    clock.Attach();
    tape_state = TAPE_PLAYING;
    demo_name = demo.name.c_str();
    start_3d_game(GM_EXHIBITION, 1);
    clock.Detach();
    if (kept_speech) speech_stream = kept_speech;
    for (std::FILE* out : {trace_file, stdout})
        std::fprintf(out, "end: tape_state %u, posted %u, frames %u, tape frames %u\n", tape_state,
                     matchrun::PostedCalls(), frames_seen, tape_frames);
    std::fclose(trace_file);
    if (tape_out && std::fclose(tape_out) != 0) Fail("cannot write the tape");
    fatal_error("taperec: done", 0);
}
