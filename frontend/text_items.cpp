// Text and button items: titles, labels and headers with their underline,
// option choices and toggles with the on-mark, stacked buttons, fixed-place
// and capsule buttons, and the invisible back items.
#include <algorithm>
#include <cstring>

#include "foundation/blit.h"
#include "foundation/display.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sprites.h"
#include "frontend/derby.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "frontend/overlay_items.h"
#include "frontend/pictures.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "frontend/transitions.h"
#include "league/season.h"
#include "league/season_days.h"

namespace {

constexpr int STACKED_BUTTON_FRAME = 5;
constexpr uint8_t SHIMMER_RAMP[17] = {171, 172, 173, 174, 175, 176, 177, 178, 179,
                                      178, 177, 176, 175, 174, 173, 172, 171};
// One counter serves all stacked buttons. It moves on each time the hot button is drawn, so the
// shimmer's pace follows the redraws.
uint16_t shimmer_count;

// Two colours count as unavailable. Most drawing functions here test this to decide whether an
// item loses its box.
bool dimmed(int16_t colour) { return colour == 5 || colour == COLOUR_GREY; }

// Compares addresses, not values: it tells which option the item edits, whatever that option is
// set to.
bool bound_to(const MenuItemDecl* d, const uint8_t& byte) { return d->bound == &byte; }

// The greying rules of option items.
int16_t text_item_colour(const MenuItemDecl* d, int style, int16_t colour) {
    // The rule can be changed only on the front end or lineup pages, and not at all in a season.
    if (bound_to(d, prefs_head.dh_rule) &&
        !((program_state == PS_FRONT_END || program_state == PS_LINEUP) && game_mode != GM_SEASON))
        colour = COLOUR_GREY;
    if (d->type == 334 && (simulation_continues() || season_record.playoff_bracket.season_over)) colour = COLOUR_GREY;
    // Hardware: [0] present; software: [3] present.
    if (bound_to(d, game_options.hi_res) && d->param == 0 &&
        !(prefs_head.hardware_3d ? mode_avail_lores[0] : mode_avail_lores[3]))
        colour = COLOUR_GREY;
    // Which table is asked depends on the resolution now chosen, so changing hi_res can grey or
    // free this item.
    if (bound_to(d, prefs_head.hardware_3d) && d->param == 1 &&
        !(game_options.hi_res ? mode_avail_hires[0] : mode_avail_lores[0]))
        colour = COLOUR_GREY;
    // The display options are open only on the front end; in any other program state they are
    // grey.
    if ((bound_to(d, game_options.hi_res) || bound_to(d, prefs_head.hardware_3d) ||
         bound_to(d, prefs_head.depth_test)) &&
        program_state != PS_FRONT_END)
        colour = COLOUR_GREY;
    // This follows the greying above, so it sees the colour those rules left. The derby rules
    // below can still grey the result.
    if (style == 4 && colour == 86) colour = COLOUR_OWN;
    if (d->type == 14 && bound_to(d, derby_rounds)) {
        // With 2 players, params 2 and 3 are grey; with 3 or 4 players only param 3 is; from 5
        // players on, neither.
        if (derby_players == 2 && (d->param == 2 || d->param == 3)) colour = COLOUR_GREY;
        if (derby_players < 5 && d->param == 3) colour = COLOUR_GREY;
    }
    return colour;
}

// A choice is on when the bound byte equals its param, a toggle when the byte is not zero. The
// state comes from the node, not from its declaration, and an item bound to nothing is off.
bool item_is_on(const MenuNode* n) {
    const MenuItemDecl* d = n->decl;
    if (!d->bound) return false;
    if (n->state == NODE_CHOICE) return *d->bound == d->param;
    if (n->state == NODE_TOGGLE) return *d->bound != 0;
    return false;
}

// The set number is used unchecked and must be valid; a character outside the loaded frames gives
// null.
const SpriteImage* glyph_of(int set, char c) {
    const SpriteSet& s = sprite_sets[set];
    const int i = c - '!';
    return s.frames && i >= 0 && i < s.frame_count ? &s.frames[i] : nullptr;
}

// The clean background back over the "$" before the label at x.
void erase_on_mark(const MenuNode* n, int style, int32_t x) {
    const SpriteImage* g = glyph_of(style == 4 ? SET_TEK14 : SET_GILL10, '$');
    if (!g) return;
    // The area begins one pixel up and left because draw_text_item puts the coloured copy there,
    // with its shadow at x. It is then clipped to 640 x 400, and nothing is copied if no part
    // remains.
    const int32_t gx = x - g->hot_x - 1;
    const int32_t gy = n->pos - static_cast<int8_t>(g->hot_y & 0xFF) - 1;
    int32_t w = shell_text_width("$", style) + 1, h = g->height + 1;
    int32_t x0 = std::max<int32_t>(gx, 0), y0 = std::max<int32_t>(gy, 0);
    const int32_t x1 = std::min<int32_t>(gx + w, 640), y1 = std::min<int32_t>(gy + h, 400);
    if (x1 > x0 && y1 > y0) blit_clean_to_dirty(x0, y0, x1 - x0, y1 - y0);
}

void draw_label_underline(const MenuNode* n, int32_t x, int style) {
    const int32_t w = shell_text_width(n->decl->text, style);
    int32_t x0 = x, x1 = x + w;
    if (transition.zoom_on && zoom_mode == ZOOM_OUT) return;
    if (transition.zoom_on && zoom_mode == ZOOM_IN) {
        // The line grows from its middle. For a width of 90, step 1 reaches 22 pixels to each side
        // and step 2 reaches 45. At step 3 transition_step has already cleared zoom_on, so the
        // full line is drawn.
        const int32_t steps = 3 - zoom_step;
        const int32_t half = steps > 0 ? (w / steps) / 2 : w / 2;
        if (!half) return;
        x0 = x + w / 2 - half;
        x1 = x + w / 2 + half;
    }
    if (!w) return;
    lock_shell_surface(SHELL_BACK);
    // The lock may leave no pixels; drawing is then skipped, but the unlock below still runs to
    // keep the pair balanced.
    if (shell_pixels) {
        draw_hline(&shell_surface_frame, 255, menu_palette16, x0, x1, n->pos + 3);
        draw_hline(&shell_surface_frame, 1, menu_palette16, x0 + 1, x1 + 1, n->pos + 4);
    }
    unlock_shell_surface(SHELL_BACK);
}

void draw_stacked_button(const ItemDraw& d, int16_t colour, const char* text) {
    MenuNode* n = d.node;
    // Centres the stack: each button takes 40 rows, so 3 buttons start 60 rows above pos + 160 and
    // 4 start 80 above.
    const int32_t y = n->pos + 160 - (stacked_button_count * 40) / 2;
    if (colour == COLOUR_OWN) colour = 255;
    int16_t ox = 0, oy = 0;
    get_frame_origin(SET_SICO, STACKED_BUTTON_FRAME, &ox, &oy);
    int shade = n == hot_node ? 1 : SHADE_NONE;
    // The sum is kept in an int because adding to the shade may pass 32767; the draw call turns
    // such a value into -32768.
    if (n->state == NODE_RESTING || colour == COLOUR_GREY) shade += 1;
    lock_shell_surface(SHELL_BACK);
    if (shell_pixels)
        draw_frame_ex(n->button_x - ox, y - oy, STACKED_BUTTON_FRAME, SET_SICO, COLOUR_OWN,
                      static_cast<int16_t>(shade > 32767 ? -32768 : shade));
    unlock_shell_surface(SHELL_BACK);
    if (n == hot_node) {
        draw_text_at(d.style, 108, y + 23, 6, text);
        // The remainder keeps the index inside the 17 ramp entries: after 16 comes 0.
        shimmer_count = static_cast<uint16_t>((shimmer_count + 1) % 17);
        draw_text_at(d.style, 109, y + 24, SHIMMER_RAMP[shimmer_count], text);
    } else {
        draw_text_at(d.style, 108, y + 23, 195, text);
    }
    // Without the frame both sizes are 0, and the node gets an empty box.
    const SpriteSet& s = sprite_sets[SET_SICO];
    const int16_t fw = s.frames && s.frame_count > STACKED_BUTTON_FRAME ? s.frames[STACKED_BUTTON_FRAME].width : 0;
    const int16_t fh = s.frames && s.frame_count > STACKED_BUTTON_FRAME ? s.frames[STACKED_BUTTON_FRAME].height : 0;
    const int16_t left = static_cast<int16_t>(n->button_x - ox), top = static_cast<int16_t>(y - oy);
    set_node_box(n, left, top, static_cast<int16_t>(left + fw), static_cast<int16_t>(top + fh));
    // A resting button (state 3) keeps its box: it is reached and activated like any other.
    if (dimmed(colour) && n->state != NODE_RESTING) clear_node_box(n);
}

}  // namespace

