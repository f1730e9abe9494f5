// The player database: the 868 players of the roster files and their names.
#pragma once

// The names text of the roster files, one heap block kept for the whole run; null until loaded.
extern char* player_names_buffer;

// Frees the names text when it is loaded and forgets it; safe to call twice.
void free_player_names();
