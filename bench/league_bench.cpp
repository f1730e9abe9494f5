// The league: standings of both leagues and six divisions at a 162-game season's end
// (the season screens ask for them every day), the roster load at start-up, and the
// leaders screen's fill and sort of all 868 players (values recomputed per comparison).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/decomp.h"
#include "foundation/options.h"
#include "frontend/leaders_screen.h"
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

// Memory, the file layer with the default game folder as "PC:" and a
// decompression buffer, for the roster reads; the rosters freed at the end.
struct GameFolderLayers {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(65536);
    GameFolderLayers() {
        const TagWord mem[] = {0x1000301, 16u << 20, TAG_END};
        if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) abort();
        IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
        const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(QM_BENCH_GAME_DIR "/"), TAG_END};
        if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, tags)) abort();
        decomp_buffer = buffer.data();
        decomp_buffer_size = buffer.size();
    }
    ~GameFolderLayers() {
        free_player_names();
        decomp_buffer = nullptr;
        decomp_buffer_size = 0;
        IO_ShutDown();
        MEM_ShutDown();
    }
};

void BM_RosterLoad(benchmark::State& state) {
    GameFolderLayers layers;
    for (auto _ : state) {
        get_player_profiles();
        benchmark::DoNotOptimize(player_table);
    }
}
BENCHMARK(BM_RosterLoad);

void BM_LeadersFillAndSortOfEveryPlayer(benchmark::State& state) {
    GameFolderLayers layers;
    get_player_profiles();
    game_options.season_length = 3;
    std::memset(&season_record, 0, sizeof season_record);
    Init_Stats_For_Season();
    uint32_t seed = 7;
    for (auto& b : season_record.season_batting_lines) {
        seed = seed * 1103515245u + 12345u;
        b.at_bats = static_cast<uint16_t>(seed >> 20 & 511);
        b.hits = static_cast<uint16_t>(b.at_bats * 27 / 100);
        b.home_runs = static_cast<uint8_t>(seed >> 8 & 31);
    }
    season_record.current_day = 150;
    InitLLSortTable();
    leaders_batting = 1, leaders_filter = 0;
    for (auto _ : state) {
        fill_leaders_list();
        sort_leaders(leaders_table, leaders_count, 0);
        benchmark::DoNotOptimize(leaders_table[0]);
    }
    FreeLLSortTable();
}
BENCHMARK(BM_LeadersFillAndSortOfEveryPlayer);

}  // namespace