void draw_title_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    const char* text = d.decl->text ? d.decl->text : "";
    // Three layers from back to front, each further up and left. The style is fixed at 3, whatever
    // d.style says.
    draw_text_at(3, n->left + 1, n->pos + 1, COLOUR_SHADOW, text);
    draw_text_at(3, n->left, n->pos, COLOUR_GREY, text);
    draw_text_at(3, n->left - 2, n->pos - 2, COLOUR_OWN, text);
    clear_node_box(n);
}

void draw_text_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    const MenuItemDecl* decl = d.decl;
    int16_t colour = text_item_colour(decl, d.style, d.colour);
    const char* text = decl->text ? decl->text : "";
    int32_t x = n->left;
    char marked[64];
    // The mark is put in front of the label and x moves left by its width, so the label's own
    // letters stay at n->left.
    if (item_is_on(n)) {
        const int16_t mark = prefix_on_mark(text, marked, d.style);
        text = marked;
        x -= mark;
        // COLOUR_SHADOW as the argument asks for the mark to be wiped instead of drawn. The box is
        // left as it was.
        if (d.colour_arg == COLOUR_SHADOW) {
            erase_on_mark(n, d.style, x);
            return;
        }
    }
    if (decl->state == NODE_LABEL) {
        draw_text_at(d.style, x + 2, n->pos + 2, COLOUR_SHADOW, text);
        draw_text_at(d.style, x - 2, n->pos - 2, colour, text);
        if (zoom_mode != ZOOM_HIDDEN) draw_label_underline(n, x, d.style);
        clear_node_box(n);
        return;
    }
    if (decl->type == 319 && count_controllers() < 2) colour = COLOUR_GREY;
    // Stacked buttons place their own box, so they leave before fit_box_to_text.
    if (is_stacked_button(decl->type)) {
        draw_stacked_button(d, colour, text);
        return;
    }
    const uint16_t t = decl->type;
    if (program_state == PS_POSITIONING) {
        // Over the stadium the positioning page's text goes into its panel.
        draw_positioning_panel_text(d.style, x, n->pos, colour, text);
    } else if ((t >= 29 && t <= 32) || t == 316) {
        // These types sit straight above their shadow; the others are also shifted one pixel left.
        draw_text_at(d.style, x, n->pos, COLOUR_SHADOW, text);
        draw_text_at(d.style, x, n->pos - 1, colour, text);
    } else {
        draw_text_at(d.style, x, n->pos, COLOUR_SHADOW, text);
        draw_text_at(d.style, x - 1, n->pos - 1, colour, text);
    }
    fit_box_to_text(n);
    // Types 316 and 317 lose the box only when grey, so colour 5 does not shut them off as it does
    // the rest.
    if (t == 316 || t == 317) {
        if (colour == COLOUR_GREY) clear_node_box(n);
    } else if (dimmed(colour) || decl->state == NODE_LABEL || decl->state == NODE_CHOICE_QUIET) {
        clear_node_box(n);
    }
}

