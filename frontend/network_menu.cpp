/*
 * Declares the network menu as a table of buttons with their actions, and handles the way to the
 * options and the return to this menu. The return function restores the options through
 * net_restore_options before the menu is shown again.
 */
#include "frontend/network_menu.h"

#include "frontend/popups.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/options_menu.h"
#include "frontend/park_chooser.h"
#include "frontend/season_slots.h"
#include "frontend/transitions.h"
#include "match/network.h"

namespace {

// Each button has type 303, the type that set_cursor_start names at the end of the table.
constexpr MenuItemDecl button(const char* text, MenuAction a, MenuList next = nullptr) {
    return MenuItemDecl{303, NODE_PLAIN, text, a, next, nullptr, 0, 148, 0};
}

const MenuItemDecl network_items[] = {
    build_action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    build_action(set_help_id, 0),
    button("CREATE", net_host_game),
    button("JOIN", net_join_game),
    button("STADIUM", show_current_menu, menu_park_network),
    button("OPTIONS", open_options_from_network, menu_options),
    back_item(back_to_main_menu_zoomed),
    build_action(set_cursor_start, 0, 303),
    {},
};

}  // namespace

void open_options_from_network() {
    options_return = 6;
    open_next_menu();
}

const MenuItemDecl* const menu_network[] = {network_items, nullptr};

void return_to_network_menu() {
    next_action = nullptr;
    net_restore_options();
    // show_current_menu takes no list, so the menu to show must be in current_menu, and the zoom
    // set, before it is called.
    current_menu = menu_network;
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    show_current_menu();
}
