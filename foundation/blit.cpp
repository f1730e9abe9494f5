/*
 * Draws 8-bit sprite rasters onto 8-bit or 16-bit targets and decodes actor frames. A draw fills
 * one BlitContext: set_up picks or decodes the source, clips, and works out the 16.16 steps and
 * start; draw then chooses a pixel routine, and walk runs it over the visible rectangle. The
 * dedicated routines must match the general ones pixel for pixel, so a colour rule has to change
 * in both. Interface sprites are decoded into the shared decomp_buffer at each draw, while actor
 * frames stay in per-actor buffers that other actors may borrow.
 */
#include "foundation/blit.h"

#include <algorithm>

#include "foundation/decomp.h"
#include "foundation/fatal.h"
#include "foundation/gamefile.h"
#include "foundation/options.h"
#include "foundation/stream_hold.h"
#include "foundation/pixels.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"
#include "frontend/text.h"
#include "onfield/actors.h"

const uint16_t* shade_palettes[8];
uint8_t sprite_shadow_flag;

bool has_sprite_shadow(int role) {
    return (role >= 1 && role <= 9) || role == 11 || role == 12 || role == 17 || role == 18 || role == 25 ||
           role == 26 || (role >= 32 && role <= 35);
}

namespace {

// 1.0 in 16.16 fixed point: a step of exactly this reads one source pixel per destination pixel.
constexpr int64_t ONE = int64_t{1} << 16;

// The state of one draw.
struct BlitContext {
    const uint8_t* src;   // the source raster
    int32_t row_len;      // source row length
    uint8_t* dst;         // the target's pixels
    int32_t pitch;        // target row length in pixels
    int32_t bytes;        // bytes per target pixel
    int32_t dst_x, dst_y;            // first visible destination pixel
    // Counted in destination pixels; set_up multiplies them by the steps to get source positions.
    int32_t skip_x, skip_y;          // columns and rows skipped by clipping
    int32_t vis_w, vis_h;            // visible size
    bool mirror_x, mirror_y;
    int64_t x_step, y_step;          // 16.16 source pixels per destination pixel
    int64_t x_acc, y_acc;            // 16.16 source position of the first pixel
    const uint16_t* palette;
    int16_t transparent, solid, delta;
    uint16_t hue;
};

// Mirroring happens on the destination side: the source is read forwards while rows start at the
// bottom or pixels at the right end. With dst_y 10 and vis_h 4, mirrored row 0 lands on 13 and row
// 3 on 10.
template <class Pixel>
Pixel* row_start(const BlitContext& c, int32_t j) {
    const int32_t row = c.mirror_y ? c.dst_y + c.vis_h - 1 - j : c.dst_y + j;
    const int32_t col = c.mirror_x ? c.dst_x + c.vis_w - 1 : c.dst_x;
    return reinterpret_cast<Pixel*>(c.dst) + static_cast<ptrdiff_t>(row) * c.pitch + col;
}

// Walks the visible destination in order, handing each pixel, its source
// index and the columns and rows left (counting down from the visible size)
// to op.
template <class Pixel, bool Scaled, class Op>
void walk(const BlitContext& c, Op op) {
    const ptrdiff_t dir = c.mirror_x ? -1 : 1;
    for (int32_t j = 0; j < c.vis_h; ++j) {
        // The row comes from j each time, in 64 bits. With 10 source rows drawn on 20, y_step is
        // 32768 and the rows read are 0, 0, 1, 1 and so on.
        const uint8_t* srow = c.src + static_cast<ptrdiff_t>((c.y_acc + j * c.y_step) >> 16) * c.row_len;
        Pixel* d = row_start<Pixel>(c, j);
        const int32_t rows_left = c.vis_h - j;
        if constexpr (Scaled) {
            int64_t a = c.x_acc;
            for (int32_t i = 0; i < c.vis_w; ++i, d += dir, a += c.x_step) op(*d, srow[a >> 16], c.vis_w - i, rows_left);
        } else {
            const uint8_t* s = srow + (c.x_acc >> 16);
            for (int32_t i = 0; i < c.vis_w; ++i, d += dir) op(*d, s[i], c.vis_w - i, rows_left);
        }
    }
}

// The high nibble of an index is its hue and the low nibble its shade. The shade is clamped so
// that it cannot carry into the hue: 0x3C with delta 5 gives 0x3F, not 0x41. A hue passed in must
// already sit in the high nibble.
uint8_t shade8(uint8_t s, uint16_t hue, int16_t delta) {
    const int shade = std::clamp((s & 0x0F) + int{delta}, 0, 15);
    return static_cast<uint8_t>((hue != BLIT_NO_HUE ? hue : (s & 0xF0)) | shade);
}

// Each channel of a display pixel moved by 5 units of its own field.
uint16_t shift_channels(uint16_t colour, bool up) {
    const uint32_t masks[3] = {red_mask, green_mask, blue_mask};
    const uint32_t shifts[3] = {red_shift, green_shift, blue_shift};
    // Bits outside the three masks pass through unchanged.
    uint32_t out = colour & ~(red_mask | green_mask | blue_mask);
    for (int ch = 0; ch < 3; ++ch) {
        const int top = static_cast<int>(masks[ch] >> shifts[ch]);
        // Signed arithmetic lets a channel go below zero before the clamp. A 5-bit channel at 29
        // moved up stops at 31, and one at 3 moved down stops at 0, so no channel spills into its
        // neighbour.
        const int v = static_cast<int>((colour & masks[ch]) >> shifts[ch]) + (up ? 5 : -5);
        out |= (static_cast<uint32_t>(std::clamp(v, 0, top)) << shifts[ch]) & masks[ch];
    }
    return static_cast<uint16_t>(out);
}

// Shadow pixels (index 1) of a 16-bit keyed draw as the SHADOWS option says.
struct Shadow {
    int style;  // -1: none, index 1 is an ordinary colour
    uint16_t colour;
    void put(uint16_t& d, int cols_left, int rows_left) const {
        // Style 2 looks up the pixel already on the target; without a fade table it falls to the
        // last branch and paints the plain colour.
        if (style == 2 && fade_table) d = fade_table[d];
        else if (style == 1) {
            // Paints every other pixel as a checkerboard. The counts run down to the end of the
            // walk, so the pattern is fixed to that corner of the visible part: 4 columns and 3
            // rows left paint, 3 and 3 do not.
            if ((cols_left + rows_left) & 1) d = colour;
        } else d = colour;
    }
};

// Shadows apply only to keyed draws without a solid colour or delta. It reads palette entry 1, so
// the palette must not be null; draw has checked that for 16-bit targets before this is reached.
Shadow shadow_for(const BlitContext& c) {
    const bool on = sprite_shadow_flag && c.transparent == 0 && c.solid == BLIT_NO_COLOUR &&
                    c.delta == BLIT_NO_DELTA;
    return {on ? static_cast<int>(prefs_head.shadows) : -1, c.palette[1]};
}

template <bool Scaled>
void general8(const BlitContext& c) {
    walk<uint8_t, Scaled>(c, [&c](uint8_t& d, uint8_t s, int, int) {
        // A transparent value of BLIT_NO_COLOUR is -1, which no 8-bit index equals, so every pixel
        // is then drawn.
        if (s == c.transparent) return;
        if (c.solid != BLIT_NO_COLOUR) d = static_cast<uint8_t>(c.solid);
        else if (c.hue != BLIT_NO_HUE || c.delta != BLIT_NO_DELTA) d = shade8(s, c.hue, c.delta);
        else d = s;
    });
}

// Solid wins over delta, and delta over the shadow. The hue plays no part on a 16-bit target.
template <bool Scaled>
void general16(const BlitContext& c) {
    const Shadow shadow = shadow_for(c);
    walk<uint16_t, Scaled>(c, [&c, shadow](uint16_t& d, uint8_t s, int cols, int rows) {
        if (s == c.transparent) return;
        if (c.solid != BLIT_NO_COLOUR) {
            // The solid value is a palette index, not a display pixel.
            d = c.palette[static_cast<uint8_t>(c.solid)];
        } else if (c.delta != BLIT_NO_DELTA) {
            d = shift_channels(c.palette[s], c.delta > 0);
        } else if (s == 1 && shadow.style >= 0) {
            shadow.put(d, cols, rows);
        } else {
            d = c.palette[s];
        }
    });
}

void general(const BlitContext& c, bool one_to_one) {
    if (c.bytes == 2) one_to_one ? general16<false>(c) : general16<true>(c);
    else one_to_one ? general8<false>(c) : general8<true>(c);
}

template <bool Scaled>
void keyed_copy(const BlitContext& c) {
    if (c.bytes == 1) {
        walk<uint8_t, Scaled>(c, [](uint8_t& d, uint8_t s, int, int) {
            if (s) d = s;
        });
        return;
    }
    const Shadow shadow = shadow_for(c);
    const uint16_t* pal = c.palette;
    // The shadow choice is made once, outside the pixel loop. Without a shadow, index 1 is drawn
    // from the palette like the others.
    if (shadow.style < 0) {
        walk<uint16_t, Scaled>(c, [pal](uint16_t& d, uint8_t s, int, int) {
            if (s) d = pal[s];
        });
    } else {
        walk<uint16_t, Scaled>(c, [pal, shadow](uint16_t& d, uint8_t s, int cols, int rows) {
            if (s == 1) shadow.put(d, cols, rows);
            else if (s) d = pal[s];
        });
    }
}

// Index 0 is drawn too. No shadow test is needed, because shadow_for turns shadows on only when
// index 0 is transparent.
void copy_all(const BlitContext& c) {
    if (c.bytes == 1) {
        walk<uint8_t, false>(c, [](uint8_t& d, uint8_t s, int, int) { d = s; });
    } else {
        const uint16_t* pal = c.palette;
        walk<uint16_t, false>(c, [pal](uint16_t& d, uint8_t s, int, int) { d = pal[s]; });
    }
}

// The source serves only as a stencil: its nonzero pixels all take the one colour.
void solid_fill(const BlitContext& c) {
    if (c.bytes == 1) {
        const auto colour = static_cast<uint8_t>(c.solid);
        walk<uint8_t, false>(c, [colour](uint8_t& d, uint8_t s, int, int) {
            if (s) d = colour;
        });
    } else {
        const uint16_t colour = c.palette[static_cast<uint8_t>(c.solid)];
        walk<uint16_t, false>(c, [colour](uint16_t& d, uint8_t s, int, int) {
            if (s) d = colour;
        });
    }
}

void delta_copy(const BlitContext& c) {
    if (c.bytes == 1) {
        const uint16_t hue = c.hue;
        const int16_t delta = c.delta;
        walk<uint8_t, false>(c, [hue, delta](uint8_t& d, uint8_t s, int, int) {
            if (s) d = shade8(s, hue, delta);
        });
    } else {
        const uint16_t* pal = c.palette;
        // Only the sign of delta counts on a 16-bit target; its size matters only for 8-bit
        // shades.
        const bool up = c.delta > 0;
        walk<uint16_t, false>(c, [pal, up](uint16_t& d, uint8_t s, int, int) {
            if (s) d = shift_channels(pal[s], up);
        });
    }
}

// Steps 1 to 5: the source raster, the steps, the clip and the start.
bool set_up(BlitContext& c, SpriteImage* target, int32_t x, int32_t y, const SpriteImage* image, int32_t dest_w,
            int32_t dest_h, uint32_t flags) {
    if (dest_w < 1 || dest_h < 1 || !target || !target->pixels || !image) return false;
    if (image->width == 0 || image->decode_width == 0 || image->decode_height == 0) return false;
    if (image->flags & SPRITE_INTERFACE) {
        // The whole decoded raster has to fit before rle_decode_image writes it, so the size is
        // tested first.
        const size_t pixels = size_t{image->decode_width} * image->decode_height;
        if (!decomp_buffer || pixels > decomp_buffer_size)
            fatal_error("Attempt to decomp. sprite to a buffer smaller than decomp. size", -1);
        rle_decode_image(image, decomp_buffer, nullptr);
        c.src = decomp_buffer;
    } else {
        c.src = image->pixels;
    }
    if (!c.src) return false;
    c.row_len = image->decode_width;
    // A source row never reaches past its raster.
    const int32_t src_w = std::min<int32_t>(image->width, image->decode_width);
    // The division rounds down, which keeps the last sample inside the raster: 64 columns drawn on
    // 48 give a step of 87381, and destination column 47 reads source column 62.
    c.x_step = (int64_t{src_w} << 16) / dest_w;
    c.y_step = (int64_t{image->decode_height} << 16) / dest_h;

    const int32_t W = std::min<int32_t>(target->width, target->decode_width);
    const int32_t H = std::min<int32_t>(target->height, target->decode_height);
    int32_t w = dest_w, h = dest_h;
    c.skip_x = c.skip_y = 0;
    // Clipping on the left shortens the draw and remembers what was cut: x -5 with w 20 becomes x
    // 0, w 15, skip_x 5. The remainder may still be wider than the target, hence the min.
    if (x < 0) {
        c.skip_x = -x;
        w += x;
        if (w < 1) return false;
        x = 0;
        w = std::min(w, W);
    } else if (int64_t{x} + w > W - 1) {
        w = W - 1 - x;
        if (w < 1) return false;
    }
    if (y < 0) {
        c.skip_y = -y;
        h += y;
        if (h < 1) return false;
        y = 0;
        h = std::min(h, H);
    } else if (int64_t{y} + h > H - 1) {
        h = H - 1 - y;
        if (h < 1) return false;
    }
    if (w < 1 || h < 1) return false;
    c.vis_w = w;
    c.vis_h = h;
    c.dst_x = x;
    c.dst_y = y;
    c.mirror_x = flags & BLIT_MIRROR_X;
    c.mirror_y = flags & BLIT_MIRROR_Y;
    c.x_acc = c.skip_x * c.x_step;
    c.y_acc = c.y_step * c.skip_y;
    // A mirrored draw starts from the far end of the destination, so the source start is what was
    // clipped there. For 10 unscaled columns, cutting 3 on the left leaves w 7 and start 10 - (7 +
    // 3) = 0; cutting 3 on the right gives 10 - 7 = 3.
    if (c.mirror_x) c.x_acc = (int64_t{src_w} << 16) - (w * c.x_step + c.x_acc);
    if (c.mirror_y) c.y_acc = (int64_t{image->decode_height} << 16) - (h * c.y_step + c.y_acc);
    c.dst = target->pixels;
    c.pitch = target->decode_width;
    c.bytes = (target->flags & SPRITE_TARGET16) ? 2 : 1;
    return true;
}

int32_t draw(SpriteImage* target, int32_t x, int32_t y, const SpriteImage* image, int32_t dest_w, int32_t dest_h,
             int16_t transparent, int16_t solid, uint16_t hue, int16_t delta, uint32_t flags,
             const uint16_t* palette, bool fast) {
    BlitContext c{};
    c.palette = palette;
    c.transparent = transparent;
    c.solid = solid;
    c.hue = hue;
    c.delta = delta;
    if (!set_up(c, target, x, y, image, dest_w, dest_h, flags)) return 0;
    // Comes after set_up because that finds the pixel size. An 8-bit target stores indices and
    // needs no palette.
    if (c.bytes == 2 && !palette) return 0;
    const bool one_to_one = c.x_step == ONE && c.y_step == ONE;
    if (!fast) {
        general(c, one_to_one);
        return 1;
    }
    // A hue disqualifies only 8-bit draws, since the 16-bit routines ignore it.
    const bool plain = solid == BLIT_NO_COLOUR && delta == BLIT_NO_DELTA && (c.bytes == 2 || hue == BLIT_NO_HUE);
    const bool keyed = transparent == 0;
    // Order matters: the first test takes the unscaled keyed draws, so the later plain and keyed
    // case sees only scaled ones. What is left, such as a scaled solid fill or a nonzero
    // transparent index, goes to general.
    if (plain && one_to_one && keyed) keyed_copy<false>(c);
    else if (plain && one_to_one && transparent == BLIT_NO_COLOUR) copy_all(c);
    else if (plain && keyed) keyed_copy<true>(c);
    else if (solid != BLIT_NO_COLOUR && one_to_one && keyed) solid_fill(c);
    else if (delta != BLIT_NO_DELTA && solid == BLIT_NO_COLOUR && one_to_one && keyed) delta_copy(c);
    else general(c, one_to_one);
    return 1;
}

}  // namespace

