// Drawing of menu items: the one entry every caller uses, and the table from
// item type (1..349) to the routine family that draws it.
#pragma once
#include <cstdint>

struct MenuNode;
struct MenuItemDecl;

// What every drawing routine receives.
struct ItemDraw {
    MenuNode* node;
    const MenuItemDecl* decl;
    int style;          // font_for_item_type
    int16_t colour;     // the forced colour, else the state's
    int16_t shade;      // +1 hot, -1 resting (state 3), else 32767
    int16_t colour_arg; // the colour the caller asked for (-1: the state's)
};

enum class ItemFamily : uint8_t {
    None,        // nothing drawn, box untouched
    Title,       // 1, 330
    Text,        // labels, headers, choices, toggles, stacked buttons
    Plain,       // 4-7
    Controller,  // 316, 317
    FixedButton, // 314, 315
    ColumnText,  // 320-329
    Capsule,     // 337, 338
    Back,        // 331, 332
    Picture,     // picture items
    Roster,      // roster, line-up and trade items
    Data,        // save slots, calendar cells, leaders, derby and ballot items
    Overlay,     // items drawn into the match overlays
};

constexpr int ITEM_TYPES = 350;  // 0..349; 0 and anything above draw nothing
ItemFamily item_family(int type);

// Draws the node on the back buffer (or an overlay's image) and updates its
// box; colour -1 takes the state's colour, any other forces it (1 erases the
// on-mark of a toggle or choice that is on).
void draw_menu_item(MenuNode* node, int16_t colour);

// The families of text and button items, and of picture items.
void draw_title_item(const ItemDraw& d);
void draw_text_item(const ItemDraw& d);
void draw_plain_text_item(const ItemDraw& d);
void draw_controller_item(const ItemDraw& d);
void draw_fixed_text_button(const ItemDraw& d);
void draw_column_text_item(const ItemDraw& d);
void draw_capsule_item(const ItemDraw& d);
void draw_back_item(const ItemDraw& d);
void draw_picture_item(const ItemDraw& d);

// The text of a fielder-positioning header (types 36, 37).
const char* fielder_header_text(const MenuNode* node);
