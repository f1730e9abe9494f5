// PCX pictures through load_pcx and the buffered reader, into a destination of
// random geometry that must never be written outside; the same bytes as a palette file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "foundation/buffered.h"
#include "foundation/decomp.h"
#include "foundation/palette.h"
#include "foundation/pcx.h"
#include "foundation/stream_hold.h"
#include "fuzz/fuzz_io_env.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

std::string g_root;

int16_t Take16(const uint8_t*& p) {
    const int16_t v = static_cast<int16_t>(p[0] | p[1] << 8);
    p += 2;
    return v;
}

}  // namespace

// Input: row limit, pitch, dx, dy (i16 each), flags (keyed, palette out), the
// read-ahead size (u16), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (g_root = FuzzStartHost("pcxfuzz"), true);
    (void)ready;
    if (size < 11) return 0;
    const uint8_t* p = data;
    const int16_t row_limit = static_cast<int16_t>(Take16(p) % 300);
    const int16_t pitch = static_cast<int16_t>(Take16(p) % 700);
    const int16_t dx = Take16(p);
    const int16_t dy = Take16(p);
    const uint8_t flags = *p++;
    const uint16_t ahead = static_cast<uint16_t>(Take16(p) % 4096);
    const std::string path = g_root + "f.pcx";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(p, 1, size - static_cast<size_t>(p - data), f);
    std::fclose(f);

    std::vector<uint8_t> scratch(ahead ? ahead : 1);
    decomp_buffer = ahead ? scratch.data() : nullptr;
    decomp_buffer_size = ahead;
    // Exactly the destination's extent, so that any write outside it is caught.
    const size_t pixels = row_limit > 0 && pitch > 0 ? static_cast<size_t>(row_limit) * pitch : 0;
    std::vector<uint16_t> dst(pixels ? pixels : 1, 0xABCD);
    uint8_t palette[768];
    load_pcx("PC:f.pcx", dst.data(), (flags & 2) ? palette : nullptr, 0, row_limit, pitch, dx, dy, flags & 1);
    if (!pixels && dst[0] != 0xABCD) std::abort();
    if (buffered_file || stream_hold_count != 0) std::abort();

    uint8_t rgb[768];
    if (!load_palette_file("PC:f.pcx", rgb)) std::abort();
    return 0;
}
