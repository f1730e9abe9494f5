// The preferences file: fuzzed bytes as "saves\prefs", loaded, then handed to
// the option consumers built so far (volumes, the sprite folder, the display slot), and written
// back: the file must come back exactly as the blocks hold it.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/host.h"
#include "foundation/modes.h"
#include "foundation/sound.h"
#include "foundation/sprites.h"
#include "frontend/preferences.h"
#include "fuzz/fuzz_io_env.h"
#include "league/record_book.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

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
    apply_volume_levels();
    char folder[32];
    sprite_folder(folder);
    // With every slot present the choice never ends the game; it follows the options.
    for (ModeSlot& s : mode_slots) s.present = 1;
    const int slot = choose_display_slot();
    const int hardware = prefs_head.hardware_3d ? 1 : 0;
    const int want = program_state == PS_FRONT_END ? 2 + hardware : (game_options.hi_res ? 2 : 0) + hardware;
    if (slot != want) __builtin_trap();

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
