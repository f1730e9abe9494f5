#include "frontend/next_game.h"

#include "foundation/options.h"
#include "foundation/sound.h"
#include "league/players.h"
#include "league/season.h"

uint32_t season_unsaved;

uint8_t team_of_player(uint16_t id) {
    for (int t = 0; t < CLUB_COUNT; ++t)
        if (player_on_season_roster(id, t)) return static_cast<uint8_t>(t);
    return NO_TEAM;
}

int is_all_star_game(int mode, int simulated) {
    if (game_options.season_length != 4 || season_record.current_day != 99) return 0;
    return mode == GM_SEASON || (mode == GM_SIMULATED && simulated) ? 1 : 0;
}

void play_season_music() { play_music_track(regular_season_complete() ? 3 : 6); }
