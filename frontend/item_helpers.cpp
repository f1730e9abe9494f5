/*
 * Supplies the measuring, colouring and placing steps that the item drawing routines build on. A
 * type gives a text style and a node state gives a colour; text is then measured in that style,
 * drawn, and its rectangle stored in the node as the box used for navigation. Sprites and capsule
 * buttons follow the same pattern, drawing to the back surface between a lock and an unlock. Items
 * drawn dimmed lose their box again afterwards, so drawing has to come before clearing.
 */
#include "frontend/item_helpers.h"

#include <cstdio>

#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/sprites.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"

uint8_t positioning_group;

namespace {

// Font frames start at '!', so '[' (91) is frame 91 - 33 = 58. A space gives -1 and, like a font
// that is not loaded, returns null.
const SpriteImage* font_glyph(int style, char c) {
    const SpriteSet& s = sprite_sets[style_fonts[style]];
    const int i = c - '!';
    if (!s.frames || i < 0 || i >= s.frame_count) return nullptr;
    return &s.frames[i];
}

}  // namespace

int font_for_item_type(uint16_t t) {
    if (t == 1 || t == 330) return 3;
    if (t == 2 || t == 4 || t == 36 || t == 37) return 0;
    if (t >= 213 && t <= 215) return 1;
    // These labels switch to style 0 while the positioning page is up, so their measured width
    // depends on program_state as well as on the type.
    if (t == 3 || t == 8 || (t >= 10 && t <= 16) || t == 38 || (t >= 251 && t <= 254) || (t >= 320 && t <= 329))
        return program_state == PS_POSITIONING ? 0 : 4;
    return 2;
}

void colour_hook() {}

int16_t item_colour(const MenuNode* node, const MenuItemDecl* decl, int) {
    int16_t c = -1;
    switch (node->state) {
        case NODE_HOT: c = 123; break;
        case NODE_PLAIN: c = -1; break;
        case NODE_RESTING: c = 15; break;
        case NODE_LABEL: c = (decl->type == 1 || decl->type == 330) ? 86 : 238; break;
        // A toggle without a bound variable counts as off.
        case NODE_TOGGLE: c = (decl->bound && *decl->bound) ? 123 : -1; break;
        // A choice is lit when the bound variable holds this item's own param, so items sharing
        // one variable act as a radio group.
        case NODE_CHOICE:
        case NODE_CHOICE_QUIET:
        case NODE_CHOICE_B: c = (decl->bound && *decl->bound == decl->param) ? 123 : -1; break;
        case NODE_FLASH_ON: c = 238; break;
        case NODE_FLASH_OFF: c = 187; break;
        default: c = -1;
    }
    colour_hook();
    return c;
}

const char* field_area_label() { return positioning_group == 7 ? "OUTFIELD" : "INFIELD"; }

static const char* item_text(const MenuNode* node) {
    if (node->decl->type == 38) return field_area_label();
    return node->decl->text ? node->decl->text : "";
}

int16_t item_text_width(const MenuNode* node) {
    return shell_text_width(item_text(node), font_for_item_type(node->decl->type));
}

void item_vertical_extent(const MenuNode* node, int16_t* top, int16_t* bottom) {
    text_vertical_extent(node->decl->text ? node->decl->text : "", font_for_item_type(node->decl->type), top, bottom);
}

void fit_box_to_text(MenuNode* node) {
    // Clearing the low bit keeps the right edge even: left 10 plus width 35 gives 45, stored as
    // 44.
    node->right = static_cast<int16_t>((node->left + item_text_width(node)) & ~1);
    int16_t top, bottom;
    item_vertical_extent(node, &top, &bottom);
    node->top = static_cast<int16_t>(node->pos + top);
    node->bottom = static_cast<int16_t>(node->pos + bottom);
}

// The vertical extents are offsets from y, so the box follows the text's own height rather than a
// fixed line height.
void text_box_at(const char* text, int style, int32_t x, int32_t y, int16_t* left, int16_t* top, int16_t* right,
                 int16_t* bottom) {
    int16_t t, b;
    text_vertical_extent(text, style, &t, &b);
    *left = static_cast<int16_t>(x);
    *right = static_cast<int16_t>(x + shell_text_width(text, style));
    *top = static_cast<int16_t>(y + t);
    *bottom = static_cast<int16_t>(y + b);
}

