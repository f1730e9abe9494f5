// A season game between two computer clubs as the match driver sets it up for the
// statistical simulation: the front end's program state, game mode 10, both sides'
// records with their pitching lines, and the bullpen script loaded.
#pragma once
#include <cstdint>

#include "engine/platform/memory.h"
#include "foundation/options.h"
#include "league/match_stats.h"
#include "league/season.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/random.h"
#include "onfield/scripts.h"
#include "tests/support/league_env.h"

namespace testenv {

class SimTest : public LeagueTest {
protected:
    void SetUp() override {
        LeagueTest::SetUp();
        ASSERT_EQ(bullpen_script_load(), 1);
        begin_game(0, 1);
    }
    void TearDown() override {
        free_lines();
        bullpen_script_free();
        LeagueTest::TearDown();
    }
    // Both sides' records for a new simulated game between the two clubs.
    void begin_game(int team0, int team1) {
        free_lines();
        game_options.team1 = static_cast<uint8_t>(team0);
        game_options.team2 = static_cast<uint8_t>(team1);
        game_mode = GM_SIMULATED;
        program_state = PS_FRONT_END;
        inning = 1;
        half_inning = 0;
        batting_side = visiting_side;
        for (int s = 0; s < 2; ++s) {
            TeamGameRecord& r = team_game_records[s];
            const int team = s == 0 ? team0 : team1;
            r = {};
            for (int k = 0; k < 25; ++k) r.roster[k] = season_record.season_rosters[team][k];
            r.lineup = season_record.season_lineups[team];
            r.change.w918 = r.change.w920 = r.change.w922 = r.change.w928 = NO_PLAYER;
            alloc_pitching_lines(r.pitching, &r.stamina, team, nullptr, s);
            const int16_t starter = lineup_player_at_position(team, SLOT_P, s);
            r.starting_pitcher = starter < 0 ? NO_PLAYER : static_cast<uint16_t>(starter);
            if (PitchingLine* p = starter < 0 ? nullptr : roster_slot_record(r.starting_pitcher, s)) p->games = 1;
        }
        init_pitching_line(&season_record.last_game_summary);
    }
    void free_lines() {
        for (TeamGameRecord& r : team_game_records)
            for (PitchingLine*& p : r.pitching)
                if (p) MEM_Free(p), p = nullptr;
    }
};

}  // namespace testenv
