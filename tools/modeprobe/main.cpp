// modeprobe's three program hooks, which the engine's WinMain calls.
#include "tools/modeprobe/probe.h"

uint32_t AppWindowHook(HINSTANCE instance, HINSTANCE prev, LPSTR cmdline, int show, WNDCLASSA* wc,
                       HostWindowParams* params) {
    return probe_app_config(instance, prev, cmdline, show, wc, params);
}

int AppMain(int argc, char** argv) { return probe_main(argc, argv); }

void AppExitHook() { probe_app_exit(); }
