// The sprite blit: scaled, clipped, mirrored and shaded drawing of 8-bit
// sprite images onto 8-bit or 16-bit targets, and the decoding of actor
// frames into their buffers.
#pragma once
#include <cstdint>

#include "foundation/sprites.h"

struct Actor;
struct ActorRender;

// draw_sprite_ex flags.
constexpr uint32_t BLIT_MIRROR_X = 1;
constexpr uint32_t BLIT_MIRROR_Y = 2;

constexpr int16_t BLIT_NO_COLOUR = -1;    // transparent or solid: none
constexpr uint16_t BLIT_NO_HUE = 0xFFFF;  // -1
constexpr int16_t BLIT_NO_DELTA = 32767;

// Palettes by an actor's shade: 0-5 the kit palettes, 6 the menu palette, 7
// the overlay palette.
extern const uint16_t* shade_palettes[8];
// Set while an actor whose sprites carry a shadow (index 1) is drawn.
extern uint8_t sprite_shadow_flag;
bool has_sprite_shadow(int role);

// Draws image scaled to dest_w x dest_h with its top-left at (x, y), clipped
// to the target. Returns 1 when anything was drawn.
int32_t draw_sprite_ex(SpriteImage* target, int32_t x, int32_t y, const SpriteImage* image, int32_t dest_w,
                       int32_t dest_h, int16_t transparent, int16_t solid, uint16_t hue, int16_t delta,
                       uint32_t flags, const uint16_t* palette);

// The same draw through the general per-pixel rule alone; the dedicated
// blitters give exactly its pixels.
int32_t draw_sprite_general(SpriteImage* target, int32_t x, int32_t y, const SpriteImage* image, int32_t dest_w,
                            int32_t dest_h, int16_t transparent, int16_t solid, uint16_t hue, int16_t delta,
                            uint32_t flags, const uint16_t* palette);

// A raw buffer of w x h pixels (pitch w) as the target: 16-bit when
// sprite_draw_mode is 2, else 8-bit.
int32_t draw_sprite(uint8_t* buffer, uint16_t w, uint16_t h, int32_t x, int32_t y, const SpriteImage* image,
                    int32_t dest_w, int32_t dest_h, int16_t transparent, int16_t solid, uint16_t hue,
                    int16_t delta, uint32_t flags, const uint16_t* palette);

// The actor's current frame as a raster: its own buffer, another actor's
// buffer holding the same frame, or freshly decoded. Null when the actor's
// set or frame does not exist.
uint8_t* decode_actor_frame(Actor* actor);
// The frame of the render's current set and frame; null when either does not exist.
const SpriteImage* current_frame(const ActorRender* render);
Actor* find_shared_frame(Actor* actor);
