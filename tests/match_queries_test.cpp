// Match-state queries and line-up helpers on the default league: the players
// of the fielder actors, the skills of the sides, the inning headings and the
// bench substitutions before a simulated game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frontend/derby.h"
#include "league/match_stats.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/random.h"
#include "tests/support/league_env.h"

namespace {

class MatchQueries : public testenv::LeagueTest {};

// Side `side`'s match record takes its club's season line-up and roster.
void CopySeasonLineup(int team, int side) {
    team_game_records[side].lineup = season_record.season_lineups[team];
    std::memcpy(team_game_records[side].roster, season_record.season_rosters[team], sizeof team_game_records[side].roster);
}

}  // namespace

TEST_F(MatchQueries, ThePlayerOfEachFielderRole) {
    game_mode = GM_EXHIBITION;
    program_state = PS_HUMAN_BATS;
    CopySeasonLineup(game_options.team1, 0);
    CopySeasonLineup(game_options.team2, 1);
    batting_side = 0;  // side 1 fields
    half_inning = 0;
    const TeamLineup& l = team_game_records[1].lineup;
    auto at = [&](uint8_t code) {
        for (int e = 0; e < 10; ++e)
            if (l.slot[e] == code) return static_cast<int16_t>(l.id[e]);
        return int16_t{-1};
    };
    EXPECT_EQ(player_for_role(ROLE_CATCHER), at(0));
    EXPECT_EQ(player_for_role(ROLE_CATCHER_MITT), at(0));
    EXPECT_EQ(player_for_role(ROLE_PITCHER), at(1));
    EXPECT_EQ(player_for_role(ROLE_FIRST_BASE), at(2));
    EXPECT_EQ(player_for_role(5), at(4));  // shortstop
    EXPECT_EQ(player_for_role(6), at(3 + 2));  // third base
    EXPECT_EQ(player_for_role(7), at(6));  // right field
    EXPECT_EQ(player_for_role(ROLE_LEFT_FIELD), at(8));
    EXPECT_EQ(player_for_role(ROLE_BALL), -1);
    EXPECT_EQ(player_for_role(ROLE_UMPIRE_HOME), -1);
    // The batter is the current batter of side 0.
    EXPECT_EQ(player_for_role(ROLE_BATTER), static_cast<int16_t>(current_batter_id()));
    // A line-up without a pitcher gives none.
    for (int e = 0; e < 10; ++e)
        if (team_game_records[1].lineup.slot[e] == 1) team_game_records[1].lineup.slot[e] = 19;
    EXPECT_EQ(player_for_role(ROLE_PITCHER), -1);

    // Before the first half only the side matters, read as team 0; in the front
    // end that is club 0's season line-up.
    program_state = PS_FRONT_END;
    half_inning = 255;
    batting_side = 1;
    const TeamLineup& club0 = season_record.season_lineups[0];
    for (int e = 0; e < 10; ++e)
        if (club0.slot[e] == 0) {
            EXPECT_EQ(player_for_role(ROLE_CATCHER), static_cast<int16_t>(club0.id[e]));
        }
}

TEST_F(MatchQueries, TheDerbyPitchesWithOnePlayerToItsHitters) {
    game_mode = GM_DERBY;
    program_state = PS_HUMAN_BATS;
    derby_round = 1;
    derby_hitter = 2;
    derby_hitters[1][2] = 417;
    EXPECT_EQ(player_for_role(ROLE_PITCHER), 226);
    EXPECT_EQ(player_for_role(ROLE_BATTER), 417);
    derby_hitters[1][2] = NO_PLAYER;
    EXPECT_EQ(player_for_role(ROLE_BATTER), -1);
    derby_round = 0;
    derby_hitter = 0;
}

