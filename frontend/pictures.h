// The shell background (a full-screen picture held in the saved background),
// the mouse pointer's save buffer, and single sprite frames on the back buffer.
#pragma once
#include <cstdint>

#include "foundation/panels.h"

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

void get_frame_origin(int set, int frame, int16_t* x, int16_t* y);
// The frame with its hot spot at (x, y) on the locked back buffer, in the menu
// palette; colour -1 keeps its own colours, clip 32767 none.
void draw_frame_ex(int32_t x, int32_t y, int frame, int set, int16_t colour, int16_t clip);
void draw_frame(int32_t x, int32_t y, int frame, int set);
