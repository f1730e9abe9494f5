#include "frontend/options_menu.h"

#include "frontend/main_menu.h"

void options_set_changed() { select_option_choice(); }
