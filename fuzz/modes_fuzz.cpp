// The mode report as the game reads it: fuzzed text as "vid.INI", read into
// the four slots through a decompression buffer of 64 modes. Every slot that
// comes out present must hold a mode the choice may take.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "engine/platform/memory.h"
#include "engine/render/modefile.h"
#include "foundation/decomp.h"
#include "foundation/modes.h"
#include "foundation/options.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> buffer(MODE_REPORT_SIZE + 64 * MODE_REPORT_READ_PER_MODE);
    static const std::string path = [] {
        const TagWord mem[] = {0x1000301, 8u << 20, TAG_END};
        char dir[] = "/tmp/modes_fuzz.XXXXXX";
        if (MEM_SetUp(mem) != ENG_OK || !mkdtemp(dir)) abort();
        return std::string(dir) + "/vid.INI";
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    decomp_buffer = buffer.data();
    decomp_buffer_size = buffer.size();

    game_options.hi_res = 0;
    game_options.ScreenMode = 2;
    prefs_head.hardware_3d = 1;
    // As load_video_modes, from the scratch folder's report.
    for (ModeSlot& m : mode_slots) m.present = 0;
    read_mode_report(path.c_str());
    set_video_defaults();
    for (int s = 0; s < MODE_SLOTS; ++s) {
        const ModeSlot& m = mode_slots[s];
        if (!m.present) continue;
        const bool narrow = s < 2;
        if ((m.width == 320) != narrow || m.hw_sw != uint32_t(s % 2)) __builtin_trap();
        if (narrow ? m.height < 200 : (m.width < 640 || m.height < 400)) __builtin_trap();
        const uint8_t* marks = (narrow ? mode_avail_lores : mode_avail_hires) + (s % 2 ? 0 : 3);
        if (!marks[0] || marks[1] != m.z_buffer || marks[2] != m.bilinear_filter) __builtin_trap();
    }
    if (!mode_slots[1].present && !mode_slots[3].present && prefs_head.hardware_3d) __builtin_trap();
    if (!mode_slots[0].present && !mode_slots[1].present && game_options.hi_res != 1) __builtin_trap();
    return 0;
}
