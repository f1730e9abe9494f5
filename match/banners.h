// Banners over the match ("STRIKE!", "HOMER!!!") and the batter's face.
#pragma once

struct Actor;

constexpr int BANNER_KINDS = 25;
extern const char* const banner_texts[BANNER_KINDS];

// Draws the face picture that load_faces left in decomp_buffer into the
// overlay actor's image.
void blit_overlay_picture(Actor* actor);
