// The whole game inside a test or benchmark program: WinMain with the game's
// window, in the game folder, the game started on the stepped clock; the body
// then sets up and plays matches (matchrun_lib's PrepareMatch and
// start_3d_game), and the game shuts down after it. Once a process.
#pragma once
#include <unistd.h>

#include <functional>
#include <string>

#include "foundation/fatal.h"
#include "league/players.h"
#include "tests/support/app_hooks.h"
#include "tools/matchrun/matchrun_lib.h"

namespace gamerun {

// WinMain's result, or -1 when the folder cannot be entered.
inline int WithGame(const std::string& folder, const std::function<void()>& body, bool second_pad = false) {
    char old[4096];
    if (!getcwd(old, sizeof old) || chdir(folder.c_str()) != 0) return -1;
    testapp::window_hook = matchrun::WindowParams;
    testapp::main_fn = [&](int, char**) {
        matchrun::UseSteppedClock(33);
        matchrun::StartGame(second_pad);
        body();
        free_player_names();
        game_shutdown();
        return 0;
    };
    char line[] = "";
    const int result = WinMain(nullptr, nullptr, line, SW_SHOW);
    testapp::Reset();
    return chdir(old) == 0 ? result : -1;
}

}  // namespace gamerun
