/*
 * Draws the actors of a frame into the locked back buffer. project_visible_actors sets each world
 * sprite's position, size and anchor; render_actor_pass then projects the sprites, sorts them far
 * to near and draws them layer by layer, with screen-space pictures last. Ground markers take a
 * separate path: step_marker picks the shape, draw_shadow_triangle walks its edges into span_left
 * and span_right, and the dithered fill reads those spans. The spans, the walk bounds and
 * marker_state are shared globals, so one triangle has to be finished before the next begins.
 */
#include "foundation/actor_draw.h"

#include <algorithm>
#include <string>

#include "engine/render/object.h"
#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/frame.h"
#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/pixels.h"
#include "foundation/projection.h"
#include "foundation/stadium.h"
#include "frontend/surfaces.h"
#include "onfield/actors.h"
#include "onfield/play_flow.h"

int32_t span_left[SPAN_ROWS];
int32_t span_right[SPAN_ROWS];
MarkerState marker_state;

void place_actor_sprite(Actor* actor, int16_t x, int16_t y, int16_t z) {
    ActorRender* r = actor->render;
    const ActorMotion* m = actor->motion;
    r->world_x = x, r->world_y = y, r->world_z = z;
    // The ball alone gets its fraction, in 1/256 units: a frac_x of 128 adds 0.5.
    if (m->role == ROLE_BALL) {
        r->world_x += m->frac_x / 256.0f;
        r->world_y += m->frac_y / 256.0f;
        r->world_z += m->frac_z / 256.0f;
    }
    r->after_position[0] = r->after_position[1] = 0;
    r->scale_with_distance = 1;
    if (r->render_kind == RENDER_BANNERS) {
        r->frame_w = r->picture_w, r->frame_h = r->picture_h;
        r->world_w = r->picture_w, r->world_h = r->picture_h;
        // A banner is anchored at the middle of its bottom edge, so it stands on its world
        // position.
        r->anchor_x = r->world_w / 2;
        r->anchor_y = r->world_h;
        return;
    }
    const SpriteImage* frame = current_frame(r);
    // Without a usable frame the sizes become zero, and the divisions by width and height below
    // are not reached.
    if (!frame || frame->width == 0 || frame->height == 0) {
        r->frame_w = r->frame_h = 0;
        r->anchor_x = r->anchor_y = 0;
        return;
    }
    r->frame_w = frame->width, r->frame_h = frame->height;
    int32_t hot_x = frame->hot_x;
    // Mirroring moves the hot spot to the other side: hot_x 10 in a frame 40 wide becomes 30.
    if (m->mirror == 1) hot_x = frame->width - hot_x;
    if (r->render_kind == RENDER_AT_HOT_SPOT) {
        // No anchor is needed, because place_on_screen subtracts the hot spot in screen pixels for
        // this kind.
        r->anchor_x = r->anchor_y = 0;
        return;
    }
    // The half aims at the centre of the hot pixel before frame pixels are scaled to world units:
    // hot_x 9 in a frame 20 wide and 40 world units across gives 9.5 * 40 / 20 = 19.
    r->anchor_x = (hot_x + 0.5f) * r->world_w / frame->width;
    r->anchor_y = (frame->hot_y + 0.5f) * r->world_h / frame->height;
}

int insert_by_depth(Actor** array, int count, Actor* actor) {
    const float d = actor->render->depth;
    int at = count;
    // Moves nearer actors up one place from the end. The strict comparison stops at an equal
    // depth, which keeps list order among equals. The array must have room for count + 1.
    while (at > 0 && array[at - 1]->render->depth < d) {
        array[at] = array[at - 1];
        at--;
    }
    array[at] = actor;
    return count + 1;
}

