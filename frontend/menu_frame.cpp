/*
 * Runs the screen on show: run_menu repeats menu_frame, presenting and waiting each time, until
 * the player quits, a next action is set or the screen asks to be left, then frees the nodes. A
 * frame reads the controllers, steps the transition and frame tasks, moves the cursor and finds
 * the node under it. That node is activated at once or, with press_to_select, through a pointer
 * press that later shows up in pointer_clicked. An action may replace the whole node list, so node
 * pointers held from before it must not be used afterwards.
 */
#include "frontend/menu_frame.h"

#include <cstdlib>

#include "engine/platform/memory.h"
#include "foundation/display.h"
#include "foundation/frame.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "frontend/item_draw.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/transitions.h"
#include "match/match_driver.h"
#include "match/network.h"
#include "onfield/anim.h"
#include "onfield/random.h"

uint8_t& cursor_mode = game_options.cursor_mode;
uint16_t blink_count;
uint8_t press_to_select;
uint8_t activation_button;
uint16_t activated_type;
MenuNode* drag_node;
void (*drop_action)();
// Tried in this order, so an item of type 331 wins over one of type 332; the 0 ends the list.
const uint16_t back_item_types[3] = {331, 332, 0};

namespace {

uint16_t blink_phase_drawn;

// The hot node is left out, so a direction press has to find a different item.
bool has_target(const MenuNode* n) { return n->left != NO_BOX && n->right != NO_BOX && n != hot_node; }

bool second_button_activates(uint16_t t) {
    return (t >= 79 && t <= 88) || (t >= 99 && t <= 127) || (t >= 132 && t <= 202);
}

// Falling back to pad one does no harm, since menu_frame ORs the buttons of both pads.
Pad* pad_two() { return player_two_pad ? player_two_pad : player_one_pad; }

// Player two has a pad of his own (over the network: the joiner's words).
bool two_humans() { return player_two_pad && player_two_pad != &idle_pad && player_two_pad != player_one_pad; }

// The mouse is moved along with the cursor, so that the next reading of it starts from the same
// point.
void place_cursor(int16_t x, int16_t y) {
    cursor_x = x;
    cursor_y = y;
    set_mouse_pos(x, y);
}

}  // namespace

void node_target_point(const MenuNode* n, int16_t* tx, int16_t* ty) {
    *tx = is_stacked_button(n->decl->type) ? n->right : static_cast<int16_t>((n->left + n->right) / 2);
    *ty = static_cast<int16_t>((n->top + n->bottom) / 2);
}

// dx and dy run from the cursor to the target, with y growing downwards. Tests 0 to 7 go clockwise
// from up: the even ones are quarter-turn wedges around an axis, the odd ones whole quadrants.
// Adding 8 gives the half plane facing the same way. The comparisons are strict, so a target
// exactly at the cursor passes none.
bool direction_test(int test, int32_t dx, int32_t dy) {
    switch (test) {
        case 0: return dy < -dx && dy < dx;
        case 1: return dx > 0 && dy < 0;
        case 2: return dy < dx && dy > -dx;
        case 3: return dx > 0 && dy > 0;
        case 4: return dy > dx && dy > -dx;
        case 5: return dx < 0 && dy > 0;
        case 6: return dy < -dx && dy > dx;
        case 7: return dx < 0 && dy < 0;
        case 8: return dy < 0;
        case 9: return dx > dy;
        case 10: return dx > 0;
        case 11: return dx + dy > 0;
        case 12: return dy > 0;
        case 13: return dy > dx;
        case 14: return dx < 0;
        case 15: return dx + dy < 0;
        default: return false;
    }
}

int32_t point_distance(int32_t x, int32_t y, int32_t tx, int32_t ty) { return std::abs(x - tx) + std::abs(y - ty); }

int32_t box_distance(int16_t ql, int16_t qt, int16_t qr, int16_t qb, const MenuNode* n) {
    // The sums are twice the centres, so halving at the end gives the distance between centres
    // without rounding each one first.
    return (std::abs((ql + qr) - (n->left + n->right)) + std::abs((qt + qb) - (n->top + n->bottom))) >> 1;
}

