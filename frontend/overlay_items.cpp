/*
 * Draws menu items into the 8-bit images of match overlays and gives each item a screen box, or
 * clears the box when it cannot be drawn or chosen. draw_overlay_item picks the drawing routine by
 * item type. Pause texts go into pause_panel_actor, while the positioning texts and the replay bar
 * share derby_status_actor, each with its own dimensions. The replay controls size that actor's
 * box as they are drawn, and replay_bar_task then fills the strip beneath them as a frame task.
 */
#include "frontend/overlay_items.h"

#include "foundation/blit.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "frontend/main_loop.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "frontend/preferences.h"
#include "frontend/text.h"
#include "match/layout.h"
#include "match/match_queries.h"
#include "match/overlay_draw.h"
#include "match/pause_menu.h"
#include "match/replay.h"
#include "onfield/actors.h"

// In left-to-right order, which also sets where each icon stands. The row is symmetric about frame
// 37: the last three entries are the first three in reverse, mirrored.
const ReplayIcon replay_icons[REPLAY_CONTROLS] = {{35, false}, {38, false}, {36, false}, {37, false},
                                                  {36, true},  {38, true},  {35, true}};

namespace {

constexpr int16_t LABEL_COLOUR = 122;
// The control types run on from 343 without gaps, so type minus FIRST_CONTROL is the index into
// replay_icons.
constexpr uint16_t TYPE_POSITIONING = 335, TYPE_REPLAY = 342, FIRST_CONTROL = 343;

// Overlays draw 8-bit into their images; the shell draws 16-bit.
struct OverlayDepth {
    // Held in a local for the length of one drawing block. The destructor sets mode 2 outright and
    // does not bring back the earlier value, so an inner instance would end the 8-bit mode for the
    // outer one too.
    OverlayDepth() { sprite_draw_mode = colour_mode; }
    ~OverlayDepth() { sprite_draw_mode = 2; }
};

int16_t icon_w(int k) { return set_frame_w(SET_GICO, replay_icons[k].frame); }

// With two humans the answer depends on who opened the menu: player 1 goes with side 0, and the
// player whose side is batting gets grey. In states other than these two the item is never grey.
bool positioning_greyed() {
    if (pause_saved_state == PS_HUMAN_BATS) return true;
    if (pause_saved_state != PS_TWO_HUMANS) return false;
    const bool side0 = side0_batting();
    return (menu_player == 1 && side0) || (menu_player == 2 && !side0);
}

void draw_pause_text(const ItemDraw& d) {
    MenuNode* node = d.node;
    const MenuItemDecl* decl = d.decl;
    int16_t colour = d.colour;
    if (decl->type == TYPE_POSITIONING && positioning_greyed()) colour = COLOUR_GREY;
    if (decl->type == TYPE_REPLAY && !replay_is_ready()) colour = COLOUR_GREY;
    const bool label = node->state == NODE_LABEL;
    // Set after the grey tests, so a label keeps its own colour whatever they decided.
    if (label) colour = LABEL_COLOUR;
    Actor* panel = pause_panel_actor;
    // Without an image nothing is drawn, and clearing the box keeps one from an earlier draw from
    // staying behind.
    if (!panel || !panel->render->buffer) {
        clear_node_box(node);
        return;
    }
    const char* text = decl->text ? decl->text : "";
    // The param of the declaration is the row number: with rows 20 high and a top of 30, param 2
    // gives 2 * 20 + 30 = 70.
    const int32_t y = decl->param * pause_row_h + pause_text_top;
    {
        OverlayDepth depth;
        draw_text_sprite(panel->render->buffer, panel->render->picture_w, panel->render->picture_h, 0, pause_text_x, y,
                         colour, text, colour_mode);
    }
    int16_t l, t, r, b;
    text_box_at(text, 0, pause_text_x, y, &l, &t, &r, &b);
    // The text was placed and measured in the panel's own coordinates, so the actor's position is
    // added to bring the box to the screen.
    const int16_t dx = panel->motion->x, dy = panel->motion->y;
    set_node_box(node, static_cast<int16_t>(l + dx), static_cast<int16_t>(t + dy), static_cast<int16_t>(r + dx),
                 static_cast<int16_t>(b + dy));
    if (label) clear_node_box(node);
    clear_box_if_dimmed(colour, d.shade, node);
}

void draw_positioning_text(const ItemDraw& d, const char* text, bool targetable) {
    MenuNode* node = d.node;
    // The node's left and pos are screen coordinates. The callee takes off the panel's origin for
    // drawing, while the box below is measured from the same screen point and needs no shift.
    draw_positioning_panel_text(d.style, node->left, static_cast<int16_t>(node->pos), d.colour, text);
    if (!targetable) {
        clear_node_box(node);
        return;
    }
    int16_t l, t, r, b;
    text_box_at(text, d.style, node->left, static_cast<int16_t>(node->pos), &l, &t, &r, &b);
    set_node_box(node, l, t, r, b);
}

void draw_replay_control(const ItemDraw& d) {
    const int k = d.decl->type - FIRST_CONTROL;
    int16_t x = 0;
    // Sums the widths of the icons before this one. Type 345 gives k = 2, so its x is the width of
    // frame 35 plus that of frame 38.
    for (int i = 0; i < k; ++i) x = static_cast<int16_t>(x + icon_w(i));
    const int16_t total = replay_bar_width(), h = replay_bar_height();
    Actor* bar = derby_status_actor;
    const SpriteImage* icon = set_frame(SET_GICO, replay_icons[k].frame);
    if (!bar || !bar->render->buffer || !icon) {
        clear_node_box(d.node);
        return;
    }
    // Each control sets the whole bar's box again, with the same size and place, so the controls
    // do not depend on which is drawn first.
    set_overlay_box(bar, bar->render->buffer, static_cast<uint16_t>(total), static_cast<uint16_t>(h),
                    static_cast<uint16_t>(total), static_cast<uint16_t>(h), replay_bar_x, replay_bar_y);
    show_actor(bar);
    {
        OverlayDepth depth;
        draw_sprite(bar->render->buffer, static_cast<uint16_t>(total), static_cast<uint16_t>(h), x, 0, icon,
                    icon->width, icon->decode_height, 0, -1, BLIT_NO_HUE,
                    d.shade == SHADE_NONE ? BLIT_NO_DELTA : d.shade, replay_icons[k].mirrored ? BLIT_MIRROR_X : 0,
                    shade_palettes[6]);
    }
    set_node_box(d.node, static_cast<int16_t>(replay_bar_x + x), replay_bar_y,
                 static_cast<int16_t>(replay_bar_x + x + icon->width),
                 static_cast<int16_t>(replay_bar_y + icon->decode_height));
}

}  // namespace

