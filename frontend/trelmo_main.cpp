// trelmo: the game. The entry point's three program hooks are the game's own.
#include "engine/platform/host.h"
#include "foundation/startup.h"

uint32_t AppWindowHook(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show, WNDCLASSA* wc,
                       HostWindowParams* params) {
    return get_window_params(instance, previous, command_line, show, wc, params);
}

int AppMain(int, char**) { return game_entry(); }

void AppExitHook() { app_exit_hook(); }
