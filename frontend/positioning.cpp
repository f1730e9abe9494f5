// The fielder positioning pages of the pause menu: the infield and outfield
// depth and shift choices for the fielding side, seen from a fixed camera.
#include "frontend/park_chooser.h"

#include <cstring>

#include "foundation/options.h"
#include "foundation/panels.h"
#include "frontend/main_menu.h"
#include "frontend/next_game.h"
#include "frontend/popups.h"
#include "frontend/item_helpers.h"
#include "frontend/text.h"
#include "match/layout.h"
#include "match/match_state.h"
#include "match/overlay_draw.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/helpers.h"
#include "onfield/movement.h"
#include "onfield/physics.h"

// Written by show_page, 7 for infield and 8 for outfield; switching pages and applying a choice
// both depend on it.
uint8_t positioning_page;

namespace {

constexpr uint8_t INFIELD_PAGE = 7, OUTFIELD_PAGE = 8;

// Type 13 items are the depth column and type 14 the shift column. Rows of one column share a
// byte, and each carries the value it stands for.
constexpr MenuItemDecl choice(uint16_t type, const char* text, uint8_t* byte, uint8_t value, int16_t row) {
    return MenuItemDecl{type, NODE_CHOICE, text, apply_positioning_choice, nullptr, byte, 0, row, value};
}
constexpr MenuItemDecl header(uint16_t type) { return MenuItemDecl{type, NODE_LABEL, nullptr, nullptr, nullptr, nullptr, 0, 49, 0}; }
constexpr MenuItemDecl page_switch(int16_t row) {
    return MenuItemDecl{38, NODE_PLAIN, nullptr, switch_positioning_page, nullptr, nullptr, 0, row, 0};
}
constexpr MenuItemDecl done(int16_t row) { return MenuItemDecl{10, NODE_PLAIN, "DONE", leave_menu, nullptr, nullptr, 0, row, 0}; }
// State 10 is the type of the DONE item, so the cursor starts on the first node of that type.
constexpr MenuItemDecl cursor_on_done() {
    return MenuItemDecl{TYPE_BUILD_ACTION, 10, nullptr, set_cursor_start, nullptr, nullptr, 0, 0, 0};
}

// Kept as named pointers so apply_positioning_choice can tell a depth choice from a shift choice
// by comparing addresses.
uint8_t* const in_depth = &game_options.infield_depth;
uint8_t* const in_shift = &game_options.infield_shift;
uint8_t* const out_depth = &game_options.outfield_depth;
uint8_t* const out_shift = &game_options.outfield_shift;

// One item list for two sets of rows, so the high and low versions differ in position only. The
// closing {} ends the list and has to stay last.
#define INFIELD_ROWS(r0, r1, r2, r3, r4, sw, dn)                                                               \
    header(36), header(37), choice(13, "NORMAL", in_depth, 0, r0), choice(13, "SHALLOW", in_depth, 1, r1),     \
        choice(13, "DEEP", in_depth, 2, r2), choice(13, "DOUBLE PLAY", in_depth, 3, r3),                       \
        choice(13, "BUNT", in_depth, 4, r4), choice(14, "NORMAL", in_shift, 0, r0),                            \
        choice(14, "SHIFT LEFT", in_shift, 1, r1), choice(14, "SHIFT RIGHT", in_shift, 2, r2),                 \
        choice(14, "GUARD LINES", in_shift, 3, r3), page_switch(sw), done(dn), cursor_on_done(), {}

// The outfield has three depths and three shifts, against five and four for the infield, and
// writes to its own pair of option bytes.
#define OUTFIELD_ROWS(r0, r1, r2, sw, dn)                                                                     \
    header(36), header(37), choice(13, "NORMAL", out_depth, 0, r0), choice(13, "SHALLOW", out_depth, 1, r1),  \
        choice(13, "DEEP", out_depth, 2, r2), choice(14, "NORMAL", out_shift, 0, r0),                         \
        choice(14, "SHIFT LEFT", out_shift, 1, r1), choice(14, "SHIFT RIGHT", out_shift, 2, r2),              \
        page_switch(sw), done(dn), cursor_on_done(), {}

const MenuItemDecl infield_items[] = {INFIELD_ROWS(64, 79, 94, 109, 124, 154, 169)};
const MenuItemDecl infield_items_low[] = {INFIELD_ROWS(57, 65, 73, 81, 89, 113, 121)};
const MenuItemDecl outfield_items[] = {OUTFIELD_ROWS(64, 79, 94, 154, 169)};
const MenuItemDecl outfield_items_low[] = {OUTFIELD_ROWS(57, 65, 73, 113, 121)};

#undef INFIELD_ROWS
#undef OUTFIELD_ROWS

// The items are drawn in colour_mode, then the mode is set to 2 outright rather than to what it
// was before; callers must expect mode 2 on return.
void draw_page_items() {
    sprite_draw_mode = colour_mode;
    layout_and_draw_menu(menu_nodes.head);
    sprite_draw_mode = 2;
}

// The page number is set first because later choices read it. The old nodes are cleared before the
// new list is built, so the two pages never mix. ScreenMode 1 takes the high rows; other modes
// take the low ones.
void show_page(uint8_t page, int16_t x, int16_t y, int16_t z, int16_t pitch, MenuList high, MenuList low) {
    positioning_page = page;
    positioning_group = page;
    camera_move_to(x, y, z, pitch, 0, 225, 0, 0, 0, 60);
    clear_positioning_panel();
    menu_clear_all();
    build_menu_nodes(game_options.ScreenMode == 1 ? high : low, &menu_nodes);
    draw_page_items();
}

}  // namespace