// Touching edges count as overlap. Among several hits the nearest centre wins, and on a tie the
// earlier node in the list.
MenuNode* find_node_at(int16_t left, int16_t top, int16_t right, int16_t bottom, MenuNode* first) {
    if (right == NO_BOX) return nullptr;
    MenuNode* best = nullptr;
    int32_t best_d = 0;
    for (MenuNode* n = first; n; n = n->next) {
        if (n->right == NO_BOX) continue;
        if (!(n->right >= left && n->left <= right && n->bottom >= top && n->top <= bottom)) continue;
        const int32_t d = box_distance(left, top, right, bottom, n);
        if (!best || d < best_d) best = n, best_d = d;
    }
    return best;
}

// A negative test accepts any direction. When nothing is found, tx and ty keep their values.
static int search_targets(int16_t x, int16_t y, int16_t* tx, int16_t* ty, int test) {
    const MenuNode* best = nullptr;
    int32_t best_d = 0;
    int16_t bx = 0, by = 0;
    for (const MenuNode* n = menu_nodes.head; n; n = n->next) {
        if (!has_target(n)) continue;
        int16_t px, py;
        node_target_point(n, &px, &py);
        if (test >= 0 && !direction_test(test, px - x, py - y)) continue;
        const int32_t d = point_distance(x, y, px, py);
        if (!best || d < best_d) best = n, best_d = d, bx = px, by = py;
    }
    if (!best) return 0;
    *tx = bx, *ty = by;
    return 1;
}

int find_node_in_direction(int16_t x, int16_t y, int16_t* tx, int16_t* ty, int test) {
    return search_targets(x, y, tx, ty, test);
}

int nearest_node_point(int16_t x, int16_t y, int16_t* tx, int16_t* ty) { return search_targets(x, y, tx, ty, -1); }

// The narrow wedge is tried first, then the half plane. Pressing up at (200, 200) with a lone
// target at (240, 170) gives dx 40 and dy -30: test 0 fails because -30 is not below -40, but test
// 8 passes.
int find_cursor_target(int16_t x, int16_t y, int16_t* tx, int16_t* ty, int direction) {
    if (direction < 0) return nearest_node_point(x, y, tx, ty);
    return find_node_in_direction(x, y, tx, ty, direction) || find_node_in_direction(x, y, tx, ty, direction + 8);
}

int find_aligned_node(int16_t x, int16_t y, int16_t* tx, int16_t* ty, bool above) {
    (void)x;
    if (!hot_node) return 0;
    const int16_t left = hot_node->left;
    // Rounding up to an even number lets right edges one unit apart, such as 99 and 100, count as
    // aligned.
    const int16_t right = static_cast<int16_t>((hot_node->right + 1) & ~1);
    const MenuNode* best = nullptr;
    int32_t best_d = 0;
    int16_t bx = 0, by = 0;
    for (const MenuNode* n = menu_nodes.head; n; n = n->next) {
        if (!has_target(n)) continue;
        if (n->left != left && static_cast<int16_t>((n->right + 1) & ~1) != right) continue;
        int16_t px, py;
        node_target_point(n, &px, &py);
        if (above ? !(py < y) : !(py > y)) continue;
        const int32_t d = std::abs(py - y);
        if (!best || d < best_d) best = n, best_d = d, bx = px, by = py;
    }
    if (!best) return 0;
    *tx = bx, *ty = by;
    return 1;
}

int move_cursor(int16_t x, int16_t y, bool up, bool right, bool down, bool left) {
    int direction;
    // Diagonals are checked before single directions, which would otherwise hide them.
    if (up && right) direction = 1;
    else if (up && left) direction = 7;
    else if (up) direction = 0;
    else if (down && right) direction = 3;
    else if (down && left) direction = 5;
    else if (down) direction = 4;
    else if (right) direction = 2;
    else if (left) direction = 6;
    else return 0;
    int16_t tx = x, ty = y;
    int found = find_cursor_target(x, y, &tx, &ty, direction);
    if ((direction == 0 || direction == 4) && !(left || right)) {
        int16_t ax, ay;
        // Going straight up or down, an item in the same column wins if it is closer in y. Moving
        // up from 300 with a general target at 180 and an aligned one at 220, 220 > 180 picks the
        // aligned one.
        if (find_aligned_node(x, y, &ax, &ay, direction == 0) &&
            (!found || (direction == 0 ? ay > ty : ay < ty))) {
            tx = ax, ty = ay;
            found = 1;
        }
    }
    if (found) place_cursor(tx, ty);
    return found;
}

