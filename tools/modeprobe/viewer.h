// The model viewer: one display mode showing the models until the quit key,
// the mouse turning, zooming and panning the camera and keys switching render
// modes and node flags; with -C a grid of test objects and a 3D cursor, with
// -2 two camera-facing sprites with a generated, cycling image.
#pragma once
#include <cstdint>

#include "engine/platform/clock.h"
#include "tools/modeprobe/mode_survey.h"

struct K3dSprite;

constexpr float PROBE_TURN_PER_PIXEL = 0.01f;  // radians
constexpr float PROBE_ZOOM_PER_PIXEL = -0.01f;
constexpr float PROBE_FOV_PER_PIXEL = 0.01f;
constexpr int PROBE_MIN_WINDOW_SIDE = 11;
constexpr uint32_t PROBE_FRAMES_PER_REPORT = 20;

// Mouse button bits of the viewer's mouse state.
constexpr uint32_t PMB_LEFT = 0x1;
constexpr uint32_t PMB_RIGHT = 0x2;
constexpr uint32_t PMB_MIDDLE = 0x4;
constexpr uint32_t PMB_KNOWN = 0x20;  // a previous position is known

struct ViewerContext {
    Stopwatch watch;
    ModelSet* models;
    ProbeOptions* options;
};

struct ProbeMouse {
    uint32_t buttons;
    int32_t x, y;        // now, in window pixels
    int32_t last_x, last_y;
};
extern ProbeMouse probe_mouse;

// The sprite test's two sprites and its generated image and palette.
constexpr uint32_t SPRITE_TEST_SIDE = 64;
constexpr uint32_t SPRITE_TEST_PALETTE = 256;
struct SpriteTest {
    K3dSprite* sprites[2];
    uint8_t image[SPRITE_TEST_SIDE * SPRITE_TEST_SIDE];
    uint32_t palette[SPRITE_TEST_PALETTE];
    uint32_t phase;   // the rings' drift
    uint32_t colour;  // the palette's cycle
};

int start_interactive_viewer(ModelSet* models, ModeRequest* request, uint32_t* mask, ProbeOptions* options);  // 1
uint32_t run_interactive_viewer(AppGfx* gfx, ViewerContext* context);  // probe_quit
int probe_viewer_input(AppGfx* gfx, AppFrameWindow* window, MsgHandler* hook, HostMessage* msg);  // 1
void probe_viewer_frame(AppFrameArgs* args);

// The sprite test: start (under `parent`), one frame's step, end.
int sprite_test_start(SpriteTest* test, DvObject* parent);
void sprite_test_step(SpriteTest* test);
void sprite_test_end(SpriteTest* test);
void sprite_test_fill(SpriteTest* test);