void draw_text_with_box(MenuNode* node, const char* text, int16_t colour, int32_t x, int32_t y, int style) {
    draw_text_at(style, x, y, colour, text);
    text_box_at(text, style, x, y, &node->left, &node->top, &node->right, &node->bottom);
}

void draw_shadowed_text_with_box(MenuNode* node, const char* text, int16_t colour, int32_t x, int32_t y, int style) {
    // The shadow goes down first, one pixel right and below, so the text covers it; the box is
    // taken from the text alone.
    draw_text_at(style, x + 1, y + 1, COLOUR_SHADOW, text);
    draw_text_with_box(node, text, colour, x, y, style);
}

void clear_box_if_dimmed(int16_t colour, int16_t shade, MenuNode* node) {
    if (colour == 5 || colour == COLOUR_GREY || shade == -1) clear_node_box(node);
}

void draw_item_sprite(MenuNode* node, int16_t colour, int16_t shade, int set, int frame, int32_t x, int32_t y,
                      int32_t w, int32_t h, int place) {
    const SpriteSet& s = sprite_sets[set];
    // An unloaded set or a frame out of range draws nothing and leaves the node's box as it was.
    if (!s.frames || frame < 0 || frame >= s.frame_count) return;
    const SpriteImage* img = &s.frames[frame];
    int16_t l, t, r, b;
    sprite_frame_box(set, frame, x, y, w, h, &l, &t, &r, &b);
    if (place) set_node_box(node, l, t, r, b);
    const int32_t dw = w < 0 ? img->width : w;
    const int32_t dh = h < 0 ? img->decode_height : h;
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels)
        draw_sprite_ex(&shell_surface_frame, l, t, img, dw, dh, 0, colour, BLIT_NO_HUE, shade, 0, menu_palette16);
    unlock_shell_surface(SHELL_BACK);
}

void place_item_sprite(MenuNode* node, int16_t colour, int16_t shade, int set, int frame, int32_t x, int32_t y) {
    draw_item_sprite(node, colour, shade, set, frame, x, y, -1, -1, 1);
}

// Worked example: x 100, left advance 6, middle advance 8, text width 30. The text starts at 106
// and ends at 136; middles go at 106, 114 and 122, a last one at 128 overlaps its neighbour to end
// exactly at 136, the right cap goes at 136, and 142 is returned.
int32_t draw_capsule_button(int16_t colour, MenuNode* node, int32_t x, int32_t y, const char* text, int style) {
    const int set = style_fonts[style];
    const SpriteImage* left = font_glyph(style, '[');
    const SpriteImage* mid = font_glyph(style, '\\');
    const int32_t left_adv = left ? left->hot_x : 0;
    const int32_t mid_adv = mid ? mid->hot_x : 0;
    lock_shell_surface(SHELL_BACK);
    draw_frame(x, y, '[' - '!', set);
    const int32_t tx = x + left_adv;
    const int32_t w = shell_text_width(text, style);
    int32_t mx = tx;
    // A missing middle glyph has advance 0, which would keep this loop from ever ending.
    if (mid_adv > 0)
        for (; mx + mid_adv < tx + w; mx += mid_adv) draw_frame(mx, y, '\\' - '!', set);
    const int32_t last = tx + w - mid_adv;
    draw_frame(last, y, '\\' - '!', set);
    const int32_t right_x = last + mid_adv;
    draw_frame(right_x, y, ']' - '!', set);
    unlock_shell_surface(SHELL_BACK);
    draw_shadowed_text_with_box(node, text, colour, tx, y, style);
    // This must follow the text call, which has just set the box.
    if (colour == 5 || colour == COLOUR_GREY) clear_node_box(node);
    return right_x + left_adv;
}

// The node's left and top must already be set: the 160 by 80 frame hangs from them and the caption
// is centred on left + 80.
void draw_unused_slot(int16_t colour, MenuNode* node, int style) {
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels)
        draw_thick_frame(&shell_surface_frame, static_cast<uint8_t>(colour), menu_palette16, node->left, node->top,
                         node->left + 160, node->top + 80);
    unlock_shell_surface(SHELL_BACK);
    const char* text = "Unused slot";
    draw_text_drop_shadow(style, node->left + 80 - shell_text_width(text, style) / 2, node->top + 50, colour, text);
}

// Text too long for the 64 bytes is cut, and null counts as empty. The width returned is that of
// the mark alone, not of the whole string.
int16_t prefix_on_mark(const char* text, char* out, int style) {
    std::snprintf(out, 64, "$ %s", text ? text : "");
    return shell_text_width("$ ", style);
}