void snap_cursor(int16_t x, int16_t y) {
    int16_t tx, ty;
    if (find_cursor_target(x, y, &tx, &ty, -1)) place_cursor(tx, ty);
}

// A next_action or menu_back left over from before would end run_menu after its first frame.
void reset_menu_cursor() {
    hot_node = nullptr;
    next_action = nullptr;
    menu_back = 0;
    anim_start(0, &pointer_sequence, 1);
    pointer_pressing = 0;
    pointer_clicked = 0;
}

// The fields are copied out before the callback, which may free the node and its declaration;
// neither may be read after the call. Even an item without a callback replaces current_menu and
// the menu values. Clearing pointer_clicked keeps a click left over from the action from
// activating something else.
void activate_menu_item(MenuNode* node) {
    const MenuItemDecl* d = node->decl;
    current_menu = d->next_menu;
    menu_value = d->bound;
    menu_number = d->number;
    menu_choice = d->param;
    activated_type = d->type;
    if (d->on_select) {
        play_sfx(1, 0, 0);
        d->on_select();
    }
    pointer_clicked = 0;
}

void pointer_press() {
    if (pointer_pressing) return;
    play_sfx(0, 0, 0);
    pointer_pressing = 1;
    anim_start(1, &pointer_sequence, 1);
}

// An item with a box gets the cursor and a pointer press, so its activation comes later; one
// without a box is activated on the spot if allowed, otherwise the search goes on. Returning right
// after activation matters, because n may be gone.
int select_node_of_type(uint16_t type, int activate_boxless) {
    for (MenuNode* n = menu_nodes.head; n; n = n->next) {
        if (n->decl->type != type) continue;
        if (n->right != NO_BOX) {
            place_cursor(static_cast<int16_t>((n->left + n->right) / 2), static_cast<int16_t>((n->top + n->bottom) / 2));
            pointer_press();
            return 1;
        }
        if (activate_boxless) {
            activate_menu_item(n);
            return 1;
        }
    }
    return 0;
}

int select_first_of_types(const uint16_t* types, int activate_boxless) {
    for (; *types; ++types)
        if (select_node_of_type(*types, activate_boxless)) return 1;
    return 0;
}

// The image is reset after being freed, so a second call cannot free it again. The drop action
// comes last, once the dragged node has been redrawn.
void finish_drag() {
    drag_active = 0;
    if (drag_image.pixels) MEM_Free(drag_image.pixels);
    drag_image = {};
    if (drag_node) {
        drag_node->state = NODE_RESTING;
        draw_menu_item(drag_node, -1);
    }
    if (drop_action) {
        play_sfx(13, 0, 0);
        drop_action();
    }
}

