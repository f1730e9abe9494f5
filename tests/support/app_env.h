// Tests of the application shell run inside WinMain, where the host window
// that displays are made on exists.
#pragma once
#include <functional>

#include "engine/platform/host.h"
#include "tests/support/app_hooks.h"

namespace appenv {

// Runs `body` as the program's main with a host window whose client area is
// at least 640 x 400.
inline void WithHostWindow(const std::function<void()>& body) {
    testapp::window_hook = [](WNDCLASSA* wc, HostWindowParams* p) {
        wc->lpszClassName = "AppEnvWindow";
        wc->lpszMenuName = "app";
        p->width = 652;
        p->height = 433;
        p->x = p->y = 0;
        return 0u;
    };
    testapp::main_fn = [&body](int, char**) {
        body();
        return 0;
    };
    char cmdline[] = "";
    WinMain(nullptr, nullptr, cmdline, SW_SHOW);
    testapp::Reset();
}

}  // namespace appenv
