// The park chooser and the fielder positioning pages.
#pragma once
#include <cstdint>

// Set when the park picture is drawn after 30 idle frames, cleared by any change.
extern uint8_t park_picture_shown;

// The infield positioning page of the pause menu.
void show_fielder_positioning();
