/*
 * Brings the program up in a fixed order and supplies the hooks its host calls. init_scrn is the
 * outer step: it runs init_system for memory, host, files, input and sound, then builds the sprite
 * tables, allocates the decode buffer sized from them, and starts video and 3D. A failed engine
 * set-up ends in fatal_error with its own message, while a missing demonstration archive is passed
 * over. The message handlers that doGDKInit registers stay in use afterwards and share typed_key
 * and the cursor flag with the running game.
 */
#include "foundation/startup.h"

#include "engine/platform/dl.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/input.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/mono.h"
#include "engine/platform/tasks.h"
#include "engine/platform/wad.h"
#include "foundation/buffered.h"
#include "foundation/decomp.h"
#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/pc_input.h"
#include "frontend/popups.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "foundation/stream.h"
#include "frontend/main_loop.h"
#include "frontend/pictures.h"
#include "frontend/preferences.h"
#include "frontend/step_timer.h"

uint32_t samples_loaded;
Task lost_surface_task;
char game_base_path[64];

namespace {

// WS_OVERLAPPEDWINDOW is 0x00CF0000; without WS_MAXIMIZEBOX, 0x00010000, it becomes this value.
constexpr DWORD GAME_WINDOW_STYLE = 0x00CE0000;  // an overlapped window without a maximise box

// These have static storage because the host is given their addresses and calls them long after
// doGDKInit has returned.
MsgHandler g_activate_hook;
MsgHandler g_char_hook;
MsgHandler g_window_hook;
bool g_cursor_hidden;

uint32_t activate_message_hook(MsgHandler*, HostMessage*) { return 0; }

// Letters are folded to upper case, so 'q' is stored as 'Q'. typed_key holds one character, and a
// new one overwrites it whether or not it was read. '*' is stored like the rest besides flipping
// the timing switch.
uint32_t char_message_hook(MsgHandler*, HostMessage* msg) {
    uint16_t c = static_cast<uint16_t>(msg->wparam);
    if (c >= 'a' && c <= 'z') c = static_cast<uint16_t>(c - 'a' + 'A');
    typed_key = c;
    if (c == '*') toggle_timing_switch();
    return 1;
}

uint32_t window_message_hook(MsgHandler*, HostMessage* msg) {
    switch (msg->message) {
        case WM_DESTROY:
            fatal_error("QUIT \n", -1);
        case WM_NCHITTEST:
            if (DefWindowProcA(msg->window, msg->message, msg->wparam, msg->lparam) == HTCLIENT) {
                // WM_NCHITTEST arrives again and again as the mouse moves. The flag lets one hide
                // or show through for each crossing of the client area's edge, so the calls stay
                // paired.
                if (!g_cursor_hidden) {
                    HOST_HideCursor();
                    g_cursor_hidden = true;
                }
            } else if (g_cursor_hidden) {
                HOST_ShowCursor();
                g_cursor_hidden = false;
            }
            break;
        default:
            break;
    }
    return 0;
}

void add_hook(MsgHandler* h, MsgCallback callback, UINT message, uint32_t flags, uint32_t priority) {
    HOST_InitMsgHandler(h);
    // The fields are filled after the record is initialised and before it is added, so the host
    // does not see a half-filled handler.
    h->callback = callback;
    h->message = message;
    h->flags = flags;
    h->base_priority = priority;
    HOST_AddMsgHandler(h);
}

}  // namespace

uint32_t get_window_params(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams* params) {
    wc->lpszMenuName = "Quillmark 97";  // the host takes the title from here
    wc->lpszClassName = "Quillmark 97";
    params->style = GAME_WINDOW_STYLE;
    params->x = 0;
    params->y = 0;
    params->width = 652;
    params->height = 433;
    return 0;
}

int32_t game_entry() {
    shell_main();
    return 0;
}

void app_exit_hook() {}

// "WAD:" holds the demonstration games of the archive in the game folder; without
// the archive the device stays unmounted and names on it find no file.
void mount_demo_archive() {
    // DEMO_ARCHIVE is itself a name on "PC:", so that device must be mounted before this runs.
    IoDriverInstance* wad = IO_InstallDriver(WAD_Driver);
    if (!wad || IO_CreateDevice(DEMO_DEVICE, nullptr) != ENG_OK) return;
    const TagWord tags[] = {WAD_TAG_ARCHIVE, TAG_Ptr(DEMO_ARCHIVE), TAG_END};
    if (IO_Mount(DEMO_DEVICE, wad, tags) == ENG_OK) IO_SetPriority(DEMO_DEVICE, 1);
}

