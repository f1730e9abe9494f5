// The options menu and its pages, the CONTROLLERS pages, and the actions of
// their choices.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// Where leaving the options goes: 1 the pause menu, 2 the main menu, 3 the
// exhibition menu, 4 the practice menu, 5 the season hub, 6 the network menu.
extern uint16_t options_return;
constexpr int OPTIONS_RETURNS = 7;
// The screens of returns 2 to 6 (null for one not built).
extern MenuList options_return_lists[OPTIONS_RETURNS];

// CONTROLLERS: the page (1 player one, 2 player two), the screen to go back
// to, and the byte the kind choices show.
extern uint8_t controllers_page;
extern MenuList controllers_return_list;
extern uint8_t controller_choice_shown;

// The choice actions of the pages.
void options_set_changed();          // as select_option_choice
void toggle_option_changed();        // as toggle_option
void choose_display_hardware();      // HARDWARE and COPIES: the display is made again
void reload_options_screen();
void choose_controller_kind();

// Entering the options (the item's next_menu is the options menu) and leaving them.
void open_options_menu();
void open_options_from_exhibition();
void open_options_from_practice();
void open_options_from_season();
void leave_options();
void return_from_options();
void open_controllers_menu(MenuList return_list);
void open_controllers_from_options();

// The options menu on the menu background as it stands, and the same first
// loading that background (back from a page drawn on its own picture).
extern const MenuItemDecl* const menu_options[];
extern const MenuItemDecl* const menu_options_reload[];
extern const MenuItemDecl* const menu_options_display[];
extern const MenuItemDecl* const menu_options_settings[];
extern const MenuItemDecl* const menu_options_gameplay[];
extern const MenuItemDecl* const menu_options_skills[];
extern const MenuItemDecl* const menu_options_sound[];
extern const MenuItemDecl* const menu_controllers_1[];
extern const MenuItemDecl* const menu_controllers_2[];
