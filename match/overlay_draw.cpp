/*
 * Drawing helpers that the match overlays call on an actor or on an 8-bit image they own. Frame
 * lookups go through the sprite_sets table with bounds checks, so a missing frame turns into null
 * or 0 and the drawing is skipped. For an actor, show_overlay_frame decodes a frame into the
 * render buffer, records picture and position with set_overlay_box, then shows the actor. The
 * text, outline and border helpers write straight into the image passed to them. The global
 * sprite_draw_mode is borrowed during a decode and put back afterwards.
 */
#include "match/overlay_draw.h"

#include <cstring>

#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/panels.h"
#include "foundation/rle.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "foundation/teams.h"
#include "frontend/names.h"
#include "frontend/text.h"
#include "onfield/actors.h"

namespace {

constexpr int BORDER_LEFT = 29, BORDER_RUN = 30, BORDER_RIGHT = 31;  // gill14 frames
constexpr int16_t SHADOW_COLOUR = 1;

// Tests just the upper bound, so frame must not be negative; the callers here pass 29 to 31.
const SpriteImage* border_frame(int frame) {
    const SpriteSet& set = sprite_sets[SET_GILL14];
    return set.frames && frame < set.frame_count ? &set.frames[frame] : nullptr;
}

int32_t frame_width(int frame) {
    const SpriteImage* f = border_frame(frame);
    return f ? f->width : 0;
}

void draw_border_piece(int frame, int32_t x, int32_t y, int32_t image_w, int32_t image_h, uint8_t* image) {
    const SpriteImage* f = border_frame(frame);
    if (!f) return;
    draw_sprite(image, static_cast<uint16_t>(image_w), static_cast<uint16_t>(image_h), x, y, f, f->width, f->height, 0,
                BLIT_NO_COLOUR, BLIT_NO_HUE, BLIT_NO_DELTA, 0, menu_palette16);
}

// Frame 30 from x over length pixels; the last piece ends exactly at x + length.
void draw_border_run(int32_t x, int32_t y, int32_t length, int32_t image_w, int32_t image_h, uint8_t* image) {
    // A missing frame has width 0, and the loop below would then never advance.
    const int32_t step = frame_width(BORDER_RUN);
    if (step <= 0) return;
    const int32_t end = x + length;
    // With x 10, length 20 and a step of 8, the loop draws at 10 and 18, and the closing piece
    // goes at 22, overlapping its neighbour by 4 pixels instead of running past 30. A length
    // shorter than one step puts that closing piece to the left of x.
    for (int32_t at = x; at + step < end; at += step) draw_border_piece(BORDER_RUN, at, y, image_w, image_h, image);
    draw_border_piece(BORDER_RUN, end - step, y, image_w, image_h, image);
}

}  // namespace

// Set and frame are both range-checked before the table is read, so the size and hot spot getters
// below can take unchecked numbers.
const SpriteImage* set_frame(int set, int frame) {
    if (set < 0 || set >= SPRITE_SETS) return nullptr;
    const SpriteSet& s = sprite_sets[set];
    return s.frames && frame >= 0 && frame < s.frame_count ? &s.frames[frame] : nullptr;
}
int16_t set_frame_w(int set, int frame) {
    const SpriteImage* f = set_frame(set, frame);
    return f ? static_cast<int16_t>(f->width) : 0;
}
int16_t set_frame_h(int set, int frame) {
    const SpriteImage* f = set_frame(set, frame);
    return f ? static_cast<int16_t>(f->height) : 0;
}
int16_t set_frame_hot_x(int set, int frame) {
    const SpriteImage* f = set_frame(set, frame);
    return f ? f->hot_x : 0;
}
int16_t set_frame_hot_y(int set, int frame) {
    const SpriteImage* f = set_frame(set, frame);
    return f ? f->hot_y : 0;
}

// The target points at the caller's image and copies no pixels, so the image must outlive it.
SpriteImage overlay_text_target(uint8_t* image, int32_t width, int32_t height) {
    SpriteImage target{};
    target.width = static_cast<uint16_t>(width);
    target.height = static_cast<uint16_t>(height);
    // The row width is rounded up to a multiple of 4 before the mode adjustment: 61 becomes 64,
    // while width itself stays 61.
    target.decode_width = sprite_dim_for_mode(static_cast<uint16_t>((width + 3) & ~3));
    target.decode_height = static_cast<uint16_t>(height);
    target.pixels = image;
    target.flags = SPRITE_TARGET8;
    target.pixels_size = size_t{target.decode_width} * target.decode_height;
    return target;
}

