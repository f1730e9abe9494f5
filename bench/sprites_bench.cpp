// The sprite blit onto a 640 x 400 16-bit target in its common cases, and the
// load of the match's base sprite file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "foundation/blit.h"
#include "foundation/decomp.h"
#include "foundation/pixels.h"
#include "foundation/options.h"
#include "foundation/sprites.h"
#include "tools/sprgen/figures.h"
#include "tools/sprgen/fonts.h"
#include "tools/sprgen/interface.h"
#include "tools/sprwrite/sprwriter.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

// img borrows the storage of px, so px must not be resized, and a copied Screen would still draw
// into the pixels of the original.
struct Screen {
    std::vector<uint16_t> px = std::vector<uint16_t>(640 * 400, 0x1234);
    SpriteImage img{};
    Screen() {
        img.width = img.decode_width = 640;
        img.height = img.decode_height = 400;
        img.pixels = reinterpret_cast<uint8_t*>(px.data());
        img.flags = SPRITE_TARGET16;
    }
};

// An 85 x 255 figure: transparent around it, the shadow at its feet.
struct Figure {
    std::vector<uint8_t> px = std::vector<uint8_t>(85 * 255, 0);
    SpriteImage img{};
    Figure() {
        // Columns 20 to 64 are filled and the rest stays 0. Rows 246 to 254 hold index 1; the rows
        // above hold 16 to 215, as (x + y) % 200 is at most 199. The pixel at x = 20, y = 0 gets
        // 36.
        for (int y = 0; y < 255; ++y)
            for (int x = 20; x < 65; ++x) px[size_t(y) * 85 + size_t(x)] = uint8_t(y > 245 ? 1 : 16 + (x + y) % 200);
        img.width = img.decode_width = 85;
        img.height = img.decode_height = 255;
        img.pixels = px.data();
        img.pixels_size = px.size();
        img.flags = SPRITE_PLAYER;
    }
};

uint16_t palette[256];
std::vector<uint16_t> fades(65536);

// Times eight draws of one figure per iteration, 60 pixels apart. At full size the filled part is
// 45 columns wide, so neighbouring bodies do not cover each other. A negative shadow turns shadows
// off; any other value switches them on and becomes the shadow setting.
void Blit(benchmark::State& state, int w, int h, uint32_t flags, int shadow) {
    Screen screen;
    Figure fig;
    // 0x0421 has one bit at the bottom of each 5-bit component, so entry 31 is 0x7FFF. From entry
    // 63 on the product passes 16 bits and the cast wraps it: entry 64 becomes 0x0840.
    for (int i = 0; i < 256; ++i) palette[i] = uint16_t(i * 0x0421);
    // The shift comes before the mask. It halves all three 5-bit components at once, and the mask
    // drops the bit that each one passes down to its neighbour: 0x7FFF becomes 0x3DEF, which is 15
    // in each component.
    for (size_t v = 0; v < fades.size(); ++v) fades[v] = uint16_t(v >> 1 & 0x3DEF);
    // The global keeps this pointer after the run, so fades has to live at namespace scope and
    // keep its size.
    fade_table = fades.data();
    prefs_head.shadows = uint8_t(shadow < 0 ? 0 : shadow);
    sprite_shadow_flag = shadow >= 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        for (int k = 0; k < 8; ++k)
            draw_sprite_ex(&screen.img, 40 + k * 60, 60, &fig.img, w, h, 0, -1, 0xFFFF, 32767, flags, palette);
        // Counts the drawn box, transparent pixels included, at its size on the target: 8 * 85 *
        // 255 = 173400 an iteration unscaled. The product is taken in 64 bits.
        pixels += 8 * int64_t{w} * h;
        benchmark::DoNotOptimize(screen.px.data());
    }
    // The flag is global, so it is put back for whatever benchmark runs next.
    sprite_shadow_flag = 0;
    state.counters["Mpixel/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsRate);
}

