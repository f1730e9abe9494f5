// The option blocks.
#include "foundation/options.h"

PrefsHead prefs_head;
GameOptions game_options;

uint32_t in_shell_state() {
    // PS_PAUSE is left out, so the pause menu itself counts as outside the shell.
    return program_state == PS_FRONT_END || program_state == PS_POSITIONING || program_state == PS_LINEUP ||
           program_state == PS_PAUSE_LINEUP;
}
