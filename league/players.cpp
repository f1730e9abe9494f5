#include "league/players.h"

#include "engine/platform/memory.h"

char* player_names_buffer = nullptr;

void free_player_names() {
    if (!player_names_buffer) return;
    MEM_Free(player_names_buffer);
    player_names_buffer = nullptr;
}