// An error from the "PC:" steps makes init_system show the disk message and stop. The archive's
// outcome is not part of the result.
EngineResult InstallBaseballFileSystems() {
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    if (!host) return ENG_ERR_FAILED;
    if (IO_CreateDevice("PC:", nullptr) != ENG_OK) return ENG_ERR_FAILED;
    if (IO_Mount("PC:", host, nullptr) != ENG_OK) return ENG_ERR_FAILED;
    if (IO_SetPriority("PC:", 2) != ENG_OK) return ENG_ERR_FAILED;
    game_base_path[0] = '\0';
    mount_demo_archive();
    return ENG_OK;
}

void load_samples() {
    if (samples_loaded) return;
    // Set before the work starts, so a second call returns at once. The result of
    // speech_stream_start is not checked, so the game carries on if there is no stream for music.
    samples_loaded = 1;
    sound_startup();
    if (sfx_bank_load() == 0) fatal_error("Failed to load samples", -1);
    speech_stream_start();
}

uint32_t doGDKInit() {
    g_cursor_hidden = false;
    add_hook(&g_activate_hook, activate_message_hook, WM_ACTIVATEAPP, 0, 128);
    add_hook(&g_char_hook, char_message_hook, WM_CHAR, 0, 128);
    add_hook(&g_window_hook, window_message_hook, 0, MSGH_ALL, 128 - 10);
    return 1;
}

void init_system() {
    start_step_timer();
    MONO_Clear();
    report_step_time("Simple stuff");

    const TagWord memory[] = {0x1000600, 3000, 0x1000201, 0x600000, TAG_END};
    if (MEM_SetUp(memory) != ENG_OK) fatal_error("MEM_SetUp failed on init", -1);
    report_step_time("MEM_SetUp");

    if (HOST_SetUp(nullptr) != ENG_OK) fatal_error("HOST_SetUp failed", -1);
    report_step_time("HOST_SetUp");
    report_step_time("TASKInit");

    const TagWord io[] = {IO_TAG_MAX_FILES, 1000, TAG_END};
    if (IO_SetUp(io) != ENG_OK) fatal_error("IO_SetUp failed on init", -1);
    report_step_time("IO_SetUp");

    if (InstallBaseballFileSystems() != ENG_OK)
        fatal_error("The Quillmark (tm) CD-ROM disk was not found.\n\nPlease insert the disk in the CD-ROM drive and "
                    "restart the game.",
                    -1);
    report_step_time("InstallBaseballFileSystems");

    const EngineResult dl = DL_SetUp(nullptr);
    DL_BuildTypeTable();
    if (dl != ENG_OK) fatal_error("DL_SetUp failed", -1);
    report_step_time("DL_SetUp");

    if (INP_SetUp(nullptr) != ENG_OK) fatal_error("INP_SetUp failed", -1);
    // Raised only after INP_SetUp has succeeded, and before init_controller.
    input_ready = 1;
    report_step_time("INP_SetUp");

    init_controller();
    report_step_time("init_controller");
    init_defaults();
    report_step_time("init_defaults");
    load_samples();
    doGDKInit();
    report_step_time("doGDKInit");

    TSK_InitTask(&lost_surface_task);
    lost_surface_task.callback = restore_lost_surfaces;
    // The priority field is unsigned, so -100 is stored as 0xFFFFFF9C.
    lost_surface_task.node.pri = static_cast<uint32_t>(-100);
    TSK_Add(&lost_surface_task);
}

// The order matters: MEM_Alloc needs the memory set-up in init_system, and largest_sprite_frame
// needs the tables from setup_sprite_tables. The one decode buffer is made as large as the largest
// frame, and its size is recorded once the allocation has succeeded.
void init_scrn() {
    prev_frame_redrew = 0;
    init_system();
    setup_sprite_tables();
    alloc_pointer_save();

    const uint32_t size = largest_sprite_frame();
    decomp_buffer = static_cast<uint8_t*>(MEM_Alloc(size, 0));
    if (!decomp_buffer) fatal_error("No memory for decomp buffer!", -1);
    decomp_buffer_size = size;
    reset_buffered();

    load_video_modes();
    startup_3d();
}

void setup_plaque_area() { init_plaque_backdrop(); }
void release_plaque_area() { free_plaque_backdrop(); }