void draw_controller_item(const ItemDraw& d) {
    ItemDraw e = d;
    // Only the normal colour gives way to grey, on a copy of the request. draw_text_item then
    // clears the box of the greyed item.
    if (e.colour == COLOUR_OWN && !controller_kind_free(d.decl->param)) e.colour = COLOUR_GREY;
    draw_text_item(e);
}

void draw_plain_text_item(const ItemDraw& d) {
    // A dimmed item is not drawn at all.
    if (dimmed(d.colour)) {
        clear_node_box(d.node);
        return;
    }
    draw_text_at(d.style, d.node->left, d.node->pos, d.colour, d.decl->text ? d.decl->text : "");
}

void draw_fixed_text_button(const ItemDraw& d) {
    const int32_t y = d.decl->type == 314 ? 55 : 75;
    draw_shadowed_text_with_box(d.node, d.decl->text ? d.decl->text : "", d.colour, 485, y, 0);
}

void draw_column_text_item(const ItemDraw& d) {
    MenuNode* n = d.node;
    int16_t colour = d.colour;
    // The limits are those text_item_colour uses for derby_rounds: one item is closed at 2
    // players, the other from 2 to 4.
    if (d.decl->type == 328 && derby_players == 2) colour = COLOUR_GREY;
    if (d.decl->type == 329 && derby_players >= 2 && derby_players <= 4) colour = COLOUR_GREY;
    draw_text_at(d.style, n->left, n->pos, colour, d.decl->text ? d.decl->text : "");
    fit_box_to_text(n);
    // The choice already in force also loses its box.
    if (dimmed(colour) || (n->state == NODE_CHOICE && item_is_on(n))) clear_node_box(n);
}

void draw_capsule_item(const ItemDraw& d) {
    const char* text = d.decl->text ? d.decl->text : "";
    int32_t centre;
    if (d.decl->type == 337) {
        centre = 3 * d.decl->param;
    } else {
        const int count = count_nodes_of_type(338);
        // Spreads the buttons evenly: with three of type 338 the step is 640 / 4 = 160, and
        // ordinal 1 is centred at 320. The added 1 also prevents a division by zero.
        centre = (640 / (count + 1)) * (node_type_ordinal(d.node) + 1);
    }
    draw_capsule_button(d.colour, d.node, centre - shell_text_width(text, 0) / 2, d.node->pos, text, 0);
}

void draw_back_item(const ItemDraw& d) { clear_node_box(d.node); }
