// Drawing shared by the match overlays: an overlay actor's picture placed on
// the screen, centred and shadowed text, box outlines, border strips of the
// gill14 font and the small label helpers.
#pragma once
#include <cstdint>

struct Actor;
#include "foundation/sprites.h"

// Render kind 4 with the picture, its size, the size it is shown at and its
// screen position (x, y) in the motion record.
void set_overlay_box(Actor* actor, uint8_t* image, uint16_t image_w, uint16_t image_h, uint16_t shown_w,
                     uint16_t shown_h, int16_t x, int16_t y);

// Decodes a frame of a sprite set into the overlay's own image buffer, 8-bit,
// its rows align4(decode width) apart as the overlay layers draw them; null
// when the frame does not exist or does not fit the buffer.
const SpriteImage* decode_overlay_frame(Actor* actor, int set, int frame);
// The same, placed by the frame's hot spot on (x, y) at its decode size.
const SpriteImage* show_overlay_frame(Actor* actor, int set, int frame, int16_t x, int16_t y);

// A frame of a sprite set, null when the set has no such frame; and its
// size and hot spot, 0 when it is missing.
const SpriteImage* set_frame(int set, int frame);
int16_t set_frame_w(int set, int frame);
int16_t set_frame_h(int set, int frame);
int16_t set_frame_hot_x(int set, int frame);
int16_t set_frame_hot_y(int set, int frame);

// An 8-bit image of width x height (its pitch as draw_text_sprite takes it)
// as a drawing target for the SpriteImage text calls.
SpriteImage overlay_text_target(uint8_t* image, int32_t width, int32_t height);

// draw_text_sprite with the text's centre at centre_x; depth as there.
void draw_text_centered(uint8_t* image, int32_t image_w, int32_t image_h, int style, int32_t centre_x, int32_t y,
                        int16_t colour, const char* text, int depth);
// The same after a copy in colour 1 one pixel right and down.
void draw_text_centered_shadowed(uint8_t* image, int32_t image_w, int32_t image_h, int style, int32_t centre_x,
                                 int32_t y, int16_t colour, const char* text, int depth);

// Left, top, right and bottom one-pixel edges of (x0, y0)-(x1, y1), in that
// order, into an 8-bit image.
void draw_box_outline(uint8_t* image, int32_t image_w, int32_t image_h, uint8_t left, uint8_t top, uint8_t right,
                      uint8_t bottom, int16_t x0, int16_t y0, int16_t x1, int16_t y1);

// A closed horizontal border: gill14 frame 29 at x, frame 30 repeated over
// `length` pixels after it (the last one ending exactly there), frame 31 after.
void draw_frame_horizontal(int32_t x, int32_t y, int32_t length, int32_t image_w, int32_t image_h, uint8_t* image);

// width := the larger of width and the text's width in style 0.
void widen_to_text(const char* text, int16_t* width);
// Ends the text at its first "(".
void cut_at_paren(char* text);
// The team's short name, lower-cased and cut at its first "(".
void team_short_label(char* buffer, int team);
// The same upper-cased, cut to fit max pixels in style 0: a team's name in a
// panel's name column.
void team_panel_label(char* buffer, int team, int16_t max);
