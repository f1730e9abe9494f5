/*
 * Decodes a player or umpire frame through a temporary actor and blits the result, while interface
 * frames go to the blit directly.
 */
#include "tools/sprsheet/sheet.h"

#include "foundation/blit.h"
#include "onfield/actors.h"

namespace sprsheet {

std::vector<uint8_t> decode_as_actor(int set, int frame) {
    const SpriteSet& s = sprite_sets[set];
    // Sized for the set's largest frame, then cut to this frame's raster after decoding.
    std::vector<uint8_t> buffer(s.largest);
    ActorRender render{};
    render.buffer = buffer.data();
    render.buffer_size = s.largest;
    render.sprite_set = static_cast<uint8_t>(set);
    render.frame = static_cast<uint8_t>(frame);
    // Marks the actor as holding no decoded frame yet, so the decoder has no earlier frame to
    // reuse.
    render.decoded_frame = ACTOR_NO_FRAME;
    render.render_kind = RENDER_WORLD;
    Actor actor{};
    actor.render = &render;
    // Any other pointer means the pixels are not in this buffer; draw_frame then draws nothing.
    if (decode_actor_frame(&actor) != buffer.data()) return {};
    buffer.resize(size_t{s.frames[frame].decode_width} * s.frames[frame].decode_height);
    return buffer;
}

void draw_frame(SpriteImage& target, int x, int y, int set, int frame, const uint16_t* palette) {
    const SpriteImage& img = sprite_sets[set].frames[frame];
    if (img.flags & SPRITE_INTERFACE) {
        draw_sprite_ex(&target, x, y, &img, img.width, img.height, 0, -1, 0xFFFF, 32767, 0, palette);
        return;
    }
    std::vector<uint8_t> decoded = decode_as_actor(set, frame);
    if (decoded.empty()) return;
    // Stands in for the set's own image, with the same sizes but already decoded pixels. It
    // borrows them from the local vector, which outlives the draw.
    SpriteImage raster{};
    raster.width = img.width;
    raster.height = img.height;
    raster.pixels = decoded.data();
    raster.decode_width = img.decode_width;
    raster.decode_height = img.decode_height;
    raster.pixels_size = decoded.size();
    draw_sprite_ex(&target, x, y, &raster, img.width, img.height, 0, -1, 0xFFFF, 32767, 0, palette);
}

}  // namespace sprsheet