void menu_frame() {
    const uint8_t m0 = cursor_mode;
    const uint8_t full_screen = game_options.full_screen;
    // The result is thrown away: the call moves the generator on, so its position depends on how
    // long the player stays in the menus.
    if (program_state == PS_FRONT_END) rand16();
    if (m0 == 1) hide_pointer();
    null_frame_hook();
    frame_start();
    poll_controllers();
    if (program_state != PS_FRONT_END && game_mode == GM_NETWORK) {
        // Taken before net_apply_frame, so the pad sent is the one player one had before that
        // call.
        const Pad* local = player_one_pad;
        if (net_apply_frame()) {
            net_close();
            menu_back = 1;
        }
        net_send_pad(local);
    }
    transition_step();
    run_frame_tasks();

    const Pad* one = player_one_pad;
    const Pad* two = pad_two();
    // Inside a match a menu answers its own player's pad alone.
    if (program_state != PS_FRONT_END && two_humans()) (menu_player == 2 ? one : two) = nullptr;
    const uint32_t pressed = (one ? one->pressed : 0) | (two ? two->pressed : 0);
    const uint32_t held = (one ? one->current : 0) | (two ? two->current : 0);
    const uint32_t dirs = ACT_UP | ACT_RIGHT | ACT_DOWN | ACT_LEFT;

    // A new press triggers the move, but the held buttons give the direction, so tapping right
    // while holding up goes diagonally. During a press the cursor stays put, so that the click
    // lands on the item it was meant for.
    if (!pointer_pressing && !pointer_clicked && (pressed & dirs)) {
        cursor_mode = 2;
        if (move_cursor(cursor_x, cursor_y, held & ACT_UP, held & ACT_RIGHT, held & ACT_DOWN, held & ACT_LEFT))
            play_sfx(3, 0, 0);
    }

    // The hit box reaches 3 to either side of the cursor and one row below it.
    MenuNode* found = find_node_at(static_cast<int16_t>(cursor_x - 3), cursor_y, static_cast<int16_t>(cursor_x + 3),
                                   static_cast<int16_t>(cursor_y + 1), menu_nodes.head);
    // With the pads in charge the cursor should rest on an item, so it jumps to the nearest one
    // when it is over none, for instance after a screen change.
    if (!found && cursor_mode == 2) {
        snap_cursor(cursor_x, cursor_y);
        found = find_node_at(static_cast<int16_t>(cursor_x - 3), cursor_y, static_cast<int16_t>(cursor_x + 3),
                             static_cast<int16_t>(cursor_y + 1), menu_nodes.head);
    }
    if (found != hot_node) {
        if (MenuNode* old = hot_node) {
            if (node_selectable(old)) unhighlight_node(old);
            // Cleared before the old node is drawn, so that it is no longer drawn as the hot one.
            hot_node = nullptr;
            draw_menu_item(old, -1);
        }
        hot_node = found;
        if (found && node_selectable(found)) highlight_node(found);
        blink_count = 0;
        blink_phase_drawn = 0;
    } else if (found) {
        if (!pointer_pressing) ++blink_count;
        // Bit 2 flips every four counts: 0 to 3 give phase 0 and 4 to 7 give phase 4. The node is
        // drawn only when the phase changes, and the count stands still during a press.
        const uint16_t phase = blink_count & 4;
        if (phase != blink_phase_drawn) {
            blink_phase_drawn = phase;
            // Drawn on a copy: the node keeps its state; the copy stands in as the hot one.
            MenuNode copy = *found;
            if (phase == 4) {
                hot_node = nullptr;
                unhighlight_node(&copy);
                draw_menu_item(&copy, -1);
            } else {
                hot_node = &copy;
                highlight_node(&copy);
            }
            hot_node = found;
            // Drawing can change the copy's box, so the edges are carried back for the next hit
            // test.
            found->left = copy.left, found->top = copy.top, found->right = copy.right, found->bottom = copy.bottom;
        }
    }

    if (hot_node) {
        const bool select = pressed & ACT_SELECT;
        const bool second = (pressed & ACT_SECOND) && second_button_activates(hot_node->decl->type);
        if (select || second) {
            activation_button = select ? 1 : 2;
            if (press_to_select) pointer_press();
            else activate_menu_item(hot_node);
        }
    }
    if (drag_active && !(held & ACT_SELECT)) finish_drag();
    if (pointer_clicked) {
        // Cleared before the action runs. The hot node is looked up again here because it may have
        // changed since the press began.
        pointer_clicked = 0;
        if (hot_node && node_selectable(hot_node)) activate_menu_item(hot_node);
    } else if (!pointer_pressing && (pressed & ACT_BACK)) {
        select_first_of_types(back_item_types, 1);
    }
    const bool moved = update_pointer_from_mouse(&cursor_x, &cursor_y);
    if (cursor_mode == 1) show_pointer();
    // The mouse takes over only if the frame began in pad mode, so movement in the frame that
    // switched to the pads does not switch straight back. Movement in a frame that changed
    // full_screen is ignored too.
    if (moved && m0 == 2 && game_options.full_screen == full_screen) cursor_mode = 1;
}

void run_menu(int allow_escape) {
    reset_menu_cursor();
    for (;;) {
        const Pad* one = player_one_pad;
        const Pad* two = player_two_pad;
        // These presses come from the previous poll, as menu_frame polls further down. Player
        // two's button counts only in PS_TWO_HUMANS.
        if (allow_escape && (((one && (one->pressed & ACT_LEAVE))) ||
                             (program_state == PS_TWO_HUMANS && two && (two->pressed & ACT_LEAVE)))) {
            leave_match = 2;
            match_abandoned = 1;
            menu_back = 1;
            // Without this, the menu_frame below could finish the drag and run the drop action for
            // a player who is leaving.
            drag_active = 0;
        }
        menu_frame();
        present_frame();
        wait_frame(2);
        // Tested after the frame, so a menu shows at least one.
        if (menu_quit || next_action || menu_back) break;
    }
    menu_clear_all();
}
