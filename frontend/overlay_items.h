// Menu items drawn into the match overlays: the fielder-positioning headers
// and area label, the pause panel's texts and the instant-replay controls.
#pragma once
#include <cstdint>

struct ItemDraw;
void draw_overlay_item(const ItemDraw& d);

// Text into the positioning panel's image at the screen point (x, y) of its
// baseline, in the style and colour given.
void draw_positioning_panel_text(int style, int32_t x, int32_t y, int16_t colour, const char* text);

// The replay bar's seven controls (types 343..349): the icon of each in the
// "gico" set, mirrored or not, and the bar's size.
constexpr int REPLAY_CONTROLS = 7;
struct ReplayIcon {
    uint8_t frame;
    bool mirrored;
};
extern const ReplayIcon replay_icons[REPLAY_CONTROLS];
int16_t replay_bar_width();
int16_t replay_bar_height();

// The viewer's position bar under the controls, redrawn as the replay moves.
void add_replay_bar_task();
int replay_bar_task();
