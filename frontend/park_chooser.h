// The park chooser and the fielder positioning pages.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// Set when the park picture is drawn after 30 idle frames, cleared by any change.
extern uint8_t park_picture_shown;
extern uint32_t park_picture_delay;  // frames left before the picture is drawn
constexpr uint32_t PARK_PICTURE_WAIT = 30;

// CHOOSE PARK of the exhibition road and of the three practice screens.
extern const MenuItemDecl* const menu_park_exhibition[];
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

// The infield positioning page of the pause menu.
void show_fielder_positioning();
