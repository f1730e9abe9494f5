#include "tests/support/app_hooks.h"

#include <cstdlib>

namespace {
// Tests run headless and never wait on a message box; QM_FLOW_WINDOW=1 shows
// the screen-flow runs in a real window (under Xvfb, say).
struct HeadlessEnvironment {
    HeadlessEnvironment() {
        if (!std::getenv("QM_FLOW_WINDOW")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QM_NO_MSGBOX", "1", 1);
    }
} g_headless;
}  // namespace

namespace testapp {
std::function<uint32_t(WNDCLASSA*, HostWindowParams*)> window_hook;
std::function<int(int, char**)> main_fn;
std::function<void()> exit_hook;
void Reset() {
    window_hook = nullptr;
    main_fn = nullptr;
    exit_hook = nullptr;
}
}  // namespace testapp

uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams* params) {
    return testapp::window_hook ? testapp::window_hook(wc, params) : 0;
}
int AppMain(int argc, char** argv) { return testapp::main_fn ? testapp::main_fn(argc, argv) : 0; }
void AppExitHook() {
    if (testapp::exit_hook) testapp::exit_hook();
}
