// The network menu: CREATE and JOIN of a head-to-head game.
#pragma once
#include "frontend/menu.h"

extern const MenuItemDecl* const menu_network[];
// OPTIONS of the network menu: leaving the options comes back here.
void open_options_from_network();
