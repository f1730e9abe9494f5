/*
 * Brings up the game's display around one test body and takes it down again, and reads and fills
 * 16-bit pixels through buffer locks. The order in WithDisplay matters: the machine is chosen
 * before the window, the scratch folder is mounted before the object database starts, and the mode
 * slots are filled before init_video.
 */
#include "tests/support/game_display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/platform/dv.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/dx_errors.h"
#include "engine/render/image_buffer.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "foundation/pixels.h"
#include "tests/support/app_env.h"
#include "tests/support/test_env.h"

namespace gamedisplay {

ModeSlot Slot(uint32_t width, uint32_t height, bool hardware, bool z_buffer) {
    ModeSlot s{};
    s.present = 1;
    s.z_buffer = z_buffer;
    s.primary = 1;
    s.rgba_shading = 1;
    s.hw_sw = hardware;
    s.double_buffer = 1;
    s.width = width;
    s.height = height;
    s.depth = 16;
    return s;
}

void WithDisplay(const Options& o, const std::function<void(const std::string&)>& body) {
    sysapi::Machine machine;
    if (o.machine) {
        std::string error;
        ASSERT_TRUE(sysapi::ParseMachine(o.machine, &machine, &error)) << error;
        // The pointer refers to the local machine, so it is cleared at the end, before that object
        // goes out of scope.
        sysapi::SetMachineForTesting(&machine);
    }
    ioenv::TempDir dir;
    const std::string folder = dir.path() + "/";
    std::filesystem::create_directories(folder + "pal");
    if (o.menu_palette)
        std::filesystem::copy_file(testenv::BinaryDir() + "/game/pal/mmenu.pal", folder + "pal/mmenu.pal");
    appenv::WithHostWindow([&] {
        ioenv::Start();
        ioenv::MountHost("PC:", folder.c_str(), 2);
        render_suspend_count = 0;
        fade_table = nullptr;  // made once a run: each test's memory is its own
        ASSERT_EQ(KvInitialize(), 1);
        std::memset(mode_slots, 0, sizeof mode_slots);
        // Slots not named stay all zero, so their present flag is 0; of two pairs with the same
        // index the later one wins.
        for (auto [slot, mode] : o.slots) mode_slots[slot] = mode;
        game_options.full_screen = o.full_screen;
        game_options.hi_res = 1;
        prefs_head.hardware_3d = o.hardware;
        program_state = o.program_state;
        ASSERT_EQ(init_video(), 1);
        body(folder);
        shutdown_3d();
        menu_palette16 = overlay_palette16 = nullptr;
        fade_table = nullptr;
        main_window = nullptr;
        ioenv::Stop();
    });
    sysapi::SetMachineForTesting(nullptr);
}

uint16_t PixelOf(DxImageBuffer* buffer, int x, int y) {
    DxImageLock l{};
    EXPECT_EQ(DX_ImageBufferLock(buffer, &l), 1);
    uint16_t p = 0;
    // The pitch counts bytes and a pixel takes two: with a pitch of 1280, pixel (3, 2) lies at 2 *
    // 1280 + 2 * 3 = 2566. Without a surface pointer the result stays 0.
    if (l.desc.lpSurface) std::memcpy(&p, static_cast<uint8_t*>(l.desc.lpSurface) + y * l.desc.lPitch + 2 * x, 2);
    DX_ImageBufferUnlock(buffer);
    return p;
}

void FillRows(DxImageBuffer* buffer, int y0, int y1, uint16_t value) {
    DxImageLock l{};
    ASSERT_EQ(DX_ImageBufferLock(buffer, &l), 1);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(l.desc.lpSurface) + y * l.desc.lPitch);
        // The count is in pixels and stops at the width, so any padding up to the pitch keeps its
        // contents.
        std::fill_n(row, l.desc.dwWidth, value);
    }
    DX_ImageBufferUnlock(buffer);
}

}  // namespace gamedisplay
