// Match statistics: runs and the line score, the pitcher of record and its credits, the
// pitching lines of a match and the double-play count.
#include <gtest/gtest.h>

#include "engine/platform/memory.h"
#include "league/match_stats.h"
#include "match/commentary.h"
#include "match/match_state.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"
#include "tests/support/league_env.h"

namespace {

// A season match between clubs 0 (side 0) and 1 (side 1), in play.
class MatchStats : public testenv::LeagueTest {
protected:
    void SetUp() override {
        LeagueTest::SetUp();
        for (int s = 0; s < 2; ++s) {
            TeamGameRecord& r = team_game_records[s];
            r = {};
            for (int k = 0; k < 25; ++k) r.roster[k] = season_record.season_rosters[s][k];
            r.lineup = season_record.season_lineups[s];
            r.change.w922 = NO_PLAYER;
        }
        program_state = PS_TWO_HUMANS;
        outs = 0;
        inning = 1;
        batting_side = 0;
        reset_event_lists();
        for (uint16_t& c : play_record.charged) c = NO_PLAYER;
        play_record.runs = 0;
        play_record.earned_runs = 0;
        match_run_count = 0;
        reset_pitchers_of_record();
        pitcher_of_record.current[0] = pitcher_of_record.starter[0];
        pitcher_of_record.current[1] = pitcher_of_record.starter[1];
        init_pitching_line(&season_record.last_game_summary);
    }
    void TearDown() override {
        for (TeamGameRecord& r : team_game_records)
            for (PitchingLine*& p : r.pitching)
                if (p) MEM_Free(p), p = nullptr;
        LeagueTest::TearDown();
    }
    void alloc_both() {
        uint16_t stamina;
        for (int s = 0; s < 2; ++s) alloc_pitching_lines(team_game_records[s].pitching, &stamina, s, nullptr, s);
    }
    uint16_t starter(int side) { return pitcher_of_record.starter[side]; }
};

TEST_F(MatchStats, ARunChargesItsPitcherAndCountsInTheLineScore) {
    inning = 12;  // the tenth inning and later share slot 9
    score_run(0, LINEUP_MARK | 40);
    score_run(1, 41);
    EXPECT_EQ(play_record.runs, 2);
    EXPECT_EQ(play_record.earned_runs, 1);
    EXPECT_EQ(play_record.charged[0], 40);
    EXPECT_EQ(play_record.charged[1], 41 | UNEARNED_RUN);
    EXPECT_EQ(team_game_records[0].runs_by_inning[9], 2);
    EXPECT_EQ(run_lead(0), 2);
    EXPECT_EQ(match_run_count, 2u);
    swap_event_lists();
    EXPECT_EQ(event_is_set(162), 1);
    outs = 3;
    score_run(0, 42);
    EXPECT_EQ(play_record.runs, 2);
}

TEST_F(MatchStats, ALevellingRunBringsThePitchingChangeBookkeepingInLine) {
    team_game_records[1].runs_by_inning[0] = 1;
    team_game_records[0].change.b925 = 1;
    team_game_records[1].change.b925 = 1;
    team_game_records[1].change.b927 = team_game_records[1].change.b931 = 1;
    team_game_records[0].change.w918 = 9;
    score_run(0, 31);
    EXPECT_EQ(team_game_records[0].change.b932, 1);
    EXPECT_EQ(team_game_records[1].change.b927, 0);
    EXPECT_EQ(team_game_records[1].change.b931, 0);
    EXPECT_EQ(team_game_records[0].change.w918, NO_PLAYER);
}

TEST_F(MatchStats, PitchersOfRecordFollowTheLead) {
    // Side 0 leads 1-0: its pitcher is in line for the win, side 1's for the loss.
    score_run(0, starter(1));
    EXPECT_EQ(pitcher_of_record.win[0], starter(0));
    EXPECT_EQ(pitcher_of_record.loss[1], starter(1));
    // A reliever takes over for side 0; side 1 ties the game: nobody is in line.
    pitcher_of_record.current[0] = 14;
    batting_side = 1;
    score_run(0, 14);
    EXPECT_EQ(pitcher_of_record.win[0], NO_PLAYER);
    EXPECT_EQ(pitcher_of_record.loss[1], NO_PLAYER);
    // Side 0 goes ahead again: the reliever on the mound is the winning pitcher.
    batting_side = 0;
    score_run(0, 31 + 9);
    EXPECT_EQ(pitcher_of_record.win[0], 14);
}

TEST_F(MatchStats, CreditsGoToSeasonLinesOnlyInARegularSeasonGame) {
    alloc_both();
    team_game_records[0].runs_by_inning[0] = 3;
    pitcher_of_record.win[0] = starter(0);
    pitcher_of_record.loss[1] = starter(1);
    pitcher_of_record.current[0] = 14;  // a reliever finishes...
    pitcher_of_record.save_lead[0] = 1;
    roster_slot_record(14, 0)->outs = 4;  // ...with more than two outs and a save lead
    const PitchingLine* w = pitching_record_for_player(starter(0));
    const PitchingLine* l = pitching_record_for_player(starter(1));
    const PitchingLine* s = pitching_record_for_player(14);
    struct Case { uint8_t mode; bool season_done; int credited; } cases[] = {
        {GM_SEASON, false, 1}, {GM_EXHIBITION, false, 0}, {GM_NETWORK, false, 0}, {GM_SEASON, true, 0},
    };
    int expected = 0;
    for (const Case& c : cases) {
        game_mode = c.mode;
        for (int t = 0; t < CLUB_COUNT; ++t) season_record.games_played[t] = c.season_done ? 13 : 0;
        init_pitching_line(&season_record.last_game_summary);
        credit_pitcher_records();
        expected += c.credited;
        EXPECT_EQ(w->wins, expected) << int(c.mode);
        EXPECT_EQ(l->losses, expected);
        EXPECT_EQ(s->saves, expected);
        EXPECT_EQ(season_record.last_game_summary.winner, starter(0));
        EXPECT_EQ(season_record.last_game_summary.loser, starter(1));
        EXPECT_EQ(season_record.last_game_summary.saver, 14);
    }
    game_mode = GM_SIMULATED;  // the simulation keeps its own books
    init_pitching_line(&season_record.last_game_summary);
    credit_pitcher_records();
    EXPECT_EQ(season_record.last_game_summary.winner, NO_PLAYER);
}

TEST_F(MatchStats, ACompleteGameShutoutAndAPositionPlayerOfRecordLeaveTheSharedLineEmpty) {
    alloc_both();
    game_mode = GM_SEASON;
    team_game_records[0].runs_by_inning[4] = 1;
    pitcher_of_record.win[0] = starter(0);
    pitcher_of_record.loss[1] = 5;  // a position player took the loss
    credit_pitcher_records();
    EXPECT_EQ(pitching_record_for_player(starter(0))->shutouts, 1);
    EXPECT_EQ(pitching_record_for_player(starter(0))->wins, 1);
    const PitchingLine* empty = pitching_record_for_player(5);
    EXPECT_EQ(empty->losses, 0);
    EXPECT_EQ(empty, pitching_record_for_player(6));
}

TEST_F(MatchStats, CreditsSaturate) {
    alloc_both();
    game_mode = GM_SEASON;
    team_game_records[0].runs_by_inning[0] = 1;
    pitcher_of_record.win[0] = starter(0);
    PitchingLine* w = pitching_record_for_player(starter(0));
    w->wins = 255;
    credit_pitcher_records();
    EXPECT_EQ(w->wins, 255);
}

TEST_F(MatchStats, PitchingLinesOfAMatch) {
    game_mode = GM_SEASON;
    pitching_record_for_player(9)->rest = 1;
    uint16_t stamina = 0;
    alloc_pitching_lines(team_game_records[0].pitching, &stamina, 0, nullptr, 0);
    for (int k = 0; k < 25; ++k) EXPECT_EQ(team_game_records[0].pitching[k] != nullptr, has_pitcher_profile(static_cast<uint16_t>(k)) == 1);
    PitchingLine* starter_line = team_game_records[0].pitching[9];
    EXPECT_EQ(stamina, 5000);
    EXPECT_EQ(starter_line->warm_up, 8);
    EXPECT_EQ(starter_line->rest, 3);

    // A position player at the mound has no line: nothing is written through it.
    team_game_records[1].lineup.id[8] = 31 + 5;
    team_game_records[1].lineup.slot[8] = SLOT_P;
    for (int e = 0; e < 8; ++e) if (team_game_records[1].lineup.slot[e] == SLOT_P) team_game_records[1].lineup.slot[e] = 0;
    team_game_records[1].lineup.slot[9] = 0;
    alloc_pitching_lines(team_game_records[1].pitching, &stamina, 1, nullptr, 1);
    EXPECT_EQ(stamina, 10000);
}

TEST_F(MatchStats, TheDoublePlayCountReadsAndClearsTheOutsOnThePlay) {
    batting_side = 0;
    outs_on_play = 2;
    count_double_play();
    outs_on_play = 3;
    count_double_play();
    outs_on_play = 1;
    count_double_play();
    EXPECT_EQ(team_game_records[1].double_plays, 1);
    EXPECT_EQ(team_game_records[1].triple_plays, 1);
    EXPECT_EQ(outs_on_play, 0);
}

TEST(Saturating, SumsStopAtTheirMaximum) {
    EXPECT_EQ(add_u8_saturating(250, 10), 255);
    EXPECT_EQ(add_u8_saturating(254, 1), 255);
    EXPECT_EQ(add_u16_saturating(65530, 6), 65535);
    EXPECT_EQ(add_u16_saturating(1, 2), 3);
}

}  // namespace
