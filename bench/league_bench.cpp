// The league: standings of both leagues and six divisions at a 162-game season's end
// (the season screens ask for them every day), and the roster load at start-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/decomp.h"
#include "foundation/options.h"
#include "league/players.h"
#include "league/season.h"
#include "league/standings.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"

namespace {

// Every game of the 162-game season played: the home side wins by one.
void PlayFullSeason() {
    game_options.season_length = 3;
    std::memset(season_record.season_results, NOT_PLAYED, sizeof season_record.season_results);
    for (int t = 0; t < CLUB_COUNT; ++t) {
        const ScheduleEntry* row = schedule_day_entry(t);
        for (int i = 0; i < 162; ++i) season_record.season_results[t][i] = (row[i].opponent & SCHED_AWAY) ? 3 : 4;
        season_record.games_played[t] = 162;
    }
}

void BM_StandingsOfBothLeaguesAndSixDivisions(benchmark::State& state) {
    PlayFullSeason();
    StandingsRow rows[14];
    uint8_t order[14];
    for (auto _ : state) {
        for (int league = 0; league < 2; ++league) {
            compute_standings(league_team_lists[league], 14, rows, order);
            benchmark::DoNotOptimize(rows);
            for (int d = 0; d < 3; ++d) {
                compute_standings(division_team_lists[league][d], division_sizes[d], rows, order);
                benchmark::DoNotOptimize(rows);
            }
        }
    }
}
BENCHMARK(BM_StandingsOfBothLeaguesAndSixDivisions);

void BM_RosterLoad(benchmark::State& state) {
    const TagWord mem[] = {0x1000301, 16u << 20, TAG_END};
    if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) abort();
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(QM_BENCH_GAME_DIR "/"), TAG_END};
    if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, tags)) abort();
    std::vector<uint8_t> buffer(65536);
    decomp_buffer = buffer.data();
    decomp_buffer_size = buffer.size();
    for (auto _ : state) {
        get_player_profiles();
        benchmark::DoNotOptimize(player_table);
    }
    free_player_names();
    decomp_buffer = nullptr;
    decomp_buffer_size = 0;
    IO_ShutDown();
    MEM_ShutDown();
}
BENCHMARK(BM_RosterLoad);

}  // namespace
