// Saving a season into a slot and resuming it: the whole file written through a
// temporary name and committed (the disk sync dominates), then read back whole
// and checked.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "foundation/decomp.h"
#include "foundation/options.h"
#include "frontend/season_slots.h"
#include "league/players.h"
#include "league/record_book.h"
#include "league/saved_games.h"
#include "league/season.h"

namespace {

// Creates a device, mounts a host folder on it and sets its priority, stopping at the first step
// that fails. The driver is installed on the first call and shared by later ones.
bool mount(const char* device, const std::string& root, uint32_t priority) {
    static IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
    return host && IO_CreateDevice(device, nullptr) == ENG_OK && IO_Mount(device, host, tags) == ENG_OK &&
           IO_SetPriority(device, priority) == ENG_OK;
}

// Prepares a new season with a scratch folder for its saves. An early return leaves ok false, and
// the benchmarks then skip.
struct Season {
    Season() {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = (std::filesystem::temp_directory_path() / ("saves_bench." + std::to_string(getpid()))).string() + "/";
        std::filesystem::create_directories(folder + "SAVES");
        const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
        if (MEM_SetUp(mem) != ENG_OK || TSK_SetUp() != ENG_OK || IO_SetUp(nullptr) != ENG_OK) return;
        if (!mount("GD:", std::string(QM_BENCH_GAME_DIR) + "/", 1) || !mount("PC:", folder, 2)) return;
        decomp.assign(4096, 0);
        // The global points into decomp, so that vector must keep its size and live as long as
        // files are read.
        decomp_buffer = decomp.data();
        decomp_buffer_size = decomp.size();
        get_player_profiles();
        // Clears every option first, so the season depends only on the two fields set next.
        std::memset(&game_options, 0, sizeof game_options);
        game_options.team2 = 1;
        game_options.season_length = 4;
        game_mode = GM_SEASON;
        program_state = PS_FRONT_END;
        reset_record_book();
        Init_Stats_For_Season();
        setup_new_season();
        // Set last, so it is true only when the whole set-up has run.
        ok = true;
    }
    ~Season() {
        // Names are released only if the profiles were reached, and before the heap they may rest
        // on is shut down.
        if (ok) free_player_names();
        IO_ShutDown();
        MEM_ShutDown();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    std::vector<uint8_t> decomp;
    bool ok = false;
};

// Built on the first call and shared by both benchmarks until the program exits. A failed set-up
// is not tried again.
Season& season() {
    static Season s;
    return s;
}

void BM_SaveSeason(benchmark::State& state) {
    if (!season().ok) return state.SkipWithError("no game folder");
    // Every pass saves to slot 0, so from the second one on an existing save is replaced.
    for (auto _ : state)
        if (save_season_game(0) != 0) return state.SkipWithError("the save failed");
    state.SetLabel("season, record book, ballot and game block; directory and preferences");
}
BENCHMARK(BM_SaveSeason)->Unit(benchmark::kMillisecond);

void BM_ResumeSeason(benchmark::State& state) {
    if (!season().ok) return state.SkipWithError("no game folder");
    // Saves to its own slot outside the timing, so this benchmark also works when run without
    // BM_SaveSeason.
    if (save_season_game(1) != 0) return state.SkipWithError("the save failed");
    // Success is 1 here, whereas save_season_game reports it as 0.
    for (auto _ : state)
        if (load_season_file(1) != 1) return state.SkipWithError("the file was refused");
    state.SetLabel("read whole, every check, the blocks in place");
}
BENCHMARK(BM_ResumeSeason)->Unit(benchmark::kMillisecond);

}  // namespace
