// The season simulation: one simulated game, a whole 162-game season with its
// play-offs, the leaders' rebuild, and the headless controller poll on its own.
#include <benchmark/benchmark.h>

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "league/leaders.h"
#include "league/season.h"
#include "league/season_days.h"
#include "league/season_sim.h"
#include "match/match_driver.h"
#include "onfield/random.h"
#include "tools/seasonsim/seasonsim.h"

namespace {

struct League {
    League() { ok = seasonsim::start(QM_BENCH_GAME_DIR); }
    ~League() {
        if (ok) seasonsim::stop();
    }
    bool ok = false;
};

League& league() {
    static League l;
    return l;
}

void BM_SimulatedGame(benchmark::State& state) {
    if (!league().ok) return state.SkipWithError("no game folder");
    rng_seed = 1997;
    seasonsim::new_season(3, 0);
    for (auto _ : state) {
        // Clubs 0 and 1 in the first slot, through the match driver's simulated mode.
        game_options.team1 = 0;
        game_options.team2 = 1;
        sim_slot_a = sim_slot_b = 0;
        start_3d_game(GM_SIMULATED, NEW_GAME);
    }
}
BENCHMARK(BM_SimulatedGame)->Unit(benchmark::kMicrosecond);

void BM_Season162(benchmark::State& state) {
    if (!league().ok) return state.SkipWithError("no game folder");
    for (auto _ : state) {
        state.PauseTiming();
        rng_seed = 1997;
        seasonsim::new_season(3, 0);
        state.ResumeTiming();
        seasonsim::play_season();
    }
    state.SetLabel("2,268 games, the standings and races each day, the leaders, the play-offs");
}
BENCHMARK(BM_Season162)->Unit(benchmark::kMillisecond);

void BM_LeadersRebuild(benchmark::State& state) {
    if (!league().ok) return state.SkipWithError("no game folder");
    rng_seed = 1997;
    seasonsim::new_season(3, 0);
    seasonsim::play_season();
    for (auto _ : state) update_season_leaders();
}
BENCHMARK(BM_LeadersRebuild)->Unit(benchmark::kMillisecond);

// The real headless poll (no controller attached): the simulation polls once a game
// and at each half inning from the second, the leaders at each sort and pass.
void BM_PollControllersHeadless(benchmark::State& state) {
    if (!league().ok) return state.SkipWithError("no game folder");
    for (auto _ : state) poll_controllers();
}
BENCHMARK(BM_PollControllersHeadless)->Unit(benchmark::kNanosecond);

}  // namespace