// Each call advances the counters of the marker's role, so it should run once per marker drawn.
// Adding 270 degrees turns the cosine into a sine, and over half a turn a sine is not negative, so
// the radius swells from its base and returns. Any other role gets an empty shape.
MarkerShape step_marker(Actor* marker) {
    static const uint8_t holder[4] = {127, 123, 121, 123};
    static const uint8_t held[8] = {237, 236, 235, 234, 233, 234, 235, 236};
    static const uint8_t loose[8] = {91, 92, 93, 94, 95, 94, 93, 92};
    static const uint8_t catching[8] = {121, 123, 187, 183, 181, 183, 187, 123};
    MarkerState& s = marker_state;
    MarkerShape shape{};
    switch (marker->motion->role) {
        case ROLE_BALL_POINTER: {
            static const int16_t bounce[4] = {0, 45, 90, 135};
            const int16_t b = bounce[marker->motion->sub_state & 3];
            // sub_state picks the size: 0 gives radius 10, 2 gives 10 + 30 = 40, and 1 and 3 lie
            // between. The mask keeps the index inside the four entries.
            shape = {ball_holder_marker_angle, 10 + fixed_cos_mul((b + 270) % 360, 30), holder[s.counter[0] & 3]};
            s.counter[0]++;
            break;
        }
        case ROLE_FIELDER_MARKER: {
            s.phase[0] = (s.phase[0] + 20) % 180;
            s.angle[0] = (s.angle[0] + 30) % 360;
            const uint16_t ball = ball_actor ? ball_actor->motion->action : 0;
            // The ball's action picks the colour cycle; with no ball actor the action counts as 0
            // and loose is used.
            const uint8_t* colours = (ball == 10 || ball == 14) ? held : loose;
            shape = {s.angle[0], 25 + fixed_cos_mul(static_cast<int16_t>((s.phase[0] + 270) % 360), 15),
                     colours[s.counter[1] & 7]};
            s.counter[1]++;
            break;
        }
        case ROLE_CATCH_MARKER:
            s.phase[1] = (s.phase[1] + 45) % 180;
            s.angle[1] = (s.angle[1] + 90) % 360;
            shape = {s.angle[1], 20 + fixed_cos_mul(static_cast<int16_t>((s.phase[1] + 270) % 360), 10),
                     catching[s.counter[2] & 7]};
            s.counter[2]++;
            break;
    }
    return shape;
}

SpritePlacement place_on_screen(const Actor* actor, const SpriteImage* frame) {
    const ActorRender* r = actor->render;
    int32_t x0 = screen_coordinate(r->screen_x0), y0 = screen_coordinate(r->screen_y0);
    int32_t x1 = screen_coordinate(r->screen_x1), y1 = screen_coordinate(r->screen_y1);
    // The least width and height in pixels, so a distant sprite does not vanish. With m = 2, edges
    // 100 and 101 become 99 and 101.
    const int32_t m = game_options.ScreenMode == 1 ? 4 : 2;
    if (x1 - x0 < m) {
        x0 = (x0 + x1) / 2 - m / 2;
        x1 = x0 + m;
    }
    if (y1 - y0 < m) {
        y0 = (y0 + y1) / 2 - m / 2;
        y1 = y0 + m;
    }
    const int32_t fw = frame ? frame->width : 0, fh = frame ? frame->height : 0;
    // Centred on the projected rectangle with its bottom at the middle, in the picture's own size
    // whatever the distance.
    if (actor->motion->role == ROLE_BANNER)
        return {(x0 + x1) / 2 - r->picture_w / 2, (y0 + y1) / 2 - r->picture_h, r->picture_w, r->picture_h, true};
    if (r->render_kind == RENDER_AT_HOT_SPOT && frame) {
        // Mirrored, the hot spot lies fw - hot_x from the left edge, so the sprite starts at x0 -
        // (fw - hot_x).
        const int32_t x = actor->motion->mirror == 1 ? x0 + frame->hot_x - fw : x0 - frame->hot_x;
        return {x, y0 - frame->hot_y, fw, fh, false};
    }
    if (r->render_kind == RENDER_ON_TOP) return {(x0 + x1) / 2 - fw / 2, (y0 + y1) / 2 - fh / 2, fw, fh, false};
    return {x0, y0, x1 - x0, y1 - y0, false};
}

void fill_spans_dithered_on(SpriteImage* target, int32_t rows, int32_t top, uint16_t pixel) {
    if (!target || !target->pixels) return;
    // Rows past the bottom are cut here and rows above the top are skipped in the loop, so top may
    // be negative.
    rows = std::min(rows, static_cast<int32_t>(target->height) - top);
    for (int32_t r = 0; r < rows; r++) {
        const int32_t y = top + r;
        if (y < 0) continue;
        auto* row = reinterpret_cast<uint16_t*>(target->pixels) + static_cast<size_t>(y) * target->decode_width;
        const int32_t right = std::min(span_right[r], static_cast<int32_t>(target->width));
        for (int32_t x = std::max(span_left[r], 0); x < right; x++)
            if ((y + x) & 1) row[x] = pixel;
    }
}

// Type 9 nodes hold a picture and type 8 nodes its pixel format, matching the two setters
// update_video_board calls. A null database gives null.
DvObject* find_image_node(DvDatabase* db, const char* name) { return db ? DV_FindByName(db, name, 9) : nullptr; }
DvObject* find_format_node(DvDatabase* db, const char* name) { return db ? DV_FindByName(db, name, 8) : nullptr; }

void project_visible_actors() {
    for (Actor* a = actor_list.head; a; a = a->next) {
        // Own-picture kinds are left out: draw_actor_layer puts them straight at screen positions
        // and uses no world placement.
        const uint8_t kind = a->render->render_kind;
        if (!a->render->visible || kind == RENDER_OWN_PICTURE_A || kind == RENDER_OWN_PICTURE_B ||
            kind == RENDER_OWN_PICTURE_C)
            continue;
        place_actor_sprite(a, a->motion->shown_x, a->motion->shown_y, a->motion->shown_z);
    }
}

