// The park chooser and the fielder positioning pages.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// Set when the park picture is drawn after 30 idle frames, cleared by any change.
extern uint8_t park_picture_shown;

// The positioning page on show: 7 the infield, 8 the outfield.
extern uint8_t positioning_page;
extern const MenuItemDecl* const menu_infield_positioning[];
extern const MenuItemDecl* const menu_infield_positioning_low[];
extern const MenuItemDecl* const menu_outfield_positioning[];
extern const MenuItemDecl* const menu_outfield_positioning_low[];

// The infield positioning page of the pause menu, and the outfield page.
void show_fielder_positioning();
void show_outfield_positioning();
// The pause-menu area of the match overlay as a plain panel.
void clear_positioning_panel();
int other_positioning_page();
void switch_positioning_page();
// A depth or shift choice: the option byte, the fielding side's bytes of the
// page's fielders, the fielders at their new spots, the page redrawn.
void apply_positioning_choice();
void place_fielders();
