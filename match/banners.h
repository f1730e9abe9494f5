// Banners over the match ("STRIKE!", "HOMER!!!") and the batter's face.
#pragma once
#include <cstdint>

struct Actor;

constexpr int BANNER_KINDS = 25;
extern const char* const banner_texts[BANNER_KINDS];

// Draws the face picture that load_faces left in decomp_buffer into the
// overlay actor's image.
void blit_overlay_picture(Actor* actor);

// Shows banner `kind` for `ticks` at the screen point.
void show_banner(uint8_t kind, int16_t ticks, int16_t x, int16_t y);

// What show_banner was last asked, and how often, until the banners are drawn.
struct BannerCall {
    uint8_t kind;
    int16_t ticks, x, y;
};
extern BannerCall last_banner;
extern uint32_t banner_calls;

// Hides every banner actor (role 23) that is not off the field (action 100).
void hide_all_banners();
