// The default game folder's "vid.INI", read as the game reads it: a mode for
// each of the game's four display slots (software and hardware, 320 wide and
// wider), each full screen with the blits and exact sizes the game needs, the
// hardware ones with the texture memory it asks for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/mode_report.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint32_t kGameNeeds = MF_FULL_SCREEN | MF_VV | MF_SV | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_DEPTH;
constexpr uint32_t kGameTextureMemory = 0x1ec000;

TEST(VidReport, TheDefaultGameFolderHoldsAModeForEverySlot) {
    const std::string path = testenv::BinaryDir() + "/game/vid.INI";
    ASSERT_TRUE(std::ifstream(path).good()) << path << " is made by the game-folder step";
    const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
    ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    // The game's buffer is its largest sprite frame; any buffer of the table
    // and 132 bytes a mode reads them all.
    std::vector<uint64_t> buffer((MODE_REPORT_SIZE + MODE_REPORT_RECORDS * MODE_REPORT_READ_PER_MODE) / 8);
    auto* report = reinterpret_cast<ModeReport*>(buffer.data());
    // Read from the game folder under the game's own name.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir((testenv::BinaryDir() + "/game").c_str()), 0);
    const int read = mode_report_io(1, "vid.INI", report, static_cast<uint32_t>(buffer.size() * 8));
    ASSERT_EQ(chdir(old), 0);
    MEM_ShutDown();
    ASSERT_EQ(read, 1);
    EXPECT_EQ(report->version, 1u);
    EXPECT_EQ(report->data_size, 3344u);
    EXPECT_EQ(report->duration, 0u);
    bool slots[4] = {};
    for (uint32_t i = 0; i < report->count; ++i) {
        const ModeRequest& m = report->records[i].mode;
        if ((m.flags & kGameNeeds) != kGameNeeds) continue;
        const bool hardware = (m.flags & MF_HW_SW) != 0;
        if (hardware && m.texture_free < kGameTextureMemory) continue;
        slots[2 * (m.width != 320) + hardware] = true;
        EXPECT_EQ(m.depth, 16u);
        EXPECT_TRUE(m.width == 320 || m.width == 640) << m.width;
    }
    const char* names[] = {"software 320", "hardware 320", "software 640", "hardware 640"};
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(slots[s]) << names[s] << " has no qualifying mode";
}

}  // namespace
