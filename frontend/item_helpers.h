// What item drawing shares: the text style of an item type, the colour of a
// node state, item text measuring, the boxes items leave for navigation,
// pictures placed by their hot spot, the capsule button and the empty slot.
#pragma once
#include <cstdint>

struct MenuNode;
struct MenuItemDecl;

constexpr int16_t COLOUR_OWN = -1;      // the image's own colours
constexpr int16_t COLOUR_SHADOW = 1;
constexpr int16_t COLOUR_GREY = 15;
constexpr int16_t SHADE_NONE = 32767;

// The fielder-positioning page's group shown (7 the infield group).
extern uint8_t positioning_group;

int font_for_item_type(uint16_t type);
int16_t item_colour(const MenuNode* node, const MenuItemDecl* decl, int style);
void colour_hook();

const char* field_area_label();
int16_t item_text_width(const MenuNode* node);
void item_vertical_extent(const MenuNode* node, int16_t* top, int16_t* bottom);

void fit_box_to_text(MenuNode* node);
void text_box_at(const char* text, int style, int32_t x, int32_t y, int16_t* left, int16_t* top, int16_t* right,
                 int16_t* bottom);
void draw_text_with_box(MenuNode* node, const char* text, int16_t colour, int32_t x, int32_t y, int style);
void draw_shadowed_text_with_box(MenuNode* node, const char* text, int16_t colour, int32_t x, int32_t y, int style);
void clear_box_if_dimmed(int16_t colour, int16_t shade, MenuNode* node);

// The frame with its hot spot at (x, y), scaled to w x h (-1 its own size);
// with place the node's box becomes the rectangle it covers.
void draw_item_sprite(MenuNode* node, int16_t colour, int16_t shade, int set, int frame, int32_t x, int32_t y,
                      int32_t w, int32_t h, int place);
void place_item_sprite(MenuNode* node, int16_t colour, int16_t shade, int set, int frame, int32_t x, int32_t y);
// "[" "\" "]" of the style's font round the text; the x past the right end.
int32_t draw_capsule_button(int16_t colour, MenuNode* node, int32_t x, int32_t y, const char* text, int style);
void draw_unused_slot(int16_t colour, MenuNode* node, int style);
// "$ " + text into out (64 bytes); the width of "$ " in the style.
int16_t prefix_on_mark(const char* text, char* out, int style);
