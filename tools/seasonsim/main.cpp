// seasonsim LENGTH SEED CLUB [SEASONS] [GAME_DIR]: plays whole seasons headless and
// prints each one's standings, bracket, leaders and figures.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/host.h"
#include "onfield/random.h"
#include "tools/seasonsim/seasonsim.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: seasonsim LENGTH SEED CLUB [SEASONS] [GAME_DIR]\n"
                 "  LENGTH   13, 52 or 162 (162 with the all-star break: 163)\n"
                 "  SEED     the random generator's start, 1..65535\n"
                 "  CLUB     the human club, 0..27\n"
                 "  SEASONS  seasons in a row (default 1)\n"
                 "  GAME_DIR the game folder (default: game beside the build's tools)\n");
    return 2;
}

// Accepts text only if strtol consumes all of it, so "13x" is refused. The empty string needs its
// own test, because there end already points at the terminator. An overflowing number comes back
// as the limit of long and fails the range check. On failure out is left untouched.
bool number(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

}  // namespace

// The tool runs without the host window; its hooks are never called.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 0; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) return usage();
    long length, seed, club, seasons = 1;
    if (!number(argv[1], 13, 163, &length) || !number(argv[2], 1, 65535, &seed) || !number(argv[3], 0, 27, &club) ||
        (argc > 4 && !number(argv[4], 1, 100, &seasons)))
        return usage();
    // The range check above lets every length from 13 to 163 through, so this mapping does the
    // real selection: 162 gives code 3, while 100 gives 0 and ends in the usage text.
    const int code = length == 13 ? 1 : length == 52 ? 2 : length == 162 ? 3 : length == 163 ? 4 : 0;
    if (!code) return usage();
    const std::string dir = argc > 5 ? argv[5] : std::string(QM_GAME_DIR_DEFAULT);
    if (!seasonsim::start(dir)) return 1;
    // Set once, ahead of the loop and not per season, so this line does not restart a later season
    // of the same run from SEED.
    rng_seed = static_cast<uint16_t>(seed);
    for (long s = 0; s < seasons; ++s) {
        seasonsim::new_season(code, static_cast<int>(club));
        seasonsim::play_season();
        std::printf("SEASON %ld\n%s", s + 1, seasonsim::report().c_str());
    }
    seasonsim::stop();
    return 0;
}
