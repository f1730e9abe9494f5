// Frame-animation playback: the .flm player that advances one step per
// controller poll, and the stadium video board's pictures and sequence.
#pragma once
#include <cstdint>

#include "engine/render/render_data.h"
#include "foundation/flmfile.h"

// The board's 8-bit picture and the image record the board's image node is given.
extern uint8_t board_pixels[FLM_BOARD_SIDE * FLM_BOARD_SIDE];
extern ImageData board_image;
// 1 while a board sequence runs: the stadium shows both side stands and no fence.
extern uint8_t video_board_active;
// The rotation of next_video_board_animation, 0..4.
extern uint8_t board_animation_index;

using FlmFrameShown = void (*)(void* user, ImageData* target);

// Plays the file into `pixels` (rows of `pitch` bytes), storing the pixels'
// address in the target first, and calls shown(user, target) after each frame.
// Waits first until the speech stream is quiet, and at the end at least 20
// polls and until the speech has ended. A missing, short or damaged file ends
// it quietly. Nothing happens when pixels is null.
void play_flm(const char* path, void* user, ImageData* target, FlmFrameShown shown, uint16_t pitch,
              uint16_t ignored, uint8_t* pixels);

// Copies w x h bytes from src (rows of w) to dst + y x pitch + x, leaving the
// destination where the source holds 0.
void copy_transparent_rect(int32_t x, int32_t pitch, const uint8_t* src, uint8_t* dst, int32_t y, int32_t w,
                           int32_t h);

// "flics\dv_b.flm" when board_situation is 3, else the next of the rotation.
const char* next_video_board_animation();

// The board sequence after a play: the camera turns to the park's board, the
// animation plays on it at 15 frames a second, and the camera comes back.
void start_video_board_animation(const char* path);
// Shows one frame of the board: the image node takes the picture, and the
// board alone is drawn over the back buffer and presented.
void video_board_frame(void* image_node, ImageData* target);
