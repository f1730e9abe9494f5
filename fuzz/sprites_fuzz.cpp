// Sprite headers and set data: a fuzzed "sprhdrs.bin", or one set's .hdr with
// its data, parsed as the loader parses them; then every frame of the set is
// decoded and drawn into a small target, plain, scaled and mirrored.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform/host.h"
#include "engine/platform/memory.h"
#include "foundation/blit.h"
#include "foundation/decomp.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"

// WinMain is not run here, but the fatal-error exit links the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

constexpr uint32_t kMaxRaster = 1u << 20;

void draw_frames(int set, uint16_t* target_px) {
    SpriteSet& s = sprite_sets[set];
    if (s.largest > kMaxRaster) return;
    std::vector<uint8_t> scratch(s.largest + 1);
    std::vector<uint8_t> raster(s.largest + 1);
    decomp_buffer = scratch.data();
    decomp_buffer_size = s.largest;
    uint16_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = uint16_t(i * 97);
    SpriteImage target{};
    target.width = target.decode_width = 64;
    target.height = target.decode_height = 48;
    target.pixels = reinterpret_cast<uint8_t*>(target_px);
    target.flags = SPRITE_TARGET16;
    for (int f = 0; f < s.frame_count; ++f) {
        SpriteImage img = s.frames[f];
        if (!(img.flags & SPRITE_INTERFACE)) {  // a player frame: decoded into its buffer first
            rle_decode_image(&img, raster.data(), nullptr);
            img.pixels = raster.data();
            img.pixels_size = size_t{img.decode_width} * img.decode_height;
        }
        const int x = f % 9 * 7 - 8, y = f % 7 * 6 - 6;
        draw_sprite_ex(&target, x, y, &img, img.width, img.height, 0, -1, 0xFFFF, 32767, 0, palette);
        draw_sprite_ex(&target, -x, y, &img, img.width * 2 + 1, img.height / 2 + 1, 0, -1, 0xFFFF, 32767,
                       BLIT_MIRROR_X | BLIT_MIRROR_Y, palette);
        sprite_shadow_flag = 1;
        draw_sprite_ex(&target, x, -y, &img, img.width / 3 + 1, img.height * 3, 0, -1, 0xFFFF, 3, BLIT_MIRROR_X,
                       palette);
        sprite_shadow_flag = 0;
    }
    decomp_buffer = nullptr;
    decomp_buffer_size = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
        MEM_SetUp(mem);
        init_sprite_sets();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const uint8_t* end = data + size;
    char why[256];
    static uint16_t target[64 * 48];
    if (data[0] & 0x80) {  // a whole "sprhdrs.bin"
        const uint8_t* cursor = data + 1;
        for (int set = 0; set < SPRITE_SETS && cursor; ++set)
            cursor = read_sprite_header(cursor, end, set, "sprhdrs.bin", why, sizeof why);
        return 0;
    }
    // One set's header, then its data: the data must hold the set's data size, as the loader demands.
    const int set = data[0] % SPRITE_SETS;
    const uint8_t* cursor = read_sprite_header(data + 1, end, set, "fuzz.hdr", why, sizeof why);
    if (!cursor || static_cast<size_t>(end - cursor) < sprite_sets[set].data_size) return 0;
    SpriteSet& s = sprite_sets[set];
    for (int f = 0; f < s.frame_count; ++f)
        s.frames[f].pixels = const_cast<uint8_t*>(cursor) + sprite_frame_offset(s.frames[f]);
    draw_frames(set, target);
    for (int f = 0; f < s.frame_count; ++f) s.frames[f].pixels = nullptr;
    return 0;
}
