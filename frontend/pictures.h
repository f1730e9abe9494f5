// The shell background (a full-screen picture held in the saved background),
// the mouse pointer's save buffer, and single sprite frames on the back buffer.
#pragma once
#include <cstdint>

#include "foundation/panels.h"

struct SpriteImage;

constexpr int BKGND_NAME_MAX = 64;
extern char bkgnd_name[BKGND_NAME_MAX];  // the picture held in the saved background

// Pointer state.
extern uint8_t pointer_hidden;
extern uint16_t pointer_frame;  // of the "sico" set: 0-6 are the pointer's
extern uint8_t pointer_pressing;
extern uint8_t pointer_clicked;
extern ScreenRect pointer_save;  // the pixels under the pointer
constexpr int POINTER_FRAMES = 7;

// Shows the picture as the screen's background; the flag has no effect.
void pcx_to_bkgnd(const char* name, int flag);
void show_bkgnd_pcx(const char* name, int flag);
// 1 when the name differs (without regard to case) from the picture held, which
// it then records; 0 when it is that picture.
int bkgnd_needs_load(const char* name);
void clear_bkgnd_name();
void save_shell_background();
void restore_shell_background();

// The mouse, the pointer's state and its save buffer.
void alloc_pointer_save();

// The pointer's animation (0 idle, 1 the press, which returns event 68 at its end).
struct ActorSequence;
extern ActorSequence pointer_sequence;
constexpr int POINTER_DRAG_FRAME = 4;

// The drag of a roster entry: its label travels with the pointer.
extern uint8_t drag_active;
extern const char* drag_label;
extern ScreenRect drag_image;  // the pixels under the label; buffer from the roster screens

void draw_pointer(int32_t x, int32_t y);
void show_pointer();
void hide_pointer();
void restore_pointer_area();
// The mouse becomes the cursor (unless a press runs), clipped to 639 x 399;
// the pointer's animation steps. True when the cursor moved.
bool update_pointer_from_mouse(int16_t* x, int16_t* y);

// The block of the locked surface (pitch pixels a row, `height` rows) under
// the rectangle, clipped to the surface, into the record's buffer.
void save_rect_under(const uint8_t* surface, int32_t pitch, int32_t height, int32_t x, int32_t y, int32_t w,
                     int32_t h, ScreenRect* saved);
// The saved block back, clipped to the image, at the drawing depth.
void restore_rect(const ScreenRect* saved, uint8_t* surface, const SpriteImage* image);

// A picture laid over the back buffer at (x, y), colour 0 transparent; the
// saved background keeps the clean picture.
void overlay_pcx(const char* name, int32_t x, int32_t y);
void refresh_shell_screen();
// The box the frame covers with its hot spot at (x, y), scaled to w x h
// (-1: its own size; only w given keeps the proportions).
void sprite_frame_box(int set, int frame, int32_t x, int32_t y, int32_t w, int32_t h, int16_t* left, int16_t* top,
                      int16_t* right, int16_t* bottom);

void get_frame_origin(int set, int frame, int16_t* x, int16_t* y);
// The frame of a loaded set, or null.
const SpriteImage* frame_image(int set, int frame);
// The frame with its hot spot at (x, y) on the locked back buffer, in the menu
// palette; colour -1 keeps its own colours, clip 32767 none.
void draw_frame_ex(int32_t x, int32_t y, int frame, int set, int16_t colour, int16_t clip);
void draw_frame(int32_t x, int32_t y, int frame, int set);
