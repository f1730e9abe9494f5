// game_frame in a running exhibition, headless on the stepped clock (no frame
// wait): a frame that restores the saved background, and one that redraws the
// stadium; a match played by the scripted pad pitching and batting for side 0
// (frames a second of play) and the far camera of a fielding play. The game
// starts once inside WinMain in the default game folder; each run sets up a
// match, times its frames after the opening, then leaves. A frame of the pause
// menu over the paused exhibition at 640 x 400 is timed the same way.
#include <benchmark/benchmark.h>

#include "bench/support/game_main.h"
#include "foundation/frame.h"
#include "foundation/options.h"
#include "match/match_driver.h"
#include "onfield/field_view.h"
#include "tests/support/game_run.h"
#include "tools/matchrun/matchrun_lib.h"
#include "tools/scriptpad/scriptpad.h"

namespace {

constexpr uint32_t OPENING_FRAMES = 60;  // the players at their spots, the batter in the box

// One match: every frame after the opening is an iteration (from one frame's
// poll to the next's); then the leave button.
void TimeFrames(benchmark::State& state, bool redraw) {
    matchrun::MatchSettings settings;
    settings.mode = GM_EXHIBITION;
    matchrun::PrepareMatch(settings);
    scriptpad::Driver driver(scriptpad::Script{});
    uint32_t frames = 0, redrawn = 0, timed = 0;
    bool done = false;
    driver.on_poll = [&](uint32_t poll) -> uint32_t {
        const bool frame = matchrun::ClockAtPoll();
        if (done) return poll % 2 ? scriptpad::BIT_LEAVE : 0u;
        if (!frame) return 0;
        if (++frames <= OPENING_FRAMES) return 0;
        if (timed++ && prev_frame_redrew) ++redrawn;
        if (!state.KeepRunning()) {
            done = true;
            return scriptpad::BIT_LEAVE;
        }
        if (redraw) redraw_all = 1;
        return 0;
    };
    driver.Attach();
    start_3d_game(GM_EXHIBITION, NEW_GAME);
    driver.Detach();
    if (timed > 1) state.counters["redrawn"] = static_cast<double>(redrawn) / (timed - 1);
}

void BM_GameFrameRestoringTheBackground(benchmark::State& state) { TimeFrames(state, false); }
void BM_GameFrameRedrawingTheStadium(benchmark::State& state) { TimeFrames(state, true); }

BENCHMARK(BM_GameFrameRestoringTheBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameFrameRedrawingTheStadium)->Unit(benchmark::kMicrosecond);

constexpr uint32_t PLAYED_FRAMES = 3000;  // the top of the first and the start of its bottom half

// One match a run: the pad plays PLAYED_FRAMES frames, then leaves.
void BM_HeadlessMatchInPlay(benchmark::State& state) {
    uint64_t frames_played = 0;
    for (auto _ : state) {
        matchrun::MatchSettings settings;
        settings.seed = 1;
        matchrun::PrepareMatch(settings);
        scriptpad::Script script;
        script.play = true;
        scriptpad::Driver driver(script);
        uint32_t frames = 0;
        driver.on_poll = [&](uint32_t poll) -> uint32_t {
            if (matchrun::ClockAtPoll()) ++frames;
            return frames >= PLAYED_FRAMES && poll % 2 ? scriptpad::BIT_LEAVE : 0u;
        };
        driver.Attach();
        start_3d_game(GM_EXHIBITION, NEW_GAME);
        driver.Detach();
        frames_played += frames;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames_played), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessMatchInPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

// The far camera (mode 2) of a play around points spread over the field, in an
// exhibition of two humans (the camera of a play is not framed for a lone
// human batting) after its opening frames.
void BM_FrameFieldingPlayFar(benchmark::State& state) {
    matchrun::MatchSettings settings;
    settings.humans = 2;
    matchrun::PrepareMatch(settings);
    scriptpad::Driver driver(scriptpad::Script{});
    uint32_t frames = 0;
    bool done = false;
    driver.on_poll = [&](uint32_t poll) -> uint32_t {
        if (done) return poll % 2 ? scriptpad::BIT_LEAVE : 0u;
        if (!matchrun::ClockAtPoll() || ++frames < OPENING_FRAMES) return 0;
        int i = 0;
        for (auto _ : state) {
            const int16_t x = static_cast<int16_t>(300 + (i * 379) % 3300);
            const int16_t z = static_cast<int16_t>(300 + (i * 613) % 3300);
            frame_fielding_play(x, z, 2, static_cast<uint32_t>(i & 1), 0, 30, 0);
            ++i;
        }
        done = true;
        return scriptpad::BIT_LEAVE;
    };
    driver.Attach();
    start_3d_game(GM_EXHIBITION, NEW_GAME);
    driver.Detach();
}
BENCHMARK(BM_FrameFieldingPlayFar)->Unit(benchmark::kMicrosecond);

constexpr uint32_t PAUSE_AT = 100;  // the ball waits at the mound: the full menu

// Every frame of the open menu is an iteration (from one frame's poll to the
// next's); then the pause button closes it and the leave button ends the match.
void BM_PauseMenuFrame(benchmark::State& state) {
    matchrun::MatchSettings settings;
    settings.mode = GM_EXHIBITION;
    matchrun::PrepareMatch(settings);
    scriptpad::Driver driver(scriptpad::Script{});
    uint32_t frames = 0;
    enum { PLAYING, PAUSED, CLOSING, LEAVING } stage = PLAYING;
    driver.on_poll = [&](uint32_t poll) -> uint32_t {
        if (stage == LEAVING) return poll % 2 ? scriptpad::BIT_LEAVE : 0u;
        if (!matchrun::ClockAtPoll()) return 0;
        ++frames;
        switch (stage) {
            case PLAYING:
                if (frames < PAUSE_AT) return 0;
                stage = PAUSED;
                return scriptpad::BIT_PAUSE;
            case PAUSED:
                if (frames < PAUSE_AT + 4 || state.KeepRunning()) return 0;  // the menu built, the cursor placed
                stage = CLOSING;
                return scriptpad::BIT_PAUSE;
            default:
                stage = LEAVING;
                return 0;
        }
    };
    driver.Attach();
    start_3d_game(GM_EXHIBITION, NEW_GAME);
    driver.Detach();
}
BENCHMARK(BM_PauseMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInGame(argc, argv); }
