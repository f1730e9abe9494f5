// The game display's per-frame work at 640 x 400 x 16 on the stand-in: the
// present by copy (menu screens) and by flip (a match), the restore of the
// saved background, and a full-screen gradient panel drawn into the back buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/platform/dv.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/dx_errors.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "frontend/surfaces.h"
#include "tests/support/app_env.h"

namespace {

// Runs body with the game's display made, inside WinMain (the display needs the host window).
void WithGameDisplay(benchmark::State& state, uint8_t program, const std::function<void()>& body) {
    // The final 0 keeps a driver already named in the environment, so dummy is only the default
    // when none is set.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Stays false on every path that doesn't reach a working display, which is how the check after
    // the callback knows that body never ran.
    bool made = false;
    appenv::WithHostWindow([&] {
        const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
        char tmpl[] = "/tmp/qmdisplayXXXXXX";
        // The short-circuit order matters: each set-up runs only if the one before it succeeded,
        // and mkdtemp comes last. It replaces the X's in tmpl in place, so root can be built only
        // after this line.
        if (MEM_SetUp(mem) != ENG_OK || TSK_SetUp() != ENG_OK || IO_SetUp(nullptr) != ENG_OK || !mkdtemp(tmpl)) return;
        const std::string root = std::string(tmpl) + "/";
        IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
        const TagWord mount[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
        if (host && IO_CreateDevice("PC:", nullptr) == ENG_OK && IO_Mount("PC:", host, mount) == ENG_OK &&
            KvInitialize() == 1) {
            render_suspend_count = 0;
            mode_slots[2] = {1, 1, 1, 1, 0, 0, 0, 1, 640, 400, 16, 0};
            game_options.full_screen = 1;
            game_options.hi_res = 1;
            // Set before init_video, along with the mode slot and options. The callers pass
            // PS_FRONT_END to time the present by copy and PS_HUMAN_BATS for the flip.
            program_state = program;
            if (init_video() == 1) {
                made = true;
                // The timed loop runs here because the display exists only between init_video and
                // shutdown_3d, so body must finish all its iterations before returning.
                body();
            }
            shutdown_3d();
        }
        IO_ShutDown();
        MEM_ShutDown();
        rmdir(root.c_str());
    });
    if (!made) state.SkipWithError("the display could not be made");
}

void BM_PresentByCopy(benchmark::State& state) {
    WithGameDisplay(state, PS_FRONT_END, [&] {
        for (auto _ : state) present_frame();
    });
}
BENCHMARK(BM_PresentByCopy)->Unit(benchmark::kMicrosecond);

void BM_PresentByFlip(benchmark::State& state) {
    WithGameDisplay(state, PS_HUMAN_BATS, [&] {
        for (auto _ : state) present_frame();
    });
}
BENCHMARK(BM_PresentByFlip)->Unit(benchmark::kMicrosecond);

void BM_RestoreBackground(benchmark::State& state) {
    WithGameDisplay(state, PS_HUMAN_BATS, [&] {
        for (auto _ : state) restore_background();
    });
}
BENCHMARK(BM_RestoreBackground)->Unit(benchmark::kMicrosecond);

void BM_FullScreenGradientPanel(benchmark::State& state) {
    WithGameDisplay(state, PS_FRONT_END, [&] {
        uint8_t ramp[16];
        // Sixteen consecutive values, 0x70 up to 0x7F, matching the count of 16 passed with the
        // ramp.
        for (int i = 0; i < 16; ++i) ramp[i] = uint8_t(0x70 + i);
        for (auto _ : state) {
            // The lock and unlock are inside the timed loop, so their cost is part of the result.
            // shell_pixels and the frame's sizes are read afresh after each lock instead of being
            // kept from an earlier pass.
            lock_shell_surface(SHELL_BACK);
            draw_gradient_panel(0, reinterpret_cast<uint8_t*>(shell_pixels), shell_surface_frame.decode_width,
                                shell_surface_frame.decode_height, 0, 0, 640, 400, ramp, 16);
            unlock_shell_surface(SHELL_BACK);
        }
    });
}
BENCHMARK(BM_FullScreenGradientPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
