// The cost of a match frame while the camera moves: one redraw of a club park
// through render_stadium at 640 x 400 x 16 (fills, the ground layers, the
// stands and board with Z), and the actor pass over 40 player sprites.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/scene_env.h"
#include "engine/render/image_buffer.h"
#include "foundation/actor_draw.h"
#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/projection.h"
#include "foundation/stadium.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "tools/parkgen/parkgen.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

// Builds a park scene once per benchmark run and then times only the drawing. The constructor of
// MatchScene writes the park under root, opens a device, points the global drawing state at it and
// loads the stadium; the destructor unloads the stadium and clears the device pointers. Both
// benchmarks must check ok before they draw. As the state is global, only one scene can be alive
// at a time.
struct MatchScene : SceneEnvironment {
    // Menu and shade palettes hold raw pointers into this vector, so it must not be resized while
    // the scene draws.
    std::vector<uint16_t> palette = std::vector<uint16_t>(256);

    MatchScene() {
        std::string text, error;
        parkg::ParkDesc desc;
        // The steps run left to right and the first failure stops the rest. The constructor then
        // returns normally with ok false, so the destructor still runs.
        if (!files || !toolfiles::ReadText(QM_SOURCE_DIR "/data/parks/ASHG.park", text) ||
            !parkg::ParseDesc(text, desc, error) || !parkg::WritePark(desc, root, error) ||
            !OpenDevice("MatchSceneBench") || DX_ImageBufferFromDevice(&gfx_back, device, DX_IMAGE_BACK) != 1) {
            ok = false;
            return;
        }
        gfx_system = system, gfx_device = device, gfx_view = view, gfx_display_list = list;
        display_size = {640, 400};
        shell_surface_frame.width = 640, shell_surface_frame.height = 400;
        // The pitch is in bytes and a pixel takes two, so a pitch of 1280 gives a row step of 640
        // pixels. It comes from the surface because rows may be padded beyond the visible width.
        shell_surface_frame.decode_width = static_cast<uint16_t>(gfx_back->desc.lPitch / 2);
        shell_surface_frame.decode_height = 400;
        shell_surface_frame.flags = SPRITE_TARGET16;
        // From i = 63 the product no longer fits 16 bits: 66591 is cut to 1055 by the cast.
        for (int i = 0; i < 256; i++) palette[size_t(i)] = static_cast<uint16_t>(i * 0x0421);
        menu_palette16 = palette.data();
        for (auto& p : shade_palettes) p = palette.data();
        game_options.ScreenMode = 1;
        game_options.clouds = 1;
        game_options.park_team = 0;
        prefs_head.textured_field = prefs_head.track = prefs_head.depth_test = 1;
        reset_cameras();
        load_stadium();
        ok = stadium_loaded == 1;
    }

    ~MatchScene() {
        // This body runs before the base class is torn down, so the stadium goes first, then the
        // back buffer, while the environment's members still exist.
        unload_stadium();
        DX_ImageBufferDestroy(&gfx_back);
        gfx_system = nullptr, gfx_device = nullptr, gfx_view = nullptr, gfx_display_list = nullptr;
    }
};

// A frame of a camera on the move: the batting view turning a little each frame.
void BM_StadiumRedraw(benchmark::State& state) {
    MatchScene scene;
    if (!scene.ok) {
        state.SkipWithError("the park could not be set up");
        return;
    }
    int16_t yaw = 30;
    for (auto _ : state) {
        camera_set(-175, 36, -175, 358, 0, yaw, 0, 0, 0, 40, 0);
        // Yaw cycles through 30 to 59: 30 becomes 31, and 59 gives 30 + 30 % 30, which is 30
        // again. No two successive frames share a view.
        yaw = static_cast<int16_t>(30 + (yaw - 29) % 30);
        render_stadium(false);
    }
}
BENCHMARK(BM_StadiumRedraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ActorPass40(benchmark::State& state) {
    MatchScene scene;
    if (!scene.ok) {
        state.SkipWithError("the park could not be set up");
        return;
    }
    // 40 players of one 31 x 68 frame, run-length coded in rows of two colours.
    std::vector<uint8_t> code;
    for (int row = 0; row < 68; row++) {
        // Runs of 15 and 16 pixels fill the width of 31 exactly, in 4 bytes a row. The second
        // colour cycles from 20 to 26.
        code.insert(code.end(), {0x80 | 15, 0, 0x80 | 16, static_cast<uint8_t>(20 + row % 7)});
    }
    SpriteImage frame{};
    frame.width = frame.decode_width = 31;
    frame.height = frame.decode_height = 68;
    frame.hot_x = 15, frame.hot_y = 67;
    frame.pixels = code.data();
    frame.pixels_size = code.size();
    frame.flags = SPRITE_PLAYER;
    // The set is borrowed for the local frame, so the original entry is kept to be put back at the
    // end.
    const SpriteSet saved = sprite_sets[SET_DRNRA];
    sprite_sets[SET_DRNRA].frames = &frame;
    sprite_sets[SET_DRNRA].frame_count = 1;
    reset_actors();
    // One buffer of 2108 bytes per actor, a byte for each pixel. The actors keep raw pointers, so
    // the buffers must outlive them.
    std::vector<std::vector<uint8_t>> buffers(40, std::vector<uint8_t>(31 * 68));
    for (int i = 0; i < 40; i++) {
        Actor* a = add_actor(ROLE_RUNNER, 80, nullptr);
        a->render->buffer = buffers[size_t(i)].data();
        a->render->buffer_size = 31 * 68;
        a->render->decoded_frame = ACTOR_NO_FRAME;
        a->render->sprite_set = SET_DRNRA;
        a->render->frame = 0;
        a->render->world_w = 24, a->render->world_h = 72;
        // The actors stand in a grid of 8 columns and 5 rows: number 13 is in column 5, row 1, at
        // x 800 and z 300.
        a->motion->shown_x = static_cast<int16_t>(100 + (i % 8) * 140);
        a->motion->shown_z = static_cast<int16_t>(100 + (i / 8) * 200);
        a->motion->mirror = i & 1;
    }
    camera_set(-175, 36, -175, 358, 0, 45, 0, 0, 0, 40, 0);
    // The park is drawn once, untimed, so the loop measures the actors alone.
    render_stadium(false);
    for (auto _ : state) {
        project_visible_actors();
        render_actor_pass();
    }
    // Actors go before the sprite set is restored and before the frame and buffers they point to
    // leave scope.
    destroy_actors();
    sprite_sets[SET_DRNRA] = saved;
}
BENCHMARK(BM_ActorPass40)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
