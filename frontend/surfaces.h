// Locks of the two shell surfaces (0 the back buffer, 1 the saved background),
// through which all drawing of the shell goes.
#pragma once
#include <cstdint>

constexpr int SHELL_BACK = 0;
constexpr int SHELL_SAVED = 1;

extern uint16_t* shell_pixels;  // the back buffer's pixels while locked
extern int32_t lock_count;      // locks held on either surface
extern int32_t surface_lock_counts[2];  // by surface

// Locks of a surface nest: the outermost lock takes the surface and the last
// unlock releases it and forgets its pixels. An unlock of a surface without a
// lock ends the game.
void lock_shell_surface(int which);
void unlock_shell_surface(int which);
