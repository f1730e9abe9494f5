// A match's display for tests: a 640 x 400 device, view and display list on
// the software rasterizer published as the game's handles, its back buffer
// and a saved-background copy as the two shell surfaces, and the menu
// palette; club parks from data/parks written into the test's folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image_buffer.h"
#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/stadium.h"
#include "foundation/teams.h"
#include "onfield/camera.h"
#include "onfield/walls.h"
#include "tests/support/render_frame.h"
#include "tools/parkgen/parkgen.h"
#include "tools/toolfiles/toolfiles.h"

// Publishes the device, view and display list of the base fixture through the game's globals, adds
// the image buffers, frames and palette that go with them, and resets options, cameras and walls.
// TearDown unloads the stadium while those handles are still set, then destroys the buffers and
// clears the globals before the base fixture goes down. In between, a test can write a club park,
// load it and place the camera.
class MatchSceneTest : public RenderFrameTest {
protected:
    // The size is set here because gtest constructs the fixture before it calls SetUp, so the base
    // SetUp already finds it.
    MatchSceneTest() {
        kWidth = 640;
        kHeight = 400;
    }
    void SetUp() override {
        RenderFrameTest::SetUp();
        std::filesystem::create_directories(root_ + "sgmesh");
        std::filesystem::create_directories(root_ + "BND");
        // These handles are borrowed from the base fixture: TearDown only nulls them, while the
        // three buffers made below are destroyed there.
        gfx_system = sys, gfx_device = device, gfx_view = view, gfx_display_list = list;
        ASSERT_EQ(DX_ImageBufferFromDevice(&gfx_back, device, DX_IMAGE_BACK), 1);
        ASSERT_EQ(DX_ImageBufferFromDevice(&gfx_front, device, DX_IMAGE_FRONT), 1);
        // The offscreen copy is made from gfx_back, so the back buffer has to be fetched first.
        ASSERT_EQ(DX_ImageBufferCreateOffscreen(&gfx_back_save, gfx_back, nullptr), 1);
        display_size = {640, 400};
        for (SpriteImage* f : {&shell_surface_frame, &saved_surface_frame}) {
            *f = SpriteImage{};
            f->width = 640, f->height = 400;
            // The pitch is in bytes and a pixel takes two, so 1280 gives 640. A padded pitch of
            // 1344 would give 672 while width stays 640.
            f->decode_width = static_cast<uint16_t>(gfx_back->desc.lPitch / 2);
            f->decode_height = 400;
            f->flags = SPRITE_TARGET16;
        }
        // The low byte of each entry stays i, so all 256 colours differ, and the mask clears the
        // top bit: 1 gives 0x0101, 128 gives 0x0080 and 255 gives 0x7FFF.
        for (int i = 0; i < 256; i++) palette_[size_t(i)] = static_cast<uint16_t>(i * 0x0101 & 0x7FFF);
        menu_palette16 = overlay_palette16 = palette_.data();
        // The menu, overlay and shade palettes all point into this fixture's own vector, so
        // TearDown must null them before it is destroyed.
        for (auto& p : shade_palettes) p = palette_.data();
        game_options = GameOptions{};
        prefs_head = PrefsHead{};
        game_options.ScreenMode = 1;
        game_options.clouds = 1;
        prefs_head.textured_field = prefs_head.track = prefs_head.depth_test = 1;
        reset_cameras();
        reset_ballpark_walls();
    }
    void TearDown() override {
        unload_stadium();
        DX_ImageBufferDestroy(&gfx_back_save);
        DX_ImageBufferDestroy(&gfx_front);
        DX_ImageBufferDestroy(&gfx_back);
        gfx_system = nullptr, gfx_device = nullptr, gfx_view = nullptr, gfx_display_list = nullptr;
        shell_surface_frame = saved_surface_frame = SpriteImage{};
        display_size = {0, 0};
        menu_palette16 = overlay_palette16 = nullptr;
        for (auto& p : shade_palettes) p = nullptr;
        game_options = GameOptions{};
        prefs_head = PrefsHead{};
        reset_ballpark_walls();
        RenderFrameTest::TearDown();
    }
    // The club park of `team` from its description in data/parks.
    void WriteClubPark(int team) {
        std::string text, error;
        ASSERT_TRUE(toolfiles::ReadText(testenv::SourceDir() + "/data/parks/" + team_asset_prefixes[team] + ".park", text));
        parkg::ParkDesc d;
        ASSERT_TRUE(parkg::ParseDesc(text, d, error)) << error;
        ASSERT_TRUE(parkg::WritePark(d, root_, error)) << error;
    }
    void LoadPark(int team) {
        // load_stadium takes no argument; the team is put in the options before the call.
        game_options.park_team = static_cast<int8_t>(team);
        load_stadium();
        ASSERT_EQ(stadium_loaded, 1);
    }
    // The drawn camera at a preset, its view and projection applied.
    void AtPreset(int preset) {
        const CameraView& p = camera_presets[preset];
        // A negative preset pitch is moved up by one turn, so -10 becomes 350; yaw and roll pass
        // unchanged.
        camera_set(p.x, p.y, p.z, p.pitch < 0 ? p.pitch + 360 : p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    }

    std::vector<uint16_t> palette_ = std::vector<uint16_t>(256);
};
