// A match's load from the default game folder fits heap 1's 6 MB: the match
// sprites with a batter's and a pitcher's list, the largest park's stadium
// database, the 16 effects and the speech stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/dl.h"
#include "engine/platform/dv.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/platform/timers.h"
#include "foundation/decomp.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "foundation/stream.h"
#include "foundation/teams.h"
#include "sysapi/mixer.h"
#include "tests/support/test_env.h"

namespace {

// Brings the platform layers up in order, loads a match's sprites, park database, effects and
// speech stream, and compares heap 1's free space with a figure taken right after the memory
// set-up. Whatever the later set-up and loading steps take from that heap therefore counts as
// used. The shut-down calls at the end follow the same dependencies backwards, with memory
// released last.
TEST(HeapBudget, AMatchLoadLeavesRoomInHeap1) {
    const std::string game = testenv::BinaryDir() + "/game/";
    ASSERT_TRUE(std::filesystem::exists(game + "new_spr/sprhdrs.bin")) << "build the game folder first";
    // The largest park's database.
    std::string largest;
    uintmax_t largest_size = 0;
    for (int t = 0; t < 28; t++) {
        const std::string name = std::string("sgmesh/") + team_asset_prefixes[t] + ".dv";
        ASSERT_TRUE(std::filesystem::exists(game + name)) << name;
        // The strict comparison keeps the first of two equally large files.
        if (std::filesystem::file_size(game + name) > largest_size) {
            largest_size = std::filesystem::file_size(game + name);
            // The database is opened by a name with a backslash and no extension, while the file
            // checks above need the host's slash and ".dv".
            largest = std::string("sgmesh\\") + team_asset_prefixes[t];
        }
    }

    sysapi::mixer::SetManualClock(true);
    // 0x600000 is 6 * 1048576 = 6291456 bytes, the 6 MB being tested.
    const TagWord mem[] = {0x1000600, 3000, 0x1000201, 0x600000, TAG_END};
    ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    // Must be read before the other set-ups, or their share of the heap would be missing from the
    // used figure.
    const size_t at_start = MEM_GetFree(1);
    ASSERT_EQ(TSK_SetUp(), ENG_OK);
    ASSERT_EQ(TM_SetUp(), ENG_OK);
    TM_LockTasks();
    ASSERT_EQ(IO_SetUp(nullptr), ENG_OK);
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(IO_CreateDevice("PC:", nullptr), ENG_OK);
    const TagWord root[] = {AIO_TAG_ROOT, TAG_Ptr(game.c_str()), TAG_END};
    ASSERT_EQ(IO_Mount("PC:", host, root), ENG_OK);
    ASSERT_EQ(DL_SetUp(nullptr), ENG_OK);
    ASSERT_EQ(DL_BuildTypeTable(), ENG_OK);
    ASSERT_EQ(KvInitialize(), 1);

    game_options = {};
    game_options.hi_res = 1;
    program_state = PS_HUMAN_BATS;
    setup_sprite_tables();
    // The size is asked for only once the sprite tables are set up.
    decomp_buffer_size = largest_sprite_frame();
    decomp_buffer = static_cast<uint8_t*>(MEM_Alloc(decomp_buffer_size, 0));
    ASSERT_NE(decomp_buffer, nullptr);
    load_match_base_sprites();
    load_batter_sprites(false);
    load_set_list(pitcher_sprite_list(), false);
    DvDatabase* park = DV_Open(largest.c_str());
    ASSERT_NE(park, nullptr) << largest;
    ASSERT_EQ(sound_startup(), ENG_OK);
    EXPECT_EQ(sfx_bank_load(), static_cast<uint32_t>(SFX_COUNT));
    ASSERT_EQ(speech_stream_start(), ENG_OK);

    const size_t used = at_start - MEM_GetFree(1);
    const size_t left = MEM_GetFree(1);
    RecordProperty("heap1_used", static_cast<int>(used));
    RecordProperty("heap1_left", static_cast<int>(left));
    std::printf("heap 1: %zu bytes used by the match's load, %zu left of %zu\n", used, left, at_start);
    // With 6291456 bytes free at the start, more than 1572864 must remain; exactly a quarter
    // fails.
    EXPECT_GT(left, at_start / 4) << "a quarter of heap 1 stays free for the match itself";

    sfx_bank_free();
    sound_shutdown();
    stream_system_shutdown();
    // The open park goes before its database layer, and sprites and buffer go while the heap still
    // exists.
    DV_Close(park);
    DV_ShutDown();
    free_all_sprite_sets();
    MEM_Free(decomp_buffer);
    // The global is cleared so that no later test in this process sees a freed pointer.
    decomp_buffer = nullptr;
    decomp_buffer_size = 0;
    game_options = {};
    DL_ShutDown();
    IO_ShutDown();
    TM_UnlockTasks();
    TM_ShutDown();
    MEM_ShutDown();
    sysapi::mixer::SetManualClock(false);
}

}  // namespace
