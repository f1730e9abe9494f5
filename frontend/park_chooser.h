// The park chooser and the fielder positioning pages.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// Set when the park picture is drawn after 30 idle frames, cleared by any change.
extern uint8_t park_picture_shown;
extern uint32_t park_picture_delay;  // frames left before the picture is drawn
constexpr uint32_t PARK_PICTURE_WAIT = 30;

// CHOOSE PARK of the exhibition road, the derby set-up, the network menu and
// the three practice screens; every choice lands in park_team.
extern const MenuItemDecl* const menu_park_exhibition[];
extern const MenuItemDecl* const menu_park_derby[];
extern const MenuItemDecl* const menu_park_network[];
extern const MenuItemDecl* const menu_park_batting[];
extern const MenuItemDecl* const menu_park_pitching[];
extern const MenuItemDecl* const menu_park_fielding[];

// The clean background with park_team's picture over it (an all-star park as park 12).
void draw_park_picture();
// park_team steps through the 28 clubs' parks, wrapping; the picture waits.
void previous_park();
void next_park();
void park_picture_wait();
// Frame tasks: the picture after the wait; the redraw after ALT switched leagues.
int park_picture_timer();
int redraw_park_after_switch();
int park_previous_task();
int park_next_task();
int park_picker_alt_task();
// Build-time adders.
void add_park_previous();
void add_park_next();
void add_park_picture_timer();
void add_park_picker_alt();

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