TEST_F(MatchQueries, HalfProgramStatesAndSkillsBySide) {
    game_options.batter_skill_1 = 1;
    game_options.batter_skill_2 = 3;
    game_options.pitcher_skill_1 = 0;
    game_options.pitcher_skill_2 = 2;
    struct Case {
        uint8_t mode, humans, visitors, half;
        uint8_t state;
        int8_t pitcher_skill, batter_skill;
    };
    const Case cases[] = {
        // One human, side 0 bats first: he bats in the top half, fields in the bottom.
        {GM_EXHIBITION, 1, 0, 0, PS_HUMAN_BATS, 2, 1},
        {GM_EXHIBITION, 1, 0, 1, PS_HUMAN_FIELDS, 0, 3},
        {GM_SEASON, 1, 1, 0, PS_HUMAN_FIELDS, 0, 3},
        {GM_SEASON, 1, 1, 1, PS_HUMAN_BATS, 2, 1},
        {GM_EXHIBITION, 2, 0, 0, PS_TWO_HUMANS, 2, 1},
        // Network games: two humans, side 0 bats in the bottom half.
        {GM_NETWORK, 1, 1, 1, PS_TWO_HUMANS, 2, 1},
        {GM_NETWORK, 2, 1, 0, PS_TWO_HUMANS, 0, 3},
        // The derby and the practices take player one's skills.
        {GM_DERBY, 1, 0, 1, PS_HUMAN_FIELDS, 0, 1},
        {GM_PITCHING_PRACTICE, 1, 0, 0, PS_HUMAN_BATS, 0, 1},
    };
    for (const Case& c : cases) {
        game_mode = c.mode;
        game_options.human_players = c.humans;
        visiting_side = c.visitors;
        half_inning = c.half;
        batting_side = c.half == 0 ? c.visitors : c.visitors ^ 1;
        set_half_program_state();
        EXPECT_EQ(program_state, c.state) << "mode " << int(c.mode) << " half " << int(c.half);
        EXPECT_EQ(fielding_pitcher_skill(), c.pitcher_skill) << "mode " << int(c.mode) << " half " << int(c.half);
        EXPECT_EQ(batting_batter_skill(), c.batter_skill) << "mode " << int(c.mode) << " half " << int(c.half);
    }
    visiting_side = 0;
}

TEST_F(MatchQueries, InningHeadings) {
    struct Case {
        uint8_t inning, half;
        const char* long_heading;
        const char* short_heading;
    };
    const Case cases[] = {
        {1, 0, "Top of the first", "TOP 1st"},       {3, 1, "Bottom of the third", "BOT. 3rd"},
        {9, 1, "Bottom of the ninth", "BOT. 9th"},   {11, 0, "Top of the 11th", "TOP 11th"},
        {12, 0, "Top of the 12th", "TOP 12th"},      {13, 1, "Bottom of the 13th", "BOT. 13th"},
        {20, 0, "Top of the 20th", "TOP 20th"},      {21, 0, "Top of the 21st", "TOP 21st"},
        {22, 0, "Top of the 22nd", "TOP 22nd"},      {23, 1, "Bottom of the 23rd", "BOT. 23rd"},
        {99, 1, "Bottom of the 99th", "BOT. 99th"},
    };
    char text[64];
    for (const Case& c : cases) {
        inning = c.inning;
        half_inning = c.half;
        inning_heading_long(text);
        EXPECT_STREQ(text, c.long_heading);
        inning_heading_short(text);
        EXPECT_STREQ(text, c.short_heading);
    }
    inning = 1;
    half_inning = 0;
}

