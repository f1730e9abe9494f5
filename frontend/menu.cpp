/*
 * Turns declaration tables into the list of nodes for the screen on show, works out where they go,
 * draws them and swaps one screen for another. The order is fixed: build_menu_nodes runs the
 * build-time actions and links the nodes, layout_menu places them, then the frame tasks run and
 * the nodes are drawn. Building merely resets head and tail, so a list that still holds nodes has
 * to be freed first, as show_menu_items does. hot_node points into the list, and both
 * menu_clear_all and a new layout set it to null.
 */
#include "frontend/menu.h"

#include <cstdlib>

#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/main_loop.h"
#include "frontend/pictures.h"
#include "frontend/text.h"
#include "frontend/transitions.h"
#include "match/layout.h"

MenuNodeList menu_nodes;
MenuNode* hot_node;
const MenuItemDecl* build_decl;
uint16_t stacked_button_count;
MenuList current_menu;
uint8_t* menu_value;
int32_t menu_number;
uint8_t menu_choice;
uint8_t menu_back;

namespace {

bool is_header(uint16_t t) { return t == 2 || (t >= 213 && t <= 215); }
bool is_fielder_header(uint16_t t) { return t == 36 || t == 37; }
bool low_res_positioning() { return program_state == PS_POSITIONING && game_options.ScreenMode != 1; }

// Only a declaration from MEM_Alloc may be marked as owned; the static tables must come in with
// owned 0, or they would be freed here.
void free_node(MenuNode* node) {
    if (node->owned) MEM_Free(const_cast<MenuItemDecl*>(node->decl));
    MEM_Free(node);
}

// The header a column item sits under; 0 when the type is not a column item.
int column_header_number(uint16_t t) {
    // Each run of types counts headers from 1: 13, 29 and 316 go under the first, 14, 30 and 317
    // under the second.
    if (t >= 13 && t <= 16) return t - 12;
    if (t >= 29 && t <= 32) return t - 28;
    if (t == 316 || t == 317) return t - 315;
    return 0;
}

// The n-th (0..3) slot box of a group of four.
void place_slot_box(MenuNode* node, int n) {
    // Centres across and tops down: place 2 has centre 213 and top 278, so its box runs from 133
    // to 293 and from 278 to 358.
    static const int16_t cx[4] = {213, 426, 213, 426}, cy[4] = {189, 189, 278, 278};
    node->left = static_cast<int16_t>(cx[n & 3] - 80);
    node->right = static_cast<int16_t>(node->left + 160);
    node->top = cy[n & 3];
    node->bottom = static_cast<int16_t>(node->top + 80);
}

// The place (0..3) of a save slot in its group of four types, or -1.
int slot_place(uint16_t t) {
    if (t >= 43 && t <= 46) return t - 43;
    if (t >= 47 && t <= 50) return t - 47;
    if (t >= 289 && t <= 292) return t - 289;
    return -1;
}

void centre_at(MenuNode* node, int x, int16_t width) {
    node->left = static_cast<int16_t>(x - width / 2);
    fit_box_to_text(node);
}

}  // namespace

bool is_stacked_button(uint16_t t) { return t == 9 || t == 303 || t == 318 || t == 319 || t == 334; }

// Tasks and menu_back are reset before the declarations are walked, because the walk runs the
// build-time actions; resetting later would wipe out what those set.
void build_menu_nodes(MenuList list, MenuNodeList* nodes) {
    if (zoom_mode == ZOOM_HIDDEN) zoom_mode = ZOOM_NORMAL;
    clear_frame_tasks();
    nodes->head = nodes->tail = nullptr;
    menu_back = 0;
    for (; list && *list; ++list) add_decl_nodes(*list, nodes);
}

void add_decl_nodes(const MenuItemDecl* array, MenuNodeList* nodes) {
    for (; array->type != 0; ++array) add_menu_node(array, nodes, 0);
}

// The declaration has no next_menu or bound byte, so activating the item sets current_menu and
// menu_value to null. The callback has to name its next screen itself.
void add_heap_menu_item(uint16_t type, uint16_t state, uint8_t param, MenuAction on_select, MenuNodeList* nodes) {
    auto* decl = static_cast<MenuItemDecl*>(MEM_Alloc(sizeof(MenuItemDecl), 0));
    if (!decl) fatal_error("Not enough mem. to malloc menu nodes.\n", -1);
    *decl = MenuItemDecl{};
    decl->type = type;
    decl->state = state;
    decl->param = param;
    decl->on_select = on_select;
    add_menu_node(decl, nodes, 1);
}

