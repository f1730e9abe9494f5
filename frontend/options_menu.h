// The options menu and its pages, the CONTROLLERS pages, and the actions of
// their choices.
#pragma once
#include <cstdint>

#include "frontend/menu.h"

// The choice action of the options pages (as select_option_choice).
void options_set_changed();
