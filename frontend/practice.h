// The practice menu and its three screens: batting, pitching and fielding
// practice, each with its options, START and STADIUM.
#pragma once

#include "frontend/menu.h"

extern const MenuItemDecl* const menu_practice[];
extern const MenuItemDecl* const menu_batting_practice[];
extern const MenuItemDecl* const menu_pitching_practice[];
extern const MenuItemDecl* const menu_fielding_practice[];
