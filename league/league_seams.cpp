// Until the season posting, the statistical simulation and the saved games
// are built: results are counted, not posted; no game is simulated; no saved
// game is read.
#include "foundation/fatal.h"
#include "league/saved_games.h"
#include "league/season.h"

uint32_t post_game_results_calls;
uint8_t post_game_results_mode;

void post_game_results(uint8_t mode) {
    ++post_game_results_calls;
    post_game_results_mode = mode;
}

void sim_game_and_poll() {}

void restore_saved_game(uint8_t mode, const char*) {
    fatal_error(mode == 2 ? "Couldn't read exhibition game." : "Couldn't read season game.", -1);
}