int32_t draw_sprite_ex(SpriteImage* target, int32_t x, int32_t y, const SpriteImage* image, int32_t dest_w,
                       int32_t dest_h, int16_t transparent, int16_t solid, uint16_t hue, int16_t delta,
                       uint32_t flags, const uint16_t* palette) {
    return draw(target, x, y, image, dest_w, dest_h, transparent, solid, hue, delta, flags, palette, true);
}

int32_t draw_sprite_general(SpriteImage* target, int32_t x, int32_t y, const SpriteImage* image, int32_t dest_w,
                            int32_t dest_h, int16_t transparent, int16_t solid, uint16_t hue, int16_t delta,
                            uint32_t flags, const uint16_t* palette) {
    return draw(target, x, y, image, dest_w, dest_h, transparent, solid, hue, delta, flags, palette, false);
}

int32_t draw_sprite(uint8_t* buffer, uint16_t w, uint16_t h, int32_t x, int32_t y, const SpriteImage* image,
                    int32_t dest_w, int32_t dest_h, int16_t transparent, int16_t solid, uint16_t hue,
                    int16_t delta, uint32_t flags, const uint16_t* palette) {
    // The target header lives only for this call and borrows the buffer.
    SpriteImage target{};
    target.width = target.decode_width = w;
    target.height = target.decode_height = h;
    target.pixels = buffer;
    target.flags = sprite_draw_mode == 2 ? SPRITE_TARGET16 : SPRITE_TARGET8;
    return draw_sprite_ex(&target, x, y, image, dest_w, dest_h, transparent, solid, hue, delta, flags, palette);
}