const MenuItemDecl* const menu_infield_positioning[] = {infield_items, nullptr};
const MenuItemDecl* const menu_infield_positioning_low[] = {infield_items_low, nullptr};
const MenuItemDecl* const menu_outfield_positioning[] = {outfield_items, nullptr};
const MenuItemDecl* const menu_outfield_positioning_low[] = {outfield_items_low, nullptr};

void show_fielder_positioning() {
    show_page(INFIELD_PAGE, 2110, 1092, 2110, 20, menu_infield_positioning, menu_infield_positioning_low);
}

void show_outfield_positioning() {
    show_page(OUTFIELD_PAGE, 4630, 4800, 4630, 45, menu_outfield_positioning, menu_outfield_positioning_low);
}

void clear_positioning_panel() {
    Actor* panel = derby_status_actor;
    if (!panel || !panel->render || !panel->render->buffer) return;
    ActorRender* r = panel->render;
    const int32_t w = posn_panel_w, h = posn_panel_h;
    // The panel uses one byte per pixel, so w * h must fit the actor's buffer. A panel that is too
    // large or empty leaves the buffer and the actor as they were.
    if (w <= 0 || h <= 0 || uint32_t(w) * uint32_t(h) > r->buffer_size) return;
    sprite_draw_mode = colour_mode;
    std::memset(r->buffer, 0, size_t(w) * size_t(h));
    draw_panel(0, r->buffer, w, h, 0, 0, w, h, 1);
    sprite_draw_mode = 2;
    // Hands the actor the full panel size and its screen place, so a change in the panel's
    // dimensions takes effect each time it is cleared.
    set_overlay_box(panel, r->buffer, static_cast<uint16_t>(w), static_cast<uint16_t>(h), static_cast<uint16_t>(w),
                    static_cast<uint16_t>(h), posn_panel_x, posn_panel_y);
    show_actor(panel);
}

// Any value but the infield page leads to the infield, including the initial 0 before a page has
// been shown.
int other_positioning_page() { return positioning_page == INFIELD_PAGE ? OUTFIELD_PAGE : INFIELD_PAGE; }

void switch_positioning_page() {
    if (other_positioning_page() == OUTFIELD_PAGE) show_outfield_positioning();
    else show_fielder_positioning();
}

// Stores the choice through select_option_choice, copies it into the fielding side's alignment,
// then moves the fielders and redraws the panel. Without a menu_value there is nothing to copy.
void apply_positioning_choice() {
    select_option_choice();
    if (!menu_value) return;
    // The fielding side is the one not batting: batting_side 0 selects row 1, and 1 selects row 0.
    uint8_t* bytes = fielder_alignment[(batting_side & 1) ^ 1];
    const bool depth = menu_value == in_depth || menu_value == out_depth;
    // Entries 0 to 3 belong to the infield page and 4 to 6 to the outfield page. Shifts sit
    // ALIGNED_FIELDERS further on, so an outfield shift writes ALIGNED_FIELDERS + 4 to + 6.
    const int first = positioning_page == INFIELD_PAGE ? 0 : 4, count = positioning_page == INFIELD_PAGE ? 4 : 3;
    for (int k = first; k < first + count; ++k) bytes[(depth ? 0 : ALIGNED_FIELDERS) + k] = *menu_value;
    place_fielders();
    // Clearing wipes the whole panel buffer, so the items have to be drawn again after it.
    clear_positioning_panel();
    draw_page_items();
}

void place_fielders() {
    // x and z start from the present position, so a coordinate that fielder_home_spot leaves alone
    // does not move. Height is kept, and empty actor slots or actors without motion are skipped.
    auto place = [](Actor* a) {
        if (!a || !a->motion) return;
        int16_t x = a->motion->x, z = a->motion->z;
        fielder_home_spot(a, &x, &z);
        // Where it is drawn too: the paused match shows him there at once.
        set_actor_position(a, x, a->motion->y, z);
    };
    for (Actor* a : infielder_actors) place(a);
    for (Actor* a : outfielder_actors) place(a);
}