void BM_BlitKeyed(benchmark::State& s) { Blit(s, 85, 255, 0, -1); }
// 60 / 85 and 180 / 255 are both 12 / 17, so the figure shrinks evenly in both directions.
void BM_BlitScaled(benchmark::State& s) { Blit(s, 60, 180, 0, -1); }
void BM_BlitMirrored(benchmark::State& s) { Blit(s, 85, 255, BLIT_MIRROR_X, -1); }
void BM_BlitTranslucentShadow(benchmark::State& s) { Blit(s, 85, 255, 0, 2); }
BENCHMARK(BM_BlitKeyed);
BENCHMARK(BM_BlitScaled);
BENCHMARK(BM_BlitMirrored);
BENCHMARK(BM_BlitTranslucentShadow);

// A sprite folder whose match base sets are the generated art and whose other
// sets are one-pixel frames.
std::string MakeFolder() {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/qmsprites.XXXXXX";
    if (!mkdtemp(dir)) abort();
    const std::string root = std::string(dir) + "/";
    const std::string folder = root + "new_spr/";
    mkdir(folder.c_str(), 0755);
    // Indexed by set number and sized once, because the pointer lists below refer to its elements.
    std::vector<sprw::Encoded> sets(SPRITE_SETS);
    std::string error;
    for (int i = 0; i < SPRITE_SETS; ++i) {
        sprw::Set s{SPR_SETS[i].name, {}};
        bool base = false;
        for (const int16_t* p = bsk3d_list; *p != SET_LIST_END; ++p) base = base || *p == i;
        if (base && i == SET_WALK) {
            sprgen::SetPoses poses{"walk", 90, false, {}};
            sprgen::PoseBlock b{"all", 0, 1, 9, std::vector<sprgen::KeyPose>(9)};
            poses.blocks.push_back(b);
            s = sprgen::draw_figure_set(poses, 35, 75);
        } else if (base && (i == SET_GILL14 || i == SET_FLOR24)) {
            sprgen::render_font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", i == SET_GILL14 ? 13 : 20, "f", s,
                                error);
        } else if (base) {
            s = sprgen::make_interface_set(i, 1.0);
        }
        // Catches the sets outside the base list and any base set whose generator left no frames.
        // The frame count comes from SPR_SETS, so the file still agrees with the table.
        if (s.frames.empty())
            for (int f = 0; f < SPR_SETS[i].frames; ++f) s.frames.push_back(sprw::MakeFrame(1, 1, 0, 0, {1}));
        if (!sprw::EncodeSet(s, sets[size_t(i)], error)) abort();
    }
    // The two files differ in order: headers go in for every set by set number, data only for the
    // base sets and in the order of bsk3d_list.
    std::vector<const std::vector<uint8_t>*> headers, base;
    for (const sprw::Encoded& e : sets) headers.push_back(&e.header);
    for (const int16_t* p = bsk3d_list; *p != SET_LIST_END; ++p) base.push_back(&sets[size_t(*p)].data);
    if (!toolfiles::WriteWhole(folder + "sprhdrs.bin", sprw::Concatenate(headers)) ||
        !toolfiles::WriteWhole(folder + "BSK3D.BIN", sprw::Concatenate(base)))
        abort();
    return root;
}

void BM_LoadMatchBaseSprites(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; the
    // static builds the art only on the first call.
    static const std::string root = MakeFolder();
    const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
    // The layers are set up from the bottom, memory before files, and shut down in reverse at the
    // end, so each call starts afresh.
    MEM_SetUp(mem);
    TSK_SetUp();
    IO_SetUp(nullptr);
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    const TagWord tags[] = {AIO_TAG_ROOT, TAG_Ptr(root.c_str()), TAG_END};
    IO_CreateDevice("PC:", nullptr);
    IO_Mount("PC:", host, tags);
    IO_SetPriority("PC:", 2);
    game_options.hi_res = 1;
    setup_sprite_tables();
    int64_t bytes = 0;
    for (auto _ : state) {
        get_multi_load(bsk3d_list, false);
        // The sizes are added up before the free, which also makes the next iteration load from
        // the file again.
        for (const int16_t* p = bsk3d_list; *p != SET_LIST_END; ++p) bytes += sprite_sets[*p].data_size;
        free_multi_load_list(bsk3d_list);
    }
    state.SetBytesProcessed(bytes);
    IO_ShutDown();
    MEM_ShutDown();
}
BENCHMARK(BM_LoadMatchBaseSprites);

}  // namespace
