// Decoding a full-screen 640 x 400 menu picture through the buffered reader.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "foundation/decomp.h"
#include "foundation/pcx.h"
#include "tools/pcxwrite/pcxwriter.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

constexpr uint32_t kWidth = 640, kHeight = 400;

// A scratch folder as "PC:" holding a picture of bands, gradients and speckle,
// like a menu background, and the decompression buffer.
struct Env {
    // The mount tag points at this string's characters, so it must stay unchanged while "PC:" is
    // mounted.
    std::string root;
    // The global decomp_buffer points into this vector, so it must not be resized or destroyed
    // while pictures are being loaded.
    std::vector<uint8_t> decomp;
    Env() : decomp(64000) {
        char dir[] = "/tmp/qmpcx.XXXXXX";
        // mkdtemp writes the chosen name over the X's, which is why dir is a writable array.
        if (!mkdtemp(dir)) abort();
        root = std::string(dir) + "/";
        pcxw::Picture p;
        p.width = kWidth;
        p.height = kHeight;
        // A grey palette: entry 200 is (200, 200, 200), so a pixel's index is also its brightness.
        for (int i = 0; i < 256; ++i) p.palette[i * 3] = p.palette[i * 3 + 1] = p.palette[i * 3 + 2] = static_cast<uint8_t>(i);
        uint32_t x = 7;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t c = 0; c < kWidth; ++c) {
                // The generator starts from a fixed seed and steps on every pixel, so each run
                // encodes the same picture.
                x = x * 1103515245u + 12345u;
                // Rows 0 to 99 hold one value each, and rows 100 to 299 hold sixteen 40-pixel
                // bars, the last 639 / 40 * 16 = 240. The remaining rows take the generator's high
                // byte, which breaks up the runs that PCX packs well.
                const uint8_t v = y < 100 ? static_cast<uint8_t>(y) : y < 300 ? static_cast<uint8_t>(c / 40 * 16)
                                                                               : static_cast<uint8_t>(x >> 24);
                p.pixels.push_back(v);
            }
        std::vector<uint8_t> bytes;
        std::string error;
        if (!pcxw::EncodePcx(p, bytes, error)) abort();
        std::FILE* f = std::fopen((root + "menu.pcx").c_str(), "wb");
        // fclose is checked too, since a failed write of buffered bytes may only show there.
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) abort();

        const TagWord mem[] = {0x1000301, 16u << 20, TAG_END};
        if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) abort();
        IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
        const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
        if (!host || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", host, tags)) abort();
        decomp_buffer = decomp.data();
        decomp_buffer_size = decomp.size();
    }
    ~Env() {
        // The file layer goes down before the heap, the reverse of set-up.
        IO_ShutDown();
        MEM_ShutDown();
        // A folder can only be removed once empty, so the picture goes first.
        std::remove((root + "menu.pcx").c_str());
        std::remove(root.c_str());
    }
};

void BM_LoadPcx640x400(benchmark::State& state) {
    // Static, because the library may call this function several times while choosing an iteration
    // count, and the set-up should happen once.
    static Env env;
    std::vector<uint16_t> screen(kWidth * kHeight);
    for (auto _ : state) {
        load_pcx("PC:menu.pcx", screen.data(), nullptr, 0, kHeight, kWidth, 0, 0, false);
        benchmark::DoNotOptimize(screen.data());
    }
    // Each load counts as 256,000 items, so the rate reads as pixels a second.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_LoadPcx640x400)->Unit(benchmark::kMillisecond);

}  // namespace
