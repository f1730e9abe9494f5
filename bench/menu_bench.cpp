// The front end's per-frame work on the stand-in, in a copy of the default
// game folder with the real start-up: one menu frame on the main menu (hit
// test, blink, pointer save and restore), one frame of the label zoom (the
// screen refreshed and every node drawn), one darkening frame at 640 x 400,
// the menu background shown when it is held and when it must be read, the
// whole move from the main menu to the options menu (labels out, the options
// menu built on the background, labels in) on a clock that never waits, a frame
// of the controller-sides screen, one redraw of the manager's book, a frame of
// the pointer carrying a drag label (both saved and put back), the save-slot
// screen built with its directory, a calendar page built and drawn, and one
// day of SIMULATE with its standings redrawn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/display.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "foundation/startup.h"
#include "frontend/calendar.h"
#include "frontend/controller_sides.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/options_menu.h"
#include "frontend/pictures.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"
#include "frontend/surfaces.h"
#include "frontend/transitions.h"
#include "league/season.h"
#include "league/season_sim.h"
#include "sysapi/sysapi_kernel_test.h"
#include "tests/support/app_hooks.h"

namespace {

void BM_MenuFrameOnTheMainMenu(benchmark::State& state) {
    cursor_mode = 1;  // the pointer is saved and put back every frame
    for (auto _ : state) menu_frame();
}
BENCHMARK(BM_MenuFrameOnTheMainMenu)->Unit(benchmark::kMicrosecond);

void BM_LabelZoomFrame(benchmark::State& state) {
    for (auto _ : state) {
        if (!transition.zoom_on) set_transition(0, 0, 1, ZOOM_IN, 1, 6);
        transition_step();
    }
    clear_transition();
    zoom_mode = ZOOM_NORMAL;
}
BENCHMARK(BM_LabelZoomFrame)->Unit(benchmark::kMicrosecond);

void BM_DarkeningFrame(benchmark::State& state) {
    for (auto _ : state) {
        lock_shell_surface(SHELL_BACK);
        darken_by_one_bit(shell_pixels, 640, 400, shell_surface_frame.decode_width);
        unlock_shell_surface(SHELL_BACK);
    }
}
BENCHMARK(BM_DarkeningFrame)->Unit(benchmark::kMicrosecond);

void BM_MenuBackgroundHeld(benchmark::State& state) {
    pcx_to_bkgnd("pix\\qkmow.pcx", 0);
    for (auto _ : state) pcx_to_bkgnd("pix\\qkmow.pcx", 0);
}
BENCHMARK(BM_MenuBackgroundHeld)->Unit(benchmark::kMicrosecond);

void BM_MenuBackgroundRead(benchmark::State& state) {
    for (auto _ : state) {
        clear_bkgnd_name();
        pcx_to_bkgnd("pix\\qkmow.pcx", 0);
    }
}
BENCHMARK(BM_MenuBackgroundRead)->Unit(benchmark::kMicrosecond);

void open_book_of_club_0() {
    game_options.team1 = 0;
    game_options.team2 = 1;
    game_mode = GM_SEASON;
    program_state = PS_FRONT_END;
    open_roster();
}

void BM_ManagersBookRedraw(benchmark::State& state) {
    open_book_of_club_0();
    for (auto _ : state) show_book();
    menu_clear_all();
}
BENCHMARK(BM_ManagersBookRedraw)->Unit(benchmark::kMicrosecond);

void BM_PointerFrameWhileDragging(benchmark::State& state) {
    open_book_of_club_0();
    for (MenuNode* n = menu_nodes.head; n; n = n->next)
        if (n->decl->type == 81) hot_node = n;
    cursor_x = 200, cursor_y = 160;
    start_roster_drag();
    show_pointer();
    for (auto _ : state) {
        restore_pointer_area();
        cursor_x = static_cast<int16_t>(cursor_x == 200 ? 210 : 200);
        draw_pointer(cursor_x, cursor_y);
    }
    finish_drag();
    menu_clear_all();
}
BENCHMARK(BM_PointerFrameWhileDragging)->Unit(benchmark::kMicrosecond);

void BM_SlotScreenBuild(benchmark::State& state) {
    open_load_season();
    for (auto _ : state) build_slot_screen();
    menu_clear_all();
}
BENCHMARK(BM_SlotScreenBuild)->Unit(benchmark::kMicrosecond);
void BM_MainMenuToOptionsMenu(benchmark::State& state) {
    // Every read of the clock is a frame later: the frames' waits end at once.
    sysapi::SetTimeSource([] {
        static uint32_t now;
        return now += 40;
    });
    for (auto _ : state) {
        current_menu = menu_options;  // as the OPTIONS button's activation sets it
        open_options_menu();
        while (transition.zoom_on) transition_step();
        state.PauseTiming();
        show_menu_items(menu_main);
        state.ResumeTiming();
    }
    sysapi::SetTimeSource(nullptr);
    zoom_mode = ZOOM_NORMAL;
}
BENCHMARK(BM_MainMenuToOptionsMenu)->Unit(benchmark::kMillisecond);

// One frame of the controller-sides screen: the whole clean background
// copied, the two icons and the two logos scaled by their turn.
void BM_ControllerSidesFrame(benchmark::State& state) {
    game_options.team1 = 3;
    game_options.team2 = 20;
    start_play_ball();
    for (auto _ : state) run_frame_tasks();
    menu_clear_all();
}
BENCHMARK(BM_ControllerSidesFrame)->Unit(benchmark::kMicrosecond);

// A new 162-game season for club 0; with `simulated` every game set to simulate
// and the all-star days too.
void NewLongSeason(bool simulated) {
    game_options.season_length = 4;
    game_options.team1 = 0;
    reset_season_stats();
    setup_new_season();
    if (!simulated) return;
    for (uint8_t& f : season_record.game_choice_flags)
        if (f != 2) f = 1;
    game_options.all_star_game_choice = game_options.all_star_derby_choice = 1;
}

// July of a 162-game season: the page's heap items built, then the page drawn
// (logo, month, shading, every game's cell) over the held background.
void BM_CalendarPageBuildAndDraw(benchmark::State& state) {
    NewLongSeason(false);
    calendar_month = 3;
    pcx_to_bkgnd("pix\\calendar.pcx", 0);
    for (auto _ : state) show_calendar_month(menu_calendar);
    menu_clear_all();
}
BENCHMARK(BM_CalendarPageBuildAndDraw)->Unit(benchmark::kMicrosecond);

// One day of SIMULATE in a 162-game season: the day's games simulated, then the
// screen's picture, the tables and the items redrawn and presented. The races
// count as decided, as their announcements would wait for a press; days run
// from April into June, then a new season begins, untimed.
void BM_InteractiveSimulationDay(benchmark::State& state) {
    auto begin = [] {
        NewLongSeason(true);
        PlayoffBracket& b = season_record.playoff_bracket;
        std::memset(b.clinched, 1, sizeof b.clinched);
        std::memset(b.clinched_wild, 1, sizeof b.clinched_wild);
        open_simulation_standings();
    };
    begin();
    for (auto _ : state) {
        simulate_season_day(1);
        if (season_record.current_day >= 80) {
            state.PauseTiming();
            begin();
            state.ResumeTiming();
        }
    }
    menu_clear_all();
}
BENCHMARK(BM_InteractiveSimulationDay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::error_code ec;
    const std::string folder = fs::temp_directory_path().string() + "/qm_menu_bench_" + std::to_string(getpid());
    fs::copy(QM_BENCH_GAME_DIR, folder, fs::copy_options::recursive, ec);
    if (ec || chdir(folder.c_str()) != 0) return 1;
    static int s_argc = argc;
    static char** s_argv = argv;
    testapp::window_hook = [](WNDCLASSA* wc, HostWindowParams* p) {
        return get_window_params(nullptr, nullptr, nullptr, 0, wc, p);
    };
    testapp::main_fn = [](int, char**) -> int {
        shell_startup();
        open_menu(menu_main, &menu_nodes);
        benchmark::Initialize(&s_argc, s_argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        std::error_code e;
        const fs::path here = fs::current_path(e);
        fs::current_path("/", e);
        fs::remove_all(here, e);
        fatal_error("", 0);
    };
    char cmdline[] = "";
    return WinMain(nullptr, nullptr, cmdline, SW_SHOW);
}
