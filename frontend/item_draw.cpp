/*
 * Routes the drawing of a menu item to the routine family for its type. A table built at compile
 * time maps the type to a family; draw_menu_item looks the family up, gathers node, declaration,
 * text style, colour and shade into one ItemDraw, and passes that to the family's routine. The
 * routines therefore share one signature and need not work out the state colour again. The
 * fielder-positioning header text is also composed here, from the group on show.
 */
#include "frontend/item_draw.h"

#include <array>
#include <cstdio>

#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "frontend/overlay_items.h"
#include "frontend/roster_items.h"
#include "frontend/season_items.h"

namespace {

using F = ItemFamily;

// Value initialisation sets the whole table to F::None, the enumerator with value 0, so a type not
// listed below (18, for one) draws nothing. Later assignments overwrite earlier ones, so keep the
// ranges from overlapping.
constexpr std::array<F, ITEM_TYPES> make_table() {
    std::array<F, ITEM_TYPES> t{};
    auto set = [&t](int a, int b, F f) {
        for (int i = a; i <= b; ++i) t[size_t(i)] = f;
    };
    set(1, 1, F::Title), set(330, 330, F::Title);
    set(2, 3, F::Text), set(8, 16, F::Text), set(29, 32, F::Text), set(251, 254, F::Text);
    set(303, 303, F::Text), set(318, 319, F::Text), set(334, 334, F::Text);
    set(4, 7, F::Plain);
    set(316, 317, F::Controller);
    set(314, 315, F::FixedButton);
    set(320, 329, F::ColumnText);
    set(337, 338, F::Capsule);
    set(331, 332, F::Back);
    for (int p : {17, 341, 22, 23, 24, 25, 26, 273, 274, 333, 339, 40, 41, 287, 295, 216, 217, 267, 268, 276, 277,
                  282, 283, 28, 39, 55, 56, 72, 218, 222, 275, 281, 288, 304, 59})
        t[size_t(p)] = F::Picture;
    set(73, 131, F::Roster), set(132, 208, F::Roster), set(296, 299, F::Roster), set(302, 302, F::Roster);
    set(27, 27, F::Data), set(259, 259, F::Data), set(43, 50, F::Data), set(219, 220, F::Data);
    set(223, 249, F::Data), set(300, 301, F::Data);
    for (int p : {260, 261, 263, 269, 270, 271, 278, 279, 284}) t[size_t(p)] = F::Data;
    set(36, 38, F::Overlay), set(250, 250, F::Overlay), set(335, 335, F::Overlay), set(342, 349, F::Overlay);
    return t;
}

constexpr std::array<F, ITEM_TYPES> family_table = make_table();

}  // namespace

ItemFamily item_family(int type) {
    if (type < 1 || type >= ITEM_TYPES) return F::None;
    return family_table[size_t(type)];
}

// The type is looked up first, so an item without a family returns with its box untouched.
void draw_menu_item(MenuNode* node, int16_t colour) {
    const MenuItemDecl* decl = node->decl;
    const F family = item_family(decl->type);
    if (family == F::None) return;
    ItemDraw d{};
    d.node = node;
    d.decl = decl;
    d.style = font_for_item_type(decl->type);
    // Here -1 means "not forced"; item_colour may itself answer -1, which then stands for the
    // image's own colours.
    d.colour = colour != -1 ? colour : item_colour(node, decl, d.style);
    d.shade = node->state == NODE_HOT ? 1 : node->state == NODE_RESTING ? -1 : SHADE_NONE;
    d.colour_arg = colour;
    switch (family) {
        case F::Title: draw_title_item(d); break;
        case F::Text: draw_text_item(d); break;
        case F::Plain: draw_plain_text_item(d); break;
        case F::Controller: draw_controller_item(d); break;
        case F::FixedButton: draw_fixed_text_button(d); break;
        case F::ColumnText: draw_column_text_item(d); break;
        case F::Capsule: draw_capsule_item(d); break;
        case F::Back: draw_back_item(d); break;
        case F::Picture: draw_picture_item(d); break;
        case F::Roster: draw_roster_item(d); break;
        case F::Data: draw_data_item(d); break;
        case F::Overlay: draw_overlay_item(d); break;
        case F::None: break;
    }
}

// The result lives in one static buffer that the next call overwrites, so use or copy it at once.
const char* fielder_header_text(const MenuNode* node) {
    static char text[32];
    // The group on show (the page switch names the other one).
    const char* group = positioning_group == 7 ? "INFIELD" : "OUTFIELD";
    std::snprintf(text, sizeof text, "%s%s", group, node->decl->type == 36 ? " DEPTH" : " SHIFT");
    return text;
}
