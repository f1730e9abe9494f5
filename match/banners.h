// Banners over the match ("STRIKE!", "HOMER!!!"): three overlay actors that
// play raises through show_banner, stacked when they meet at one height.
#pragma once
#include <cstdint>

struct Actor;

constexpr int BANNER_KINDS = 25;
extern const char* const banner_texts[BANNER_KINDS];

// Shows banner `kind` for `ticks` ticks centred on x with its top at y; dropped
// when all three banner actors are busy.
void show_banner(uint8_t kind, int16_t ticks, int16_t x, int16_t y);

// Closes every banner actor (role 23) that is showing, at once.
void hide_all_banners();

// The shown banner of that kind nearest the head of the actor list, or null.
Actor* find_banner(uint8_t kind);
