// The preferences file: fuzzed bytes as "saves\prefs", loaded (every option
// byte then within its values, every summary valid), then handed to the option
// consumers (volumes, the sprite folder, the display slot, the options pages'
// drawing, the team pickers and the team defaults), and written back: the file
// must come back exactly as the blocks hold it.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/host.h"
#include "foundation/modes.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "foundation/teams.h"
#include "frontend/item_draw.h"
#include "frontend/menu.h"
#include "frontend/options_menu.h"
#include "frontend/preferences.h"
#include "frontend/team_picker.h"
#include "fuzz/fuzz_io_env.h"
#include "league/record_book.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

// The page's items (its build actions left out: no pictures here) laid out and
// drawn without a display, as the colour rules read the option bytes.
void DrawPage(MenuList page) {
    MenuNodeList nodes{};
    for (MenuList list = page; *list; ++list)
        for (const MenuItemDecl* d = *list; d->type; ++d)
            if (d->type != TYPE_BUILD_ACTION) add_menu_node(d, &nodes, 0);
    layout_menu(nodes.head);
    draw_menu_nodes(nodes.head);
    free_menu_nodes(&nodes);
}

bool Team(int t) { return t >= 0 && t < TEAM_COUNT; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = FuzzStartHost("prefs_fuzz");
    mkdir((root + "saves").c_str(), 0755);
    const std::string path = root + "saves/prefs";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    load_prefs();
    if (game_options.full_screen != 1 || menu_player != 1 || roster_side != 0) __builtin_trap();
    if (game_options.practice_pitch == 0 || (game_options.practice_pitch > 9 && game_options.practice_pitch != 13))
        __builtin_trap();
    for (const OptionByte& rule : option_bytes)
        if (!option_value_allowed(rule, *option_byte_address(rule))) __builtin_trap();
    for (const SaveSlotSummary& summary : prefs_head.slots)
        if (!slot_summary_valid(summary)) __builtin_trap();
    apply_volume_levels();
    char folder[32];
    sprite_folder(folder);
    // With every slot present the choice never ends the game; it follows the options.
    for (ModeSlot& s : mode_slots) s.present = 1;
    const int slot = choose_display_slot();
    const int hardware = prefs_head.hardware_3d ? 1 : 0;
    const int want = program_state == PS_FRONT_END ? 2 + hardware : (game_options.hi_res ? 2 : 0) + hardware;
    if (slot != want) __builtin_trap();

    for (MenuList page : {menu_options_display, menu_options_settings, menu_options_gameplay, menu_options_skills,
                          menu_options_sound, menu_controllers_1})
        DrawPage(page);
    for (uint8_t step : {uint8_t(1), uint8_t(3)}) {
        const uint8_t saved = game_options.choose_team_step;
        game_options.choose_team_step = step;
        const int t = game_options.team1;
        if (!Team(next_team(t)) || !Team(prev_team(t)) || !Team(other_league_team(t))) __builtin_trap();
        if (step == 3 && (next_team(t) >= CLUB_COUNT || prev_team(t) >= CLUB_COUNT)) __builtin_trap();
        game_options.choose_team_step = saved;
    }
    const GameOptions before = game_options;
    fix_team_defaults();
    if (!Team(game_options.team1) || !Team(game_options.team2) || game_options.park_team < 0 ||
        game_options.park_team >= CLUB_COUNT)
        __builtin_trap();
    game_options = before;

    if (save_prefs() != 0) __builtin_trap();
    uint8_t back[PREFS_FILE_SIZE];
    f = std::fopen(path.c_str(), "rb");
    if (!f) __builtin_trap();
    const size_t n = std::fread(back, 1, sizeof back + 1, f);
    std::fclose(f);
    if (n != PREFS_FILE_SIZE || std::memcmp(back, &prefs_head, 88) != 0 || std::memcmp(back + 88, &game_options, 55) != 0 ||
        std::memcmp(back + 143, &record_book, 160) != 0)
        __builtin_trap();
    return 0;
}
