// Until the saved games are built, no saved game is read.
#include "foundation/fatal.h"
#include "league/saved_games.h"

void restore_saved_game(uint8_t mode, const char*) {
    fatal_error(mode == 2 ? "Couldn't read exhibition game." : "Couldn't read season game.", -1);
}