const SpriteImage* decode_overlay_frame(Actor* actor, int set, int frame) {
    if (set < 0 || set >= SPRITE_SETS) return nullptr;
    const SpriteSet& s = sprite_sets[set];
    if (!s.frames || frame < 0 || frame >= s.frame_count) return nullptr;
    const SpriteImage* f = &s.frames[frame];
    ActorRender* r = actor->render;
    const uint32_t w = f->decode_width, pitch = align4(f->decode_width);
    // The check uses the padded pitch, not the decoded width, because the rows are spread out to
    // that pitch inside the same buffer.
    if (!r->buffer || pitch * f->decode_height > r->buffer_size) return nullptr;
    const uint16_t mode = sprite_draw_mode;
    // The decode runs under colour_mode; the previous mode is put back straight after, so later
    // drawing does not inherit it.
    sprite_draw_mode = colour_mode;
    rle_decode_image(f, r->buffer, nullptr);
    sprite_draw_mode = mode;
    // The picture is drawn with whole-word rows: spread the decoded rows out
    // from the last one down, each row's pad transparent.
    if (pitch != w)
        for (uint32_t y = f->decode_height; y-- > 0;) {
            // With w 6 and pitch 8, row 2 moves from 12 to 16 and then row 1 from 6 to 8. Going
            // from the top down, row 1 would land on the start of row 2 before that was moved.
            // Source and destination can overlap, hence memmove.
            std::memmove(r->buffer + y * pitch, r->buffer + y * w, w);
            // The pad begins at or beyond the end of this row's old place, so rows still waiting
            // to be moved are not touched.
            std::memset(r->buffer + y * pitch + w, 0, pitch - w);
        }
    return f;
}

const SpriteImage* show_overlay_frame(Actor* actor, int set, int frame, int16_t x, int16_t y) {
    const SpriteImage* f = decode_overlay_frame(actor, set, frame);
    if (!f) return nullptr;
    // The hot spot is subtracted to get the top left corner: x 100 with hot_x 12 puts the picture
    // at 88.
    set_overlay_box(actor, actor->render->buffer, f->decode_width, f->decode_height, f->decode_width,
                    f->decode_height, static_cast<int16_t>(x - f->hot_x), static_cast<int16_t>(y - f->hot_y));
    show_actor(actor);
    return f;
}

// Keeps the image pointer without copying pixels, so the buffer must stay alive while the actor
// shows it. Visibility is left to show_actor.
void set_overlay_box(Actor* actor, uint8_t* image, uint16_t image_w, uint16_t image_h, uint16_t shown_w,
                     uint16_t shown_h, int16_t x, int16_t y) {
    ActorRender* r = actor->render;
    r->render_kind = 4;
    r->picture = image;
    r->picture_w = image_w, r->picture_h = image_h;
    r->shown_w = shown_w, r->shown_h = shown_h;
    actor->motion->x = x;
    actor->motion->y = y;
}

void draw_text_centered(uint8_t* image, int32_t image_w, int32_t image_h, int style, int32_t centre_x, int32_t y,
                        int16_t colour, const char* text, int depth) {
    draw_text_sprite(image, image_w, image_h, style, centre_x - shell_text_width(text, style) / 2, y, colour, text,
                     depth);
}

void draw_text_centered_shadowed(uint8_t* image, int32_t image_w, int32_t image_h, int style, int32_t centre_x,
                                 int32_t y, int16_t colour, const char* text, int depth) {
    // Half the width is rounded down: a 41 pixel text centred on 100 starts at 80.
    const int32_t x = centre_x - shell_text_width(text, style) / 2;
    // The shadow goes first so that the text covers it where they overlap.
    draw_text_sprite(image, image_w, image_h, style, x + 1, y + 1, SHADOW_COLOUR, text, depth);
    draw_text_sprite(image, image_w, image_h, style, x, y, colour, text, depth);
}

void draw_box_outline(uint8_t* image, int32_t image_w, int32_t image_h, uint8_t left, uint8_t top, uint8_t right,
                      uint8_t bottom, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    draw_line(image, image_w, image_h, left, x0, y0, x0, y1);
    draw_line(image, image_w, image_h, top, x0, y0, x1, y0);
    draw_line(image, image_w, image_h, right, x1, y0, x1, y1);
    draw_line(image, image_w, image_h, bottom, x0, y1, x1, y1);
}

// The length counts the middle part alone; the whole strip is wider by the widths of the two end
// frames.
void draw_frame_horizontal(int32_t x, int32_t y, int32_t length, int32_t image_w, int32_t image_h, uint8_t* image) {
    const int32_t start = x + frame_width(BORDER_LEFT);
    draw_border_piece(BORDER_LEFT, x, y, image_w, image_h, image);
    draw_border_run(start, y, length, image_w, image_h, image);
    draw_border_piece(BORDER_RIGHT, start + length, y, image_w, image_h, image);
}

// Width can grow but not shrink, so calling this for several labels in turn leaves the widest, or
// the starting value if that was larger.
void widen_to_text(const char* text, int16_t* width) {
    const int16_t w = shell_text_width(text, 0);
    if (w > *width) *width = w;
}

void cut_at_paren(char* text) {
    if (char* p = std::strchr(text, '(')) *p = 0;
}

// A team number out of range gives an empty label. The buffer must hold the full short name,
// because the cut comes after the copy.
void team_short_label(char* buffer, int team) {
    const char* name = team >= 0 && team < TEAM_COUNT ? team_short_names[team] : "";
    std::strcpy(buffer, name);
    str_lower(buffer);
    cut_at_paren(buffer);
}

// The cut at the parenthesis and the upper-casing come before the truncation, so the width is
// measured on the text as it will be shown.
void team_panel_label(char* buffer, int team, int16_t max) {
    team_short_label(buffer, team);
    str_upper(buffer);
    truncate_to_width(buffer, 0, max);
}
