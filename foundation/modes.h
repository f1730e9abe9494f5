// The display-mode choice: the best usable mode of each of four slots from the
// mode report "vid.INI", the request built from the slot the options select,
// the game display made from it with its fall-backs, and the handles that all
// drawing code uses.
#pragma once
#include <cstdint>

#include "engine/render/app_gfx.h"

// Slots by 2 x hi-res + hardware: 0 software 320 wide, 1 hardware 320 wide,
// 2 software of another width, 3 hardware of another width.
constexpr int MODE_SLOTS = 4;
struct ModeSlot {
    uint32_t present;
    uint32_t z_buffer;
    uint32_t rgba_shading;
    uint32_t primary;
    uint32_t hw_sw;
    uint32_t bilinear_filter;
    uint32_t dither;
    uint32_t double_buffer;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t min_texture_memory;  // kept, not used
};
static_assert(sizeof(ModeSlot) == 48);
extern ModeSlot mode_slots[MODE_SLOTS];

// The best-so-far marks of the choice, for 320-wide modes and for the others:
// hardware {present, Z buffer, bilinear}, then software {present, Z buffer, bilinear}.
extern uint8_t mode_avail_lores[6];
extern uint8_t mode_avail_hires[6];

// What hardware modes need, and every request asks for.
constexpr uint32_t MIN_TEXTURE_MEMORY = 0x1ec000;

// The request handed to APP_GfxCreate (afterwards the achieved flags and free
// texture memory) and the flags that must come out as asked.
extern ModeRequest display_request;
extern uint32_t display_required_flags;
extern const float transparent_back_colour[4];

// The game display, or null, and copies of its members.
extern AppGfx* gfx_app;
extern K3dSystem* gfx_system;
extern K3dDevice* gfx_device;
extern K3dView* gfx_view;  // frame window 0's view
extern K3dDisplayList* gfx_display_list;
extern DxImageBuffer* gfx_front;
extern DxImageBuffer* gfx_back;
extern DxImageBuffer* gfx_back_save;

// Reads "vid.INI" into the slots once at start-up, then set_video_defaults.
void load_video_modes();
// Clears the availability marks and offers every mode of the report to the slots.
void read_mode_report(const char* name);
// One mode of the report: it replaces its slot's mode when it qualifies and is better.
void offer_report_mode(const ModeRequest& mode);
// The keep-or-replace rule of one slot's marks.
void pick_better_mode(uint32_t z_buffer, uint32_t bilinear, uint8_t* present, uint8_t* best_z, uint8_t* best_bilinear,
                      uint32_t* changed);
// The slot the options select (the front end always at full size); an absent
// slot ends the game.
int choose_display_slot();
// The request and the mask of required flags for a slot.
void build_mode_request(int slot, ModeRequest* request, uint32_t* mask);
// Options that name a mode the machine lacks are set to ones it has.
void set_video_defaults();
// The object database and the display; a failure ends the game.
void startup_3d();
// 1 when a display was made, 0 when an old one could not be destroyed.
int create_game_display();
AppGfx* get_gfx_app();
int destroy_game_display();
void release_gfx_handles();
void cache_gfx_handles();
// The display handles released and the object database shut down.
void shutdown_3d();
