// A test with the default league loaded from the built game folder: memory, the file
// layer with the folder as "PC:", the decompression buffer, the roster files read by the
// game's loader, a new season and the front end's program state.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "foundation/decomp.h"
#include "foundation/options.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/record_book.h"
#include "league/season.h"
#include "tests/support/io_env.h"
#include "tests/support/test_env.h"

namespace testenv {

inline std::string GameDir() { return BinaryDir() + "/game/"; }

class LeagueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ioenv::Start();
        ioenv::MountHost(game_device_, GameDir().c_str(), 2);
        buffer_.assign(4096, 0);
        decomp_buffer = buffer_.data();
        decomp_buffer_size = buffer_.size();
        get_player_profiles();
        std::memset(&game_options, 0, sizeof game_options);
        std::memset(&prefs_head, 0, sizeof prefs_head);
        game_options.team1 = 0;
        game_options.team2 = 1;
        game_options.season_length = 1;
        game_options.park_team = 0;
        game_mode = GM_SEASON;
        program_state = PS_FRONT_END;
        reset_record_book();
        std::memset(&season_record, 0, sizeof season_record);  // as the program starts
        Init_Stats_For_Season();
    }
    void TearDown() override {
        free_player_names();
        decomp_buffer = nullptr;
        decomp_buffer_size = 0;
        ioenv::Stop();
    }
    std::vector<uint8_t> buffer_;
    const char* game_device_ = "PC:";  // the device the built game folder is mounted as
};

// With the season counters of a player at hand.
class StatsTest : public LeagueTest {
protected:
    BattingLine& bat(uint16_t id) { return season_record.season_batting_lines[id]; }
    PitchingLine& pitch(uint16_t id) { return *pitching_record_for_player(id); }
    // The first player of the club with the position code.
    uint16_t player_at(int team, uint8_t code) {
        for (uint16_t id : season_record.season_rosters[team])
            if (is_player_id(id) && player_position_code(player_of(id).bytes) == code) return id & PLAYER_ID_MASK;
        return NO_PLAYER;
    }
};

}  // namespace testenv
