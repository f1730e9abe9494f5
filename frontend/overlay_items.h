// Menu items drawn into the match overlays: the fielder-positioning headers
// and area label, the pause panel's texts and the instant-replay controls.
#pragma once

struct ItemDraw;
void draw_overlay_item(const ItemDraw& d);
