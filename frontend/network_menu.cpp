#include "frontend/network_menu.h"

#include "frontend/popups.h"
#include "frontend/main_menu.h"
#include "frontend/season_slots.h"
#include "frontend/transitions.h"
#include "match/network.h"

namespace {

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0, const char* text = nullptr) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, text, a, nullptr, nullptr, 0, 0, param};
}
constexpr MenuItemDecl button(uint16_t type, uint16_t state, const char* text, MenuAction a) {
    return MenuItemDecl{type, state, text, a, nullptr, nullptr, 0, 148, 0};
}

const MenuItemDecl network_items[] = {
    action(load_decl_bkgnd, 0, 0, "pix\\qkmow.pcx"),
    action(set_help_id, 0),
    button(303, NODE_PLAIN, "CREATE", net_host_game),
    button(303, NODE_PLAIN, "JOIN", net_join_game),
    button(332, NODE_PLAIN, nullptr, back_to_main_menu_zoomed),
    action(set_cursor_start, 0, 303),
    {},
};

}  // namespace

const MenuItemDecl* const menu_network[] = {network_items, nullptr};

void return_to_network_menu() {
    net_restore_options();
    current_menu = menu_network;
    set_transition(0, 0, 1, ZOOM_IN, 1, 6);
    show_current_menu();
}