namespace {

bool own_picture_kind(uint8_t kind) {
    return kind == RENDER_OWN_PICTURE_A || kind == RENDER_OWN_PICTURE_B || kind == RENDER_OWN_PICTURE_C;
}

// A raster of the actor as the blit takes it.
SpriteImage raster_image(uint16_t w, uint16_t h, uint8_t* pixels, uint16_t decode_w, uint16_t decode_h) {
    SpriteImage img{};
    img.width = w, img.height = h;
    img.pixels = pixels;
    img.decode_width = decode_w, img.decode_height = decode_h;
    // One byte per pixel. The decode size is that of the stored raster, which may be larger than
    // the part shown.
    img.pixels_size = size_t{decode_w} * decode_h;
    return img;
}

// The triangle being walked: its row count and the display's width.
int32_t walk_rows = 0, walk_width = 0;

void widen_row(int32_t x, int32_t y) {
    if (y < 0 || y >= walk_rows) return;
    // Clamping empties rows that lie wholly beside the screen: on a 640 wide display x = 700
    // leaves both ends at 639, and the fill stops before span_right.
    span_left[y] = std::max(std::min(span_left[y], x), 0);
    span_right[y] = std::min(std::max(span_right[y], x), walk_width - 1);
}

}  // namespace

void render_actor_pass() {
    Actor* sorted[ACTOR_PASS_MAX];
    int count = 0;
    for (Actor* a = actor_list.head; a; a = a->next) {
        ActorRender* r = a->render;
        // Reset for every actor in the list, hidden ones too, before anything is drawn.
        r->shared_buffer = 0;
        // Once the array is full, later actors in the list are left out, whatever their depth.
        if (!r->visible || own_picture_kind(r->render_kind) || count == ACTOR_PASS_MAX) continue;
        if (project_sprite(r)) count = insert_by_depth(sorted, count, a);
    }
    lock_shell_surface(SHELL_BACK);
    for (int layer = 0; layer <= 3; layer++) draw_actors(sorted, layer, count);
    // The board samples the screen here, after the world layers and before the overlays, so its
    // picture shows the field without them. It reads the surface and needs the lock.
    if (prefs_head.hardware_3d) update_video_board();
    draw_actors(sorted, RENDER_ON_TOP, count);
    for (uint8_t kind : {RENDER_OWN_PICTURE_A, RENDER_OWN_PICTURE_B, RENDER_OWN_PICTURE_C}) draw_actor_layer(kind);
    unlock_shell_surface(SHELL_BACK);
}

void draw_actors(Actor** array, int layer, int count) {
    for (int i = 0; i < count; i++) {
        Actor* a = array[i];
        const ActorMotion* m = a->motion;
        const uint8_t kind = a->render->render_kind;
        // Hot-spot sprites and banners are drawn along with the world layer, so they keep their
        // depth order among its sprites.
        if (!(kind == layer || (layer == RENDER_WORLD && (kind == RENDER_AT_HOT_SPOT || kind == RENDER_BANNERS))))
            continue;
        // A global set anew for each sprite and cleared after the loop, so it does not carry over
        // into other drawing.
        sprite_shadow_flag = has_sprite_shadow(m->role);
        if (m->role == ROLE_BALL_POINTER || m->role == ROLE_FIELDER_MARKER || m->role == ROLE_CATCH_MARKER) {
            const MarkerShape s = step_marker(a);
            draw_shadow_triangle(m->x, 0, m->z, s.angle, s.colour, s.radius);
            continue;
        }
        const SpriteImage* frame = current_frame(a->render);
        const SpritePlacement p = place_on_screen(a, frame);
        SpriteImage img;
        if (p.own_picture) {
            // A banner without a buffer is skipped, as is a sprite whose frame is absent or cannot
            // be decoded.
            if (!a->render->buffer) continue;
            img = raster_image(a->render->picture_w, a->render->picture_h, a->render->buffer, a->render->picture_w,
                               a->render->picture_h);
        } else {
            uint8_t* raster = frame ? decode_actor_frame(a) : nullptr;
            if (!raster) continue;
            img = raster_image(frame->width, frame->height, raster, frame->decode_width, frame->decode_height);
        }
        draw_sprite_ex(&shell_surface_frame, p.x, p.y, &img, p.w, p.h, 0, BLIT_NO_COLOUR, BLIT_NO_HUE, BLIT_NO_DELTA,
                       m->mirror, shade_palettes[m->shade & 7]);
    }
    sprite_shadow_flag = 0;
}

