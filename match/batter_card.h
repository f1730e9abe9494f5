// The batter card (role 40): the batter's name, position, average, spray,
// pitch he likes, speed and hitter type, zooming open when he comes up; and
// the face picture beside it (role 20).
#pragma once
#include <cstdint>

struct Actor;

// The card's left anchor in screen pixels.
int16_t batter_card_x();
// Event 157 (the introduction is over) or 78 (the line score opens).
bool batter_card_closing();
void draw_batter_card(Actor* actor);

// The lines the card shows, each at most 63 characters; position is empty
// outside a match in play or when the batter is not in the line-up.
struct BatterCardText {
    char name[64], position[8], average[64], spray[64], likes[64], speed[64], hitter[64];
};
void batter_card_text(BatterCardText* out);

// Draws the face picture that load_faces left in decomp_buffer into the face
// actor's image, on its frame.
void blit_overlay_picture(Actor* actor);
