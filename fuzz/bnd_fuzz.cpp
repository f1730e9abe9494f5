// Wall profiles: a fuzzed ".BND" file loaded through the file layer, then the
// fence tests on fuzzed points. Profiles the loader refuses (short, fewer than
// 3 points) end the game, so they are not offered.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "engine/platform/host.h"
#include "engine/platform/le.h"
#include "foundation/teams.h"
#include "fuzz/fuzz_io_env.h"
#include "onfield/walls.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = FuzzStartHost("bnd_fuzz");
    if (size < BND_FILE_SIZE) return 0;
    int count = 0;
    while (count < BND_POINTS && static_cast<int32_t>(LE_Get32(data + 4 * count)) >= 0) ++count;
    if (count < 3) return 0;
    mkdir((root + "BND").c_str(), 0755);
    const std::string path = root + "BND/" + team_asset_prefixes[0] + ".BND";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, BND_FILE_SIZE, f);
    std::fclose(f);
    reset_ballpark_walls();
    load_ballpark_walls(0);
    for (size_t at = BND_FILE_SIZE; at + 4 <= size; at += 4) {
        const int16_t x = static_cast<int16_t>(LE_Get16(data + at)), z = static_cast<int16_t>(LE_Get16(data + at + 2));
        volatile bool beyond = beyond_wall(x, z);
        (void)beyond;
        int16_t wx = 0, wz = 0;
        volatile int on = wall_point_on_ray(x, z, &wx, &wz);
        (void)on;
        (void)wall_angle_bracket(static_cast<int32_t>(LE_Get32(data + at)));
    }
    return 0;
}