namespace {
constexpr int16_t BAR_EDGE_COLOUR = 1, BAR_FILL_COLOUR = 123;
constexpr int BAR_ROWS = 7;
// The filled width last drawn. A real width is never negative here, so -1 forces the next call to
// draw.
int32_t bar_drawn = -1;
}  // namespace

void add_replay_bar_task() {
    bar_drawn = -1;
    add_frame_task(replay_bar_task);
}

int replay_bar_task() {
    uint32_t position = 0, last = 0;
    replay_range(&position, &last);
    const int16_t length = replay_bar_width();
    // Scales the position to the width inside the two edge columns: for length 200, position 50
    // and last 100 it is 198 * 50 / 100 = 99. A last of zero counts as an empty bar.
    const int32_t filled = last ? (length - 2) * int32_t(position) / int32_t(last) : 0;
    if (filled == bar_drawn) return 1;
    Actor* bar = derby_status_actor;
    if (!bar || !bar->render->buffer) return 1;
    const int32_t top = set_frame_h(SET_GICO, replay_icons[0].frame);
    const int32_t h = replay_bar_height();
    // The image must hold the full bar before anything is written. This return, like the one
    // above, comes before bar_drawn is updated, so the same width is tried again on the next call.
    if (uint32_t(length) * uint32_t(h) > bar->render->buffer_size) return 1;
    bar_drawn = filled;
    OverlayDepth depth;
    fill_rect(bar->render->buffer, length, h, 0, top, length - 1, top + BAR_ROWS, BAR_EDGE_COLOUR);
    // The inner fill goes over the edge-coloured strip just laid down, which also wipes a longer
    // fill when the replay moves back.
    if (filled > 0) fill_rect(bar->render->buffer, length, h, 1, top + 1, filled, top + BAR_ROWS - 1, BAR_FILL_COLOUR);
    return 1;
}

int16_t replay_bar_width() {
    int16_t total = 0;
    for (int i = 0; i < REPLAY_CONTROLS; ++i) total = static_cast<int16_t>(total + icon_w(i));
    // Rounded up to a multiple of four: 117 becomes 120, and 120 stays as it is.
    return static_cast<int16_t>((total + 3) & ~3);
}

// The height of the first icon plus the strip of BAR_ROWS rows, which replay_bar_task starts right
// below that icon.
int16_t replay_bar_height() { return static_cast<int16_t>(set_frame_h(SET_GICO, replay_icons[0].frame) + 7); }

void draw_positioning_panel_text(int style, int32_t x, int32_t y, int16_t colour, const char* text) {
    Actor* panel = derby_status_actor;
    if (!panel || !panel->render->buffer) return;
    OverlayDepth depth;
    // The panel's origin is subtracted because x and y are screen coordinates and the image starts
    // at its own zero.
    draw_text_sprite(panel->render->buffer, posn_panel_w, posn_panel_h, style, x - posn_panel_x, y - posn_panel_y, colour,
                     text, colour_mode);
}

void draw_overlay_item(const ItemDraw& d) {
    switch (d.decl->type) {
        case 36:
        // The headers are passed as not targetable, so they are drawn but keep no box. The area
        // label below does get one.
        case 37: draw_positioning_text(d, fielder_header_text(d.node), false); break;
        case 38: draw_positioning_text(d, field_area_label(), true); break;
        case 250:
        case TYPE_POSITIONING:
        case TYPE_REPLAY: draw_pause_text(d); break;
        default:
            // The range test guards the index into replay_icons. Types outside it draw nothing and
            // lose their box.
            if (d.decl->type >= FIRST_CONTROL && d.decl->type < FIRST_CONTROL + REPLAY_CONTROLS)
                draw_replay_control(d);
            else
                clear_node_box(d.node);
    }
}
