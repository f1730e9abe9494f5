/*
 * Sorts the modes of a report into four slots, then makes the game display from the slot that the
 * options select. load_video_modes has to fill the slots before create_game_display runs, since an
 * empty choice ends the game. The new display is reached through gfx_app; the other handles are
 * copies that cache_gfx_handles takes afterwards and release_gfx_handles clears before the display
 * is destroyed.
 */
#include "foundation/modes.h"

#include <cstring>

#include "engine/platform/dv.h"
#include "engine/render/app_gfx.h"
#include "engine/render/mode_report.h"
#include "foundation/decomp.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "foundation/stadium.h"
#include "frontend/step_timer.h"

AppGfx* gfx_app;
K3dSystem* gfx_system;
K3dDevice* gfx_device;
K3dView* gfx_view;
K3dDisplayList* gfx_display_list;
DxImageBuffer* gfx_front;
DxImageBuffer* gfx_back;
DxImageBuffer* gfx_back_save;

ModeSlot mode_slots[MODE_SLOTS];
uint8_t mode_avail_lores[6];
uint8_t mode_avail_hires[6];
ModeRequest display_request;
uint32_t display_required_flags;
const float transparent_back_colour[4] = {156.0f / 255, 189.0f / 255, 222.0f / 255, 0.5f};

namespace {

constexpr uint32_t QUALIFYING = MF_FULL_SCREEN | MF_VV | MF_SV | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_DEPTH;

bool has(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }

// The smallest display a slot's mode must hold: 320 x 200 for the narrow slots, 640 x 400 for the others.
bool holds_its_display(int slot, uint32_t width, uint32_t height) {
    return slot < 2 ? width >= 320 && height >= 200 : width >= 640 && height >= 400;
}

[[noreturn]] void no_mode() { fatal_error("Video hardware info files are incorrect.  Run scandisk then re-run installer.", -1); }

}  // namespace

int choose_display_slot() {
    const bool hardware = prefs_head.hardware_3d != 0;
    // The front end never takes a narrow slot, and it falls back from hardware to software when
    // slot 3 is absent.
    if (program_state == PS_FRONT_END) {
        if (hardware && mode_slots[3].present) return 3;
        if (mode_slots[2].present) return 2;
        no_mode();
    }
    // Here there is no substitute: hi_res with hardware gives 2 + 1 = 3, and an absent slot 3 ends
    // the game even if slot 2 is present.
    const bool hi_res = game_options.hi_res != 0;
    const int slot = (hi_res ? 2 : 0) + (hardware ? 1 : 0);
    if (mode_slots[slot].present) return slot;
    no_mode();
}

// Ranks modes as Z buffer with bilinear, then Z buffer, then bilinear, then neither. A mode with
// both features is taken even over an equal one, and a plain mode replaces a plain one, so the
// last of these in the report wins; in the two middle ranks the first one stays. Offered plain,
// bilinear, Z buffer, bilinear in turn, the slot ends with the Z buffer mode.
void pick_better_mode(uint32_t z_buffer, uint32_t bilinear, uint8_t* present, uint8_t* best_z, uint8_t* best_bilinear,
                      uint32_t* changed) {
    *changed = 0;
    const auto take = [&] {
        *best_z = uint8_t(z_buffer != 0);
        *best_bilinear = uint8_t(bilinear != 0);
        *changed = 1;
    };
    if (!*present) {
        *present = 1;
        take();
    } else if (z_buffer && bilinear) {
        take();
    } else if (*best_z) {
    } else if (z_buffer) {
        take();
    } else if (!*best_bilinear) {
        take();
    }
}

void offer_report_mode(const ModeRequest& mode) {
    const uint32_t f = mode.flags;
    // Each of the qualifying bits must be set; one missing bit rejects the mode.
    if ((f & QUALIFYING) != QUALIFYING) return;
    const bool hardware = has(f, MF_HW_SW);
    if (hardware && mode.texture_free < MIN_TEXTURE_MEMORY) return;
    // Exactly 320 counts as narrow. A mode 400 wide goes to the full-size slots and is then
    // refused for being under 640.
    const bool narrow = mode.width == 320;
    const int slot = (narrow ? 0 : 2) + (hardware ? 1 : 0);
    if (!holds_its_display(slot, mode.width, mode.height)) return;
    // The marks put hardware first, at offset 0, and software at 3, the reverse of the slot order.
    uint8_t* triple = (narrow ? mode_avail_lores : mode_avail_hires) + (hardware ? 0 : 3);
    uint32_t changed = 0;
    pick_better_mode(has(f, MF_Z_BUFFER), has(f, MF_BILINEAR_FILTER), &triple[0], &triple[1], &triple[2], &changed);
    if (!changed) return;
    ModeSlot& s = mode_slots[slot];
    s.present = 1;
    s.z_buffer = has(f, MF_Z_BUFFER);
    s.rgba_shading = has(f, MF_RGBA_SHADING);
    s.primary = has(f, MF_PRIMARY);
    s.hw_sw = hardware;
    s.bilinear_filter = has(f, MF_BILINEAR_FILTER);
    s.dither = has(f, MF_DITHER);
    s.double_buffer = has(f, MF_DOUBLE_BUFFER);
    s.width = mode.width;
    s.height = mode.height;
    s.depth = mode.depth;
    s.min_texture_memory = mode.min_texture_memory;
}

