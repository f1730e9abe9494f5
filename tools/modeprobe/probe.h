// modeprobe: surveys the display modes the machine gives (no model), rates
// every acceptable mode with a model (-v) or shows a model interactively, and
// writes the mode report. This module is the program's frame: its window
// hook, engine set-up, options and usage, the message hook and the main.
#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/platform/dv.h"
#include "engine/platform/host.h"
#include "engine/render/app_gfx.h"
#include "tools/modeprobe/host_args.h"

constexpr const char* PROBE_WINDOW_NAME = "Diza Rovar";
constexpr int PROBE_WINDOW_WIDTH = 320;
constexpr int PROBE_WINDOW_HEIGHT = 200;
constexpr uint32_t PROBE_BINARY_PATH_MAX = 256;  // "PC:" + the binary report's name, with its NUL

// Exit codes: 0 a run that went to its end; 1 a run whose report was not
// wholly written; -1 the usage and the runs refused before they start.
constexpr int PROBE_EXIT_OK = 0;
constexpr int PROBE_EXIT_REPORT_FAILED = 1;
constexpr int PROBE_EXIT_REFUSED = -1;

constexpr uint32_t PROBE_SAVE_FLAGS = MF_AUX_BACKGROUND | MF_AUX_DEPTH;

struct ProbeOptions {
    HostArgs* args;
    uint32_t selected;  // ModeFlags of -s
    uint32_t required;  // ModeFlags of -S
    uint32_t width, height, depth;
    uint32_t min_texture_memory;
    uint32_t window_count;
    uint32_t object_test;  // -C
    uint32_t sprite_test;  // -2
    uint32_t mirror_y;     // -l
    uint32_t benchmark;    // -v given
    uint32_t frames;       // -v value
    uint32_t exit_on_first;  // -x given
    float origin[3];     // of rotation
    float axis[3];       // of rotation
    float eye[3];        // point of view
    float direction[3];  // of view
    DvObject* named_object;
    const char* object_name;
    const char* binary_name;
    const char* text_name;
    const char* root_name;
    const char* database_name;
    const char* display_order;
    uint32_t multiple_windows;  // -M
};

struct ModelSet;

// What every loop of the runs watches: Escape, F12 or the window's end set it.
extern uint32_t probe_quit;
// The display whose frame windows get the window messages, or null.
extern AppGfx* probe_active_gfx;

// A frame window's own message handler, kept in the window's second user word.
using ProbeWindowHandler = int (*)(AppGfx* gfx, AppFrameWindow* window, MsgHandler* hook, HostMessage* msg);

uint32_t probe_app_config(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show, WNDCLASSA* wc,
                          HostWindowParams* params);
int probe_main(int argc, char** argv);
// The main's work between the engine's set-up and shut-down: the options, the
// model set and the run they choose; the exit code.
int probe_run(int argc, char** argv);
void probe_app_exit();

void probe_init();
void probe_shutdown();
uint32_t probe_message_hook(MsgHandler* handler, HostMessage* msg);

// 1 to go on; 0 after the usage was shown (the arguments cannot be run).
int parse_probe_options(ProbeOptions* options, int argc, char** argv);
void probe_show_usage();

// The display request and required mask the options ask for.
ModeRequest probe_request(const ProbeOptions* options);
uint32_t probe_required_mask(const ProbeOptions* options);

// A line on the console (the process's standard error).
void probe_console_line(const char* format, ...);
