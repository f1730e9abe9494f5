// The game's start-up and its three program hooks: the window, the main and
// the exit; the engine and game modules set up in their fixed order, the
// host-folder file system, the sound samples, the window-message hooks and
// the timing switch.
#pragma once
#include <cstdint>

#include "engine/platform/eng_types.h"
#include "engine/platform/host.h"

struct Task;

extern uint32_t samples_loaded;  // load_samples has run
extern Task lost_surface_task;
extern char game_base_path[64];

// The application's hooks, called by the entry point.
uint32_t get_window_params(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show, WNDCLASSA* wc,
                           HostWindowParams* params);
int32_t game_entry();
void app_exit_hook();

void init_scrn();
void init_system();
EngineResult InstallBaseballFileSystems();
// The device of the demonstration games and the archive in the game folder it stands for.
constexpr const char* DEMO_DEVICE = "WAD:";
constexpr const char* DEMO_ARCHIVE = "PC:demos.wad";
void mount_demo_archive();
void load_samples();
uint32_t doGDKInit();

void setup_plaque_area();
void release_plaque_area();
