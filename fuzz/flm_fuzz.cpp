// Frame animations: a fuzzed ".flm" file played through the player with its
// background reads; every frame must stay on the 64 x 64 board.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "foundation/decomp.h"
#include "foundation/flm.h"
#include "fuzz/fuzz_io_env.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

// The board with a guard band after it, which no frame may touch.
uint8_t g_board[64 * 64 + 64];
uint32_t g_frames = 0;

void Shown(void*, ImageData*) { g_frames++; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = FuzzStartHost("flm_fuzz");
    static std::vector<uint8_t> buffer(6000);
    decomp_buffer = buffer.data();
    decomp_buffer_size = buffer.size();
    const std::string path = root + "anim.flm";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::memset(g_board + 64 * 64, 0xA5, 64);
    ImageData target{};
    play_flm("anim.flm", nullptr, &target, Shown, 64, 64, g_board);
    for (int i = 0; i < 64; i++)
        if (g_board[64 * 64 + i] != 0xA5) __builtin_trap();
    return 0;
}