// ---- actor frames

const SpriteImage* current_frame(const ActorRender* r) {
    if (r->sprite_set >= SPRITE_SETS) return nullptr;
    const SpriteSet& s = sprite_sets[r->sprite_set];
    if (!s.frames || r->frame >= s.frame_count) return nullptr;
    // Points into the shared sprite table, so the caller does not own it.
    return &s.frames[r->frame];
}

Actor* find_shared_frame(Actor* actor) {
    const ActorRender* r = actor->render;
    for (Actor* b = actor_list.head; b; b = b->next) {
        if (b == actor) continue;
        const ActorRender* o = b->render;
        // The match is on what the other buffer holds, not on what its owner now wants to show.
        if (!o || !o->buffer || o->decoded_set != r->sprite_set || o->decoded_frame != r->frame) continue;
        // A buffer whose owner has moved to another frame is refused, as the owner's next decode
        // would write over it, unless the owner is marked as sharing.
        const bool holds = (o->sprite_set == o->decoded_set && o->frame == o->decoded_frame) || o->shared_buffer;
        if (holds) return b;
    }
    return nullptr;
}

// Tries the cheapest source first: the actor's own buffer, then for world renders another actor's,
// then a fresh decode. Each returned result is also stored in r->decoded.
uint8_t* decode_actor_frame(Actor* actor) {
    ActorRender* r = actor->render;
    const SpriteImage* frame = current_frame(r);
    if (!frame) return r->decoded = nullptr;
    if (r->buffer && r->decoded_set == r->sprite_set && r->decoded_frame == r->frame) return r->decoded = r->buffer;
    if (r->render_kind == RENDER_WORLD) {
        if (Actor* other = find_shared_frame(actor)) {
            // decoded_set and decoded_frame stay as they are, because they describe the actor's
            // own buffer, which is not written here.
            r->shared_buffer = 1;
            return r->decoded = other->render->buffer;
        }
    }
    if (!r->buffer || size_t{frame->decode_width} * frame->decode_height > r->buffer_size)
        fatal_error("Attempt to decomp. sprite to a buffer smaller than decomp. size", -1);
    rle_decode_image(frame, r->buffer, nullptr);
    // Recorded once the buffer is filled, so that later calls and other actors' searches can find
    // the frame.
    r->decoded_set = r->sprite_set;
    r->decoded_frame = r->frame;
    return r->decoded = r->buffer;
}
