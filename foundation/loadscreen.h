// Loading pictures and the fade entry points used between screens.
#pragma once
#include <cstdint>

constexpr const char* LOADING_PICTURE = "PIX\\LOADING.PCX";
constexpr const char* TICKET_PICTURE = "PIX\\TIKLOAD.PCX";
constexpr const char* ALL_STAR_PICTURE = "PIX\\ALSTR.PCX";

// The all-star picture when both flags are set, the ticket with the two clubs'
// logos for a game, else the general picture; always read again, then presented.
void show_loading_picture(bool game, bool all_star);

// Each ends any screen transition at once; the picture stays as it is.
extern int16_t fade_speed;
void fade_to_black(int16_t speed);
void fade_from_black(int16_t speed);

// Hooks the callers run around display resets and the pause menu; they do nothing.
void loadscreen_noop_a();
void loadscreen_noop_b();
void loadscreen_noop_c();
void loadscreen_noop_d();
void loadscreen_noop_e();
