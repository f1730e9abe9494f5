// The display-mode choice: the best usable mode of each of four slots from the
// mode report "vid.INI", the request built from the slot the options select,
// the game display made from it with its fall-backs, and the handles that all
// drawing code uses.
#pragma once
#include <cstdint>

struct AppGfx;
struct K3dSystem;
struct K3dDevice;
struct K3dView;
struct K3dDisplayList;
struct DxImageBuffer;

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
void read_mode_report(const char* name);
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
