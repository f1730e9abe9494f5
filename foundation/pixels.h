// The display's 16-bit pixel format: channel positions and masks, palette
// conversion into display pixels and the table that darkens a pixel by half.
#pragma once
#include <cstdint>

// Bit position and mask of each channel; x1r5g5b5 until a display sets its own.
// A 6-bit channel is used as 5 bits one place higher (its top five bits).
extern uint32_t red_shift, green_shift, blue_shift;
extern uint32_t red_mask, green_mask, blue_mask;

// 65,536 entries, made once a run: entry v is pixel v with every channel halved.
extern uint16_t* fade_table;

// Darkening masks by level 1 to 4 (index 0 unused): for two pixels in one
// 32-bit word, the bits of each channel that stay inside it after a right
// shift by the level.
extern uint32_t fade_masks[5];

// The shift of a 5- or 6-bit channel mask; any other width ends the game.
uint32_t channel_shift(uint32_t mask);

// Takes the display's channel masks, then makes fade_table the first time
// (from heap 1; none left ends the game).
void init_fade_tables_from_masks(uint32_t red, uint32_t green, uint32_t blue);

// fade_masks from the current channel shifts.
void build_fade_masks();

// Each 6-bit (r, g, b) triple becomes a display pixel of five bits a channel.
void convert_palette_entries(const uint8_t* rgb, uint32_t count, uint16_t* out);