// A build-time declaration makes no node. build_decl is set before the call so that the action can
// read its arguments, and an owned declaration is freed right after it, so the action must not
// keep the pointer. Nodes the action adds to the same list land at this point in the order.
void add_menu_node(const MenuItemDecl* decl, MenuNodeList* nodes, uint32_t owned) {
    if (decl->type == TYPE_BUILD_ACTION) {
        build_decl = decl;
        if (decl->on_select) decl->on_select();
        if (owned) MEM_Free(const_cast<MenuItemDecl*>(decl));
        return;
    }
    auto* node = static_cast<MenuNode*>(MEM_Alloc(sizeof(MenuNode), 0));
    if (!node) fatal_error("Not enough mem. to malloc menu nodes.\n", -1);
    node->prev = nodes->tail;
    node->next = nullptr;
    node->decl = decl;
    node->owned = owned;
    // The state is copied because highlighting changes it, while the declaration is const and
    // serves again the next time the screen is built.
    node->state = decl->state;
    // The box starts as zeros, not as NO_BOX, so find_node_at considers the node until its box is
    // set or cleared.
    node->left = node->right = node->top = node->bottom = 0;
    node->button_x = 0;
    node->pos = static_cast<uint16_t>(decl->pos);
    if (nodes->tail) nodes->tail->next = node;
    else nodes->head = node;
    nodes->tail = node;
}

// next is read before the node goes. hot_node is left alone here; menu_clear_all sets it to null
// first.
void free_menu_nodes(MenuNodeList* nodes) {
    for (MenuNode* n = nodes->head; n;) {
        MenuNode* next = n->next;
        free_node(n);
        n = next;
    }
    nodes->head = nodes->tail = nullptr;
    clear_frame_tasks();
}

void menu_clear_all() {
    hot_node = nullptr;
    free_menu_nodes(&menu_nodes);
}

void set_node_box(MenuNode* node, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    node->left = left;
    node->top = top;
    node->right = right;
    node->bottom = bottom;
}

void clear_node_box(MenuNode* node) { node->right = NO_BOX; }

// Works in passes that depend on each other: the first places items with fixed centres and adds up
// the header widths, the second stacks the buttons, the third spreads the headers, and the last
// centres column items under headers, whose boxes must be final by then.
void layout_menu(MenuNode* first) {
    stacked_button_count = 0;
    int headers = 0;
    int header_width = 0;
    for (MenuNode* n = first; n; n = n->next) {
        const uint16_t t = n->decl->type;
        // Starts again from the declaration, so laying out the same list twice gives the same
        // result.
        n->pos = static_cast<uint16_t>(n->decl->pos);
        if (is_stacked_button(t)) {
            ++stacked_button_count;
            n->button_x = 96;
            n->left = 96;
            n->right = static_cast<int16_t>(96 + item_text_width(n));
        } else if (t == 1 || t == 330) {
            centre_at(n, 320, item_text_width(n));
        } else if (t == 10 || t == 38) {
            const int16_t w = item_text_width(n);
            if (low_res_positioning()) {
                n->left = static_cast<int16_t>(scale_x(static_cast<int16_t>(320 - w / 2)) + 15);
                fit_box_to_text(n);
            } else {
                centre_at(n, 320, w);
            }
        } else if (t == 11) {
            centre_at(n, 160, item_text_width(n));
        } else if (t == 12) {
            centre_at(n, 480, item_text_width(n));
        } else if (is_header(t)) {
            ++headers;
            header_width += item_text_width(n);
        } else if (is_fielder_header(t)) {
            ++headers;
            header_width += shell_text_width(fielder_header_text(n), font_for_item_type(t));
        } else if (const int place = slot_place(t); place >= 0) {
            place_slot_box(n, place);
        } else if (t >= 251 && t <= 254) {
            static const int xs[4] = {90, 182, 282, 374};
            centre_at(n, xs[t - 251], item_text_width(n));
        } else if (t >= 320 && t <= 326) {
            centre_at(n, 90, item_text_width(n));
        } else if (t >= 327 && t <= 329) {
            centre_at(n, 182, item_text_width(n));
        }
    }
    // Three stacked buttons get the baselines 70, 110 and 150, whatever their declarations say.
    if (stacked_button_count) {
        int pos = 70;
        for (MenuNode* n = first; n; n = n->next)
            if (is_stacked_button(n->decl->type)) {
                n->pos = static_cast<uint16_t>(pos);
                pos += 40;
            }
    }
    // Column items are placed only on a screen that has a header.
    if (!headers) return;
    int gap, x;
    if (low_res_positioning()) {
        // For two headers 100 and 60 wide, (640 - 160) / 3 = 160, and a fifth of that gives a gap
        // of 32 and a first header at 92.
        gap = ((640 - header_width) / (headers + 1)) / 5;
        x = gap + 60;
    } else {
        // Headers share the 560 units between 40 and 600. Widths of 100 and 60 give a gap of (560
        // - 160) / 3 = 133, so they start at 173 and 173 + 100 + 133 = 406.
        gap = (560 - header_width) / (headers + 1);
        x = gap + 40;
    }
    for (MenuNode* n = first; n; n = n->next) {
        const uint16_t t = n->decl->type;
        if (is_header(t)) {
            n->left = static_cast<int16_t>(x);
            fit_box_to_text(n);
            x += item_text_width(n) + gap;
        } else if (is_fielder_header(t)) {
            const int w = shell_text_width(fielder_header_text(n), font_for_item_type(t));
            n->left = static_cast<int16_t>(x);
            n->right = static_cast<int16_t>(x + w);
            x += w + gap;
        }
    }
    for (MenuNode* n = first; n; n = n->next) {
        const int k = column_header_number(n->decl->type);
        if (!k) continue;
        const MenuNode* h = find_header_node(first, k);
        if (!h) fatal_error("Can't find header to put menu item under.", -1);
        // Under a header running from 173 to 273, an item 60 wide starts at 223 - 30 = 193.
        n->left = static_cast<int16_t>((h->left + h->right) / 2 - item_text_width(n) / 2);
        fit_box_to_text(n);
    }
}