TEST_F(MatchQueries, WhoFitsAPosition) {
    // Find a player of each own position code in the database.
    auto with_code = [](uint8_t code) -> int {
        for (int id = 0; id < PLAYER_COUNT; ++id)
            if (player_position_code(player_table[id].bytes) == code) return id;
        return -1;
    };
    const int catcher = with_code(POS_C), shortstop = with_code(POS_SS), centre = with_code(POS_CF);
    const int starter = with_code(POS_SP1), closer = with_code(POS_CL1), utility = with_code(POS_UT);
    ASSERT_GE(catcher, 0);
    ASSERT_GE(shortstop, 0);
    ASSERT_GE(centre, 0);
    ASSERT_GE(starter, 0);
    ASSERT_GE(closer, 0);
    struct Case {
        int player;
        uint8_t wanted;
        bool fits;
    };
    const Case cases[] = {
        {catcher, POS_C, true},   {shortstop, POS_C, false}, {shortstop, POS_1B, true}, {shortstop, POS_3B, true},
        {shortstop, POS_LF, false}, {centre, POS_RF, true},  {centre, POS_2B, false},   {centre, POS_DH, true},
        {catcher, POS_DH, false}, {starter, POS_P, true},    {starter, 20, true},       {starter, 21, false},
        {closer, 22, true},       {closer, 20, false},       {shortstop, POS_P, false}, {starter, POS_SS, false},
        {catcher, 25, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fits_position(static_cast<uint16_t>(c.player), c.wanted), c.fits)
            << "player " << c.player << " wanted " << int(c.wanted);
    if (utility >= 0) {
        EXPECT_TRUE(fits_position(static_cast<uint16_t>(utility), POS_SS));
        EXPECT_TRUE(fits_position(static_cast<uint16_t>(utility), POS_CF));
        EXPECT_FALSE(fits_position(static_cast<uint16_t>(utility), POS_C));
    }
    EXPECT_FALSE(fits_position(NO_PLAYER, POS_SS));
}

TEST_F(MatchQueries, BenchSubstitutionsLastForOneGame) {
    const int team = 3;
    SavedLineup saved;
    save_team_lineup(team, 0, &saved);
    BenchSubstitution out[4];
    int made = 0;
    // Over many seeds some substitutions are made; each puts a fitting bench
    // player in and the starter out, and never touches the pitcher.
    for (uint16_t seed = 1; seed < 200; ++seed) {
        rng_seed = seed;
        sim_bench_substitutions(team, out, 0, 0);
        const TeamLineup& l = season_record.season_lineups[team];
        for (int i = 0; i < 4; ++i) {
            const BenchSubstitution& s = out[i];
            if (s.candidate < 0) {
                EXPECT_EQ(s.position, 19);
                EXPECT_EQ(s.starter, -1);
                continue;
            }
            ++made;
            EXPECT_NE(s.position, POS_P);
            EXPECT_TRUE(fits_position(static_cast<uint16_t>(s.candidate), static_cast<uint8_t>(s.position)));
            EXPECT_EQ(lineup_player_at_position(team, s.position, 0), s.candidate);
            // A starter sent to the bench plays again only when a later entry brings him in.
            bool starter_plays = false, brought_back = false;
            for (uint16_t id : l.id) starter_plays |= id == static_cast<uint16_t>(s.starter);
            for (int k = i + 1; k < 4; ++k) brought_back |= out[k].candidate == s.starter;
            EXPECT_EQ(starter_plays, brought_back);
        }
        restore_team_lineup(team, 0, &saved);
        EXPECT_EQ(std::memcmp(season_record.season_rosters[team], saved.roster, sizeof saved.roster), 0);
        EXPECT_EQ(std::memcmp(season_record.season_lineups[team].id, saved.id, sizeof saved.id), 0);
    }
    EXPECT_GT(made, 0);
}

TEST_F(MatchQueries, AnEmptyBenchGetsNoSubstitutionButTheDrawsAreMade) {
    const int team = 5;
    // Only the line-up's players stay on the roster.
    uint16_t* roster = season_record.season_rosters[team];
    for (int s = 0; s < 25; ++s)
        if (!(roster[s] & LINEUP_MARK)) roster[s] = EMPTY_SLOT_ID;
    SavedLineup before;
    save_team_lineup(team, 0, &before);
    for (uint16_t seed : {1, 77, 4242, 0xBEEF}) {
        // Per entry a stop draw and a position draw, until a stop draw of 95 or more.
        rng_seed = seed;
        for (int i = 0; i < 4; ++i) {
            if (rand16() % 100 >= 95) break;
            rand16();
        }
        const uint16_t expected_seed = rng_seed;
        rng_seed = seed;
        BenchSubstitution out[4];
        sim_bench_substitutions(team, out, 0, 0);
        EXPECT_EQ(rng_seed, expected_seed) << seed;
        EXPECT_NE(rng_seed, seed);
        for (const BenchSubstitution& s : out) EXPECT_EQ(s.candidate, -1);
        SavedLineup after;
        save_team_lineup(team, 0, &after);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
}