void build_mode_request(int slot, ModeRequest* request, uint32_t* mask) {
    const ModeSlot& s = mode_slots[slot];
    *request = {};
    *mask = 0;
    uint32_t f = 0;
    // The full-screen bit is required only when the option asks for it; otherwise it is neither
    // requested nor in the mask.
    if (game_options.full_screen) {
        f |= MF_FULL_SCREEN;
        *mask |= MF_FULL_SCREEN;
    }
    if (s.z_buffer) f |= MF_Z_BUFFER;
    if (s.rgba_shading) f |= MF_RGBA_SHADING;
    if (s.primary) f |= MF_PRIMARY;
    if (s.hw_sw) f |= MF_HW_SW;
    if (s.bilinear_filter) f |= MF_BILINEAR_FILTER;
    if (s.dither) f |= MF_DITHER;
    // Height and double buffering are requested but stay out of the mask, as do shading and
    // dithering, so a display that lacks them is still accepted.
    f |= MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT | MF_ABSOLUTE_DEPTH | MF_DOUBLE_BUFFER | MF_AUX_BACKGROUND;
    if (prefs_head.copies & 1) f |= MF_AUX_BACKGROUND_SYSTEM;
    request->flags = f;
    request->width = s.width;
    request->height = s.height;
    request->depth = s.depth;
    request->min_texture_memory = MIN_TEXTURE_MEMORY;
    *mask |= MF_Z_BUFFER | MF_PRIMARY | MF_HW_SW | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_DEPTH | MF_BILINEAR_FILTER |
             MF_AUX_BACKGROUND;
}

void set_video_defaults() {
    // With no 320-wide mode the match must use the full size, or choose_display_slot would pick an
    // absent slot and end the game.
    if (!mode_slots[0].present && !mode_slots[1].present) {
        game_options.hi_res = 1;
        game_options.ScreenMode = 1;
    }
    if (!mode_slots[1].present && !mode_slots[3].present) prefs_head.hardware_3d = 0;
}

void read_mode_report(const char* name) {
    std::memset(mode_avail_lores, 0, sizeof mode_avail_lores);
    std::memset(mode_avail_hires, 0, sizeof mode_avail_hires);
    // The decompression buffer serves as scratch space for the report, so its former contents are
    // lost.
    auto* report = reinterpret_cast<ModeReport*>(decomp_buffer);
    if (!report) return;
    mode_report_io(1, name, report, static_cast<uint32_t>(decomp_buffer_size));
    if (decomp_buffer_size < MODE_REPORT_SIZE) return;
    // The count comes from the report itself, so it is also limited to the records the structure
    // has room for.
    for (uint32_t i = 0; i < report->count && i < MODE_REPORT_RECORDS; ++i) offer_report_mode(report->records[i].mode);
}

void load_video_modes() {
    // The slots are emptied here because read_mode_report clears just the availability marks.
    for (ModeSlot& s : mode_slots) s.present = 0;
    read_mode_report("vid.INI");
    set_video_defaults();
}

void startup_3d() {
    start_step_timer();
    KvInitialize();
    report_step_time("KvInitialize");
    if (!init_video()) fatal_error("Failed to set up display", -1);
}

AppGfx* get_gfx_app() { return gfx_app; }

// Clears gfx_app alone. The cached handles keep their old values, which is why release_gfx_handles
// nulls them first.
int destroy_game_display() {
    if (!gfx_app) return 0;
    const int result = APP_GfxDestroy(&gfx_app);
    gfx_app = nullptr;
    return result;
}

void release_gfx_handles() {
    if (!gfx_app) return;
    gfx_system = nullptr;
    gfx_device = nullptr;
    gfx_view = nullptr;
    gfx_display_list = nullptr;
    gfx_front = gfx_back = gfx_back_save = nullptr;
    destroy_game_display();
}

// These are plain copies, so they have to be taken again whenever the display is made anew.
void cache_gfx_handles() {
    if (!gfx_app) return;
    gfx_system = gfx_app->system;
    gfx_device = gfx_app->device;
    gfx_display_list = gfx_app->list;
    gfx_view = gfx_app->windows[0].view;
    gfx_front = gfx_app->buffers.front;
    gfx_back = gfx_app->buffers.back;
    gfx_back_save = gfx_app->buffers.back_save;
}

void shutdown_3d() {
    unload_stadium();  // its parts hold the renderer's buffers
    release_gfx_handles();
    DV_ShutDown();
}

int create_game_display() {
    if (gfx_app) {
        destroy_game_display();
        if (gfx_app) return 0;
    }
    // A second round happens only after a hardware display proved short of texture memory.
    // hardware_3d is 0 by then, so the next choice is a software slot: 2 after slot 3, and after
    // slot 1 either 0 in a match or 2 in the front end.
    for (;;) {
        int slot = choose_display_slot();
        build_mode_request(slot, &display_request, &display_required_flags);
        int made = APP_GfxCreate(&gfx_app, &display_request, &display_required_flags, 0, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        if (!made && slot != 2) {
            // The software display of the full size is the one fall-back; it must be in the report.
            if (!mode_slots[2].present) fatal_error("APP_GfxCreate failed to initialize.", -1);
            slot = 2;
            // The failed attempt may have written its results into the request, so it is built
            // afresh for slot 2.
            build_mode_request(slot, &display_request, &display_required_flags);
            made = APP_GfxCreate(&gfx_app, &display_request, &display_required_flags, 0, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        }
        if (!made) fatal_error("APP_GfxCreate failed to initialize.", -1);
        // texture_free now holds what the created display reported, not the figure from the mode
        // report.
        if (mode_slots[slot].hw_sw && display_request.texture_free < MIN_TEXTURE_MEMORY) {
            // Too little texture memory: software rendering for the rest of the run.
            (slot == 3 ? mode_avail_hires : mode_avail_lores)[0] = 0;
            prefs_head.hardware_3d = 0;
            destroy_game_display();
            mode_slots[slot].present = 0;
            continue;
        }
        IK3d_SystemSetBackColour(gfx_app->system, transparent_back_colour);
        return 1;
    }
}