void draw_menu_nodes(MenuNode* first) {
    for (MenuNode* n = first; n; n = n->next) draw_menu_item(n, -1);
}

// Tasks come before the nodes, so labels are drawn after anything the tasks draw. A redraw inside
// a frame therefore runs the tasks once more than menu_frame does.
void menu_redraw(MenuNode* first) {
    run_frame_tasks();
    draw_menu_nodes(first);
}

void layout_and_draw_menu(MenuNode* first) {
    // With no hot node, the next menu_frame looks up the node under the cursor afresh and
    // highlights it.
    hot_node = nullptr;
    layout_menu(first);
    menu_redraw(first);
}

void build_menu(MenuList list, MenuNodeList* nodes) {
    build_menu_nodes(list, nodes);
    hide_pointer();
    layout_and_draw_menu(nodes->head);
}

void open_menu(MenuList list, MenuNodeList* nodes) {
    build_menu_nodes(list, nodes);
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    hide_pointer();
    layout_and_draw_menu(nodes->head);
}

void show_menu_items(MenuList list) {
    menu_clear_all();
    build_menu(list, &menu_nodes);
}

void show_current_menu() {
    refresh_shell_screen();
    show_menu_items(current_menu);
}

// Replaces whatever next_menu the activated item left in current_menu, so later calls of
// show_current_menu rebuild this list until another item is activated.
void show_menu(MenuList list, int zoom_out, int zoom_in) {
    current_menu = list;
    if (zoom_out) run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    if (zoom_in) set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    show_current_menu();
}

void label_zoom_swap() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
}

void open_next_menu() {
    label_zoom_swap();
    show_current_menu();
}

void rebuild_menu_nodes(MenuList list) {
    menu_clear_all();
    build_menu_nodes(list, &menu_nodes);
}

void refresh_and_rebuild(MenuList list) {
    refresh_shell_screen();
    rebuild_menu_nodes(list);
}

int count_nodes_of_type(uint16_t type) {
    int n = 0;
    for (const MenuNode* m = menu_nodes.head; m; m = m->next) n += m->decl->type == type;
    return n;
}

// Counts from 0 back through the list: the third node of a type gives 2.
int node_type_ordinal(const MenuNode* node) {
    int n = 0;
    for (const MenuNode* m = node->prev; m; m = m->prev) n += m->decl->type == node->decl->type;
    return n;
}

// k counts from 1. Types 213 to 215 are spread out as headers by layout_menu but not counted here.
MenuNode* find_header_node(MenuNode* first, int k) {
    for (MenuNode* n = first; n; n = n->next) {
        const uint16_t t = n->decl->type;
        if ((t == 2 || t == 36 || t == 37) && --k == 0) return n;
    }
    return nullptr;
}

// The flash states are missing because highlight_node uses them only while drawing.
bool node_selectable(const MenuNode* node) {
    const uint16_t s = node->state;
    return s == NODE_HOT || s == NODE_PLAIN || s == NODE_TOGGLE || s == NODE_CHOICE || s == NODE_CHOICE_B;
}

void highlight_node(MenuNode* node) {
    const uint16_t s = node->state;
    if (s != NODE_TOGGLE && s != NODE_CHOICE && s != NODE_CHOICE_B) {
        node->state = NODE_HOT;
        draw_menu_item(node, -1);
        return;
    }
    // The flash state lasts for one drawing and the old state is put back, since node_selectable
    // and select_option_choice look for the lasting one. A choice with param 2 flashes on only
    // while its byte holds 2.
    const MenuItemDecl* d = node->decl;
    const bool on = d->bound && (s == NODE_TOGGLE ? *d->bound != 0 : *d->bound == d->param);
    node->state = on ? NODE_FLASH_ON : NODE_FLASH_OFF;
    draw_menu_item(node, -1);
    node->state = s;
}

void unhighlight_node(MenuNode* node) {
    const uint16_t s = node->state;
    if (s != NODE_TOGGLE && s != NODE_CHOICE && s != NODE_CHOICE_B) node->state = NODE_PLAIN;
}
