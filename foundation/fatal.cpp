/*
 * Ends the process from one place: the message is first copied out of reach of the heaps, then the
 * modules are shut down in order with memory last, and only after that come the message box and
 * the window.
 */
#include "foundation/fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/dl.h"
#include "engine/platform/host.h"
#include "engine/platform/input.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "foundation/modes.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/stream.h"
#include "league/players.h"
#include "sysapi/win_window.h"

HWND main_window = nullptr;
uint32_t input_ready;

namespace {

// The text lives here from the start: a caller's text in the heaps is gone
// once the memory system has shut down.
char g_text[1024];
std::atomic<bool> g_running{false};

}  // namespace

void game_shutdown() {
    shutdown_3d();
    sfx_bank_free();
    sound_shutdown();
    stream_system_shutdown();
    if (input_ready) input_shutdown();
    INP_ShutDown();
    DL_ShutDown();
    IO_ShutDown();
    HOST_ShutDown();
    MEM_ShutDown();
}

void fatal_error(const char* text, int32_t code) {
    // The exchange returns the old value, so the first caller gets false and goes on, while a
    // nested call leaves here without repeating a shut-down.
    if (g_running.exchange(true)) std::exit(code);
    std::snprintf(g_text, sizeof g_text, "%s", text ? text : "");
    free_player_names();
    game_shutdown();
    if (code != 0) MessageBoxA(main_window, g_text, "Quillmark '97", MB_ICONHAND);
    if (main_window) DestroyWindow(main_window);
    std::exit(code);
}
