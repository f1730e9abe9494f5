// The program hooks of test executables; a test that runs WinMain sets these.
#pragma once
#include <functional>

#include "engine/platform/host.h"

namespace testapp {
extern std::function<uint32_t(WNDCLASSA*, HostWindowParams*)> window_hook;
extern std::function<int(int, char**)> main_fn;
extern std::function<void()> exit_hook;
void Reset();
}  // namespace testapp