void draw_actor_layer(uint8_t kind) {
    for (Actor* a = actor_list.head; a; a = a->next) {
        const ActorRender* r = a->render;
        if (!r->visible || r->render_kind != kind || !r->picture) continue;
        sprite_shadow_flag = has_sprite_shadow(a->motion->role);
        // Rows are padded to a multiple of four: a picture 13 wide has a pitch of (13 + 3) & ~3 =
        // 16.
        const uint16_t pitch = static_cast<uint16_t>((r->picture_w + 3) & ~3);
        const SpriteImage img = raster_image(pitch, r->picture_h, r->picture, pitch, r->picture_h);
        // motion x and y serve directly as screen coordinates here, and the actors are drawn in
        // list order without sorting.
        draw_sprite_ex(&shell_surface_frame, a->motion->x, a->motion->y, &img, r->shown_w, r->shown_h, 0,
                       BLIT_NO_COLOUR, BLIT_NO_HUE, BLIT_NO_DELTA, a->motion->mirror, shade_palettes[a->motion->shade & 7]);
    }
    sprite_shadow_flag = 0;
}

void draw_shadow_triangle(int16_t x, int16_t y, int16_t z, int32_t angle, uint8_t colour, int32_t radius) {
    int16_t sx[3], sy[3];
    for (int k = 0; k < 3; k++) {
        // Corners lie 120 degrees apart. The double modulo brings negative angles into range: -30
        // becomes 330.
        const int16_t a = static_cast<int16_t>(((angle + 120 * k) % 360 + 360) % 360);
        const int16_t r = static_cast<int16_t>(radius);
        // A corner behind the camera would mirror the triangle.
        if (!project_to_screen(static_cast<int16_t>(x + fixed_cos_mul(a, r)), y,
                               static_cast<int16_t>(z + fixed_sin_mul(a, r)), &sx[k], &sy[k]))
            return;
    }
    const int32_t top = std::min({sy[0], sy[1], sy[2]}), bottom = std::max({sy[0], sy[1], sy[2]});
    if (top >= static_cast<int32_t>(display_size.height) || top < 0 || bottom < 0) return;
    // Limited to the span arrays: of a triangle 150 rows high the first 110 are drawn. A flat one,
    // with top equal to bottom, has no rows.
    walk_rows = std::min(bottom - top, SPAN_ROWS);
    walk_width = static_cast<int32_t>(display_size.width);
    // Starts every row as an inverted span, so the first edge point sets both ends and a row no
    // edge touches paints nothing.
    for (int32_t r = 0; r < walk_rows; r++) span_left[r] = walk_width - 1, span_right[r] = 0;
    const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& e : pairs)
        walk_line(sx[e[0]], static_cast<int16_t>(sy[e[0]] - top), sx[e[1]], static_cast<int16_t>(sy[e[1]] - top),
                  widen_row);
    fill_spans_dithered(walk_rows, top, colour);
}

void fill_spans_dithered(int32_t rows, int32_t top, uint8_t colour) {
    if (!menu_palette16) return;
    // Keeps the fill inside the display: 40 rows from top 470 on a 480 high screen become 10.
    fill_spans_dithered_on(&shell_surface_frame, std::min(rows, static_cast<int32_t>(display_size.height) - top), top,
                           menu_palette16[colour]);
}

namespace {

// Static storage, so the address passed on remains valid after update_video_board returns.
uint16_t board_live_pixels[64 * 64];

}  // namespace

void update_video_board() {
    if (!redraw_all || !_AxisDbHandle || !shell_surface_frame.pixels) return;
    const std::string prefix = stadium_prefix();
    DvObject* image = find_image_node(_AxisDbHandle, (prefix + "dv#1").c_str());
    DvObject* format = find_format_node(_AxisDbHandle, (prefix + "_tx3").c_str());
    if (!image || !format) return;
    // Whole steps, so the sample can stop short of the edge: at 640 x 480 the steps are 10 and 7,
    // and the last row read is 63 * 7 = 441.
    const uint32_t step_y = display_size.height / 64, step_x = display_size.width / 64;
    const auto* screen = reinterpret_cast<const uint16_t*>(shell_surface_frame.pixels);
    for (uint32_t r = 0; r < 64; r++)
        for (uint32_t c = 0; c < 64; c++)
            board_live_pixels[r * 64 + c] = screen[size_t{r * step_y} * shell_surface_frame.decode_width + c * step_x];
    PixelFormatData f{};
    f.direct = 1;
    // The samples are copied unconverted, so the format has to carry the display's own colour
    // masks.
    f.masks[0] = red_mask, f.masks[1] = green_mask, f.masks[2] = blue_mask;
    // 16 bits per pixel, and 128 bytes per row for 64 pixels.
    const ImageData img{64, 64, {1, 1}, 16, 128, reinterpret_cast<const uint8_t*>(board_live_pixels), {0, 0}};
    IK3d_NodeSetType8Data(format, &f, nullptr);
    IK3d_NodeSetType9Data(image, &img, nullptr);
}
