// Match statistics: runs and the line score, the posting of a play, the pitcher of record
// and its credits, the pitching lines of a match and the double-play count.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/platform/memory.h"
#include "league/match_stats.h"
#include "league/record_book.h"
#include "match/commentary.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"
#include "tests/support/league_env.h"

namespace {

// A season match between clubs 0 (side 0) and 1 (side 1), in play.
class MatchStats : public testenv::LeagueTest {
protected:
    // Both team records are rebuilt from the season's rosters and lineups, so a test starts from
    // the same match: side 0 at bat, first inning, nobody out and no run scored. Derived fixtures
    // call this first and then change the side, the mode or the actors.
    void SetUp() override {
        LeagueTest::SetUp();
        for (int s = 0; s < 2; ++s) {
            TeamGameRecord& r = team_game_records[s];
            r = {};
            for (int k = 0; k < 25; ++k) r.roster[k] = season_record.season_rosters[s][k];
            r.lineup = season_record.season_lineups[s];
            // The reset above leaves 0 here, and 0 is a real player id in these tests, so the
            // empty value has to be written explicitly.
            r.change.w922 = NO_PLAYER;
        }
        program_state = PS_TWO_HUMANS;
        outs = 0;
        inning = 1;
        batting_side = 0;
        reset_event_lists();
        // Only the run part of the play record is cleared here. The full reset also notes the
        // batter from batter_actor, so PostingAPlay makes that call itself once its actors exist.
        for (uint16_t& c : play_record.charged) c = NO_PLAYER;
        play_record.runs = 0;
        play_record.earned_runs = 0;
        match_run_count = 0;
        reset_pitchers_of_record();
        // The starters can be copied only after the reset above. With current equal to starter, a
        // later change to another id counts as a new pitcher, and a "change" to the starter does
        // not.
        pitcher_of_record.current[0] = pitcher_of_record.starter[0];
        pitcher_of_record.current[1] = pitcher_of_record.starter[1];
        init_pitching_line(&season_record.last_game_summary);
    }
    // The pitching lines are heap blocks owned by the global team records. They have to go here,
    // because the next SetUp overwrites the records with empty ones and would lose the pointers.
    // Null entries are normal: a test may allocate no lines, and players without a pitcher profile
    // get none.
    void TearDown() override {
        destroy_actors();
        for (TeamGameRecord& r : team_game_records)
            for (PitchingLine*& p : r.pitching)
                if (p) MEM_Free(p), p = nullptr;
        LeagueTest::TearDown();
    }
    // Gives both sides their pitching lines, which roster_slot_record() has to find in the tests
    // that write through it. The stamina result is overwritten by the second call and not used.
    void alloc_both() {
        uint16_t stamina;
        for (int s = 0; s < 2; ++s) alloc_pitching_lines(team_game_records[s].pitching, &stamina, s, nullptr, s);
    }
    uint16_t starter(int side) { return pitcher_of_record.starter[side]; }
    // The player id is written after creation because add_actor() takes only the role and the
    // action. The statistics code identifies the batter and the pitcher through this id.
    Actor* actor(uint16_t role, uint16_t player, uint16_t action = 0) {
        Actor* a = add_actor(role, action, nullptr);
        a->motion->player_id = player;
        return a;
    }
    // A runner in slot k on the base code.
    Actor* runner(int k, uint16_t player, uint8_t base_code, uint16_t action = 80) {
        // Half the base code, rounded down, is the last base reached: 2 is first, 4 is second, and
        // 5 is a runner who has left second. The default action 80 counts as being on base; action
        // 100 does not.
        runner_slots[k] = actor(ROLE_RUNNER, player, action);
        runner_slots[k]->motion->base_code = base_code;
        return runner_slots[k];
    }
};

// The first argument of score_run() marks the run as unearned, the second names the pitcher
// charged. LINEUP_MARK is stripped before the id is stored, so the first charge reads plain 40,
// while the unearned one keeps its flag: 41 | UNEARNED_RUN.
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
    // An event raised during scoring becomes readable only after the lists are swapped, so the
    // check on 162 has to follow this call.
    swap_event_lists();
    EXPECT_EQ(event_is_set(162), 1);
    // With three outs a run no longer counts: the total stays at 2.
    outs = 3;
    score_run(0, 42);
    EXPECT_EQ(play_record.runs, 2);
}

// Side 1 leads 1-0 and side 0 scores, which makes it 1-1. On that tie the scoring side gets b932
// set and w918 emptied, while the other side loses b927 and b931. The values set beforehand are
// the opposite of the expected ones, so each check shows a real change.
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

TEST_F(MatchStats, TheLineScoreOfTheHomeAndTheVisitingSide) {
    // The counts sit in different innings so that the results must be sums over the whole line
    // score.
    team_game_records[0].runs_by_inning[0] = 3, team_game_records[1].runs_by_inning[4] = 2;
    team_game_records[0].hits_by_inning[1] = 7, team_game_records[1].hits_by_inning[2] = 5;
    team_game_records[0].errors_by_inning[3] = 1;
    uint16_t rh, rv, hh, hv, eh, ev;
    // Results come in pairs, home before visitor. With side 0 visiting, home is side 1, giving
    // runs 2 and 3, hits 5 and 7, errors 0 and 1. Changing visiting_side alone swaps each pair;
    // the team records stay as they are.
    visiting_side = 0;
    get_runs_by_side(&rh, &rv, &hh, &hv, &eh, &ev);
    EXPECT_EQ(std::vector<int>({rh, rv, hh, hv, eh, ev}), std::vector<int>({2, 3, 5, 7, 0, 1}));
    visiting_side = 1;
    get_runs_by_side(&rh, &rv, &hh, &hv, &eh, &ev);
    EXPECT_EQ(std::vector<int>({rh, rv, hh, hv, eh, ev}), std::vector<int>({3, 2, 7, 5, 1, 0}));
}

// A play by club 0's batter 3 against club 1's starter 40; runners are club 0's 0, 1, 2.
class PostingAPlay : public MatchStats {
protected:
    // Ids written as 31 + k in these tests belong to club 1, so 40 is 31 + 9, the counterpart of
    // club 0's starter 9.
    static constexpr uint16_t BATTER = 3, PITCHER = 40;
    // The order matters: the pitching lines must exist before a play is posted to them, and the
    // batter must stand at the plate before the play record is reset, because the reset copies his
    // id. Counters and the record book are cleared so that tests can expect absolute values.
    void SetUp() override {
        MatchStats::SetUp();
        alloc_both();
        reset_record_book();
        batter_actor = actor(ROLE_BATTER, BATTER);
        pitcher_actor = actor(ROLE_PITCHER, PITCHER);
        at_bat_continues = 0;
        hit_by_pitch = 0;
        batter_offered = 0;
        std::memset(game_counters, 0, sizeof game_counters);
        match_hit_count = 0;
        reset_play_record();
    }
    // Both helpers return references to the lines that posting writes into. They dereference
    // without a null check, so pitcher() depends on alloc_both() having run.
    BattingLine& line(uint16_t id, int side = 0) { return *batting_line_for_player(id, side); }
    PitchingLine& pitcher() { return *roster_slot_record(PITCHER, 1); }
};

// The fields are dirtied first so that the reset has something to clear. Empty player fields
// become NO_PLAYER and empty bases -1, since 0 would name a player. The outs and the batter are
// read from the live match, and with no batter actor the batter is NO_PLAYER.
TEST_F(PostingAPlay, ANewPlayClearsTheRecordAndNotesTheBatterAndTheOuts) {
    play_record.runs = 3;
    play_record.walk = 1;
    play_record.posted = 1;
    hit_by_pitch = 1;
    outs = 2;
    reset_play_record();
    const PlayRecord& p = play_record;
    EXPECT_EQ(p.runs, 0);
    EXPECT_EQ(p.walk, 0);
    EXPECT_EQ(p.posted, 0);
    EXPECT_EQ(hit_by_pitch, 0);
    EXPECT_EQ(p.outs_before, 2);
    EXPECT_EQ(p.batter, BATTER);
    for (uint16_t id : p.scorers) EXPECT_EQ(id, NO_PLAYER);
    for (uint16_t id : p.put_outs) EXPECT_EQ(id, NO_PLAYER);
    EXPECT_EQ(p.error_fielder, NO_PLAYER);
    EXPECT_EQ(p.on_base[2], -1);
    destroy_actors();
    reset_play_record();
    EXPECT_EQ(play_record.batter, NO_PLAYER);
}

// on_base is indexed by base, not by runner slot: the runner in slot 0 with code 2 lands in
// on_base[1], and the one in slot 1 with code 5 in on_base[2]. Noting the runners also wipes the
// kept100 entries to -1, including the 7 planted here.
TEST_F(PostingAPlay, RunnersOnBaseAreNotedStandingOrRunning) {
    runner(0, 0, 2);             // on first
    runner(1, 1, 5);             // running from second
    runner(2, 2, 6, 100);        // off the field: not on base
    play_record.kept100[1] = 7;
    note_runners_on_base();
    EXPECT_EQ(play_record.on_base[1], 0);
    EXPECT_EQ(play_record.on_base[2], 1);
    EXPECT_EQ(play_record.on_base[3], -1);
    for (int32_t v : play_record.kept100) EXPECT_EQ(v, -1);
}

// Each case sets up the play record as the field code would leave it, posts it once, and compares
// the batter's and the pitcher's lines with the expected numbers. Both lines are cleared between
// cases, so the numbers are the effect of that single play.
TEST_F(PostingAPlay, EachKindOfPlayPostsIntoTheBatterAndPitcherLines) {
    // The cases fill this by position, so the order of the fields must match the rows below.
    // Fields up to doubles are the batter's; those starting with p_ are the pitcher's.
    struct Want {
        uint8_t result;
        uint16_t pa, ab, h;
        uint8_t bb, hbp, hr, rbi, sac;
        uint16_t singles;
        uint8_t doubles;
        uint16_t p_hits;
        uint8_t p_runs, p_earned, p_bb, p_hbp;
        uint16_t p_k;
    };
    struct Case {
        const char* name;
        std::function<void(PlayRecord&)> play;
        Want want;
    };
    // Uses the run count as the next free index, so scorers[k] and charged[k] describe the same
    // run. The flag on the charge decides whether the run is also earned.
    const auto scored = [](PlayRecord& p, uint16_t id, uint16_t charged) {
        p.scorers[p.runs] = id;
        p.charged[p.runs] = charged;
        ++p.runs;
        if (!(charged & UNEARNED_RUN)) ++p.earned_runs;
    };
    const Case cases[] = {
        {"walk", [&](PlayRecord& p) { p.walk = 1; runner(0, BATTER, 2); },
         {PR_WALK, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"hit by pitch", [&](PlayRecord&) { hit_by_pitch = 1; runner(0, BATTER, 2); },
         {PR_HIT_BY_PITCH, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"sacrifice bunt", [&](PlayRecord& p) { p.bunt = p.in_play = p.runner_advanced = 1; p.batter_outs = 1; },
         {PR_OUT, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bunt and a runner out", [&](PlayRecord& p) {
             // The second out on the bases costs the batter the sacrifice: compared with the plain
             // bunt above, the at-bat becomes 1 and the sacrifice 0.
             p.bunt = p.in_play = p.runner_advanced = 1; p.batter_outs = 1; p.runner_outs = 1; },
         {PR_OUT, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"sacrifice fly", [&](PlayRecord& p) {
             // A caught fly that brings in a runner is a sacrifice: no at-bat, one run batted in,
             // one earned run. The result code reports the run rather than the out.
             p.in_play = 1; p.caught_fly = 1; p.batter_outs = 1; scored(p, 2, PITCHER); },
         {PR_ONE_RUN, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0}},
        {"fly out while the runner steals home", [&](PlayRecord& p) {
             // Player 2 is both scorer and stealer, so the fly did not bring him in: the sacrifice
             // goes and the at-bat counts. The run batted in stays at 1.
             p.in_play = 1; p.caught_fly = 1; p.batter_outs = 1; scored(p, 2, PITCHER); p.stealers[0] = 2; },
         {PR_ONE_RUN, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0}},
        {"caught stealing for the third out", [&](PlayRecord& p) { p.no_plate_appearance = 1; p.runner_outs = 1; },
         {PR_OTHER, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bases-loaded home run", [&](PlayRecord& p) {
             p.home_run = 1; p.in_play = 1; p.batter_reached = 1;
             // The batter is the fourth scorer, so he drives in four runs including his own. Four
             // runs scored, yet the result is PR_HOME_RUN and not a code for the number of runs.
             for (uint16_t id : {uint16_t{0}, uint16_t{1}, uint16_t{2}, BATTER}) scored(p, id, PITCHER);
             runner(0, BATTER, 8, 66); },
         {PR_HOME_RUN, 1, 1, 1, 0, 0, 1, 4, 0, 0, 0, 1, 4, 4, 0, 0, 0}},
        {"reached on an error", [&](PlayRecord& p) {
             // Reaching base on an error costs an at-bat and gives no hit to the batter or against
             // the pitcher.
             p.in_play = p.batter_reached = 1; p.error = 1; p.error_fielder = 31 + 4; runner(0, BATTER, 2); },
         {PR_OTHER, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"single driving in an unearned run", [&](PlayRecord& p) {
             // The unearned flag affects only the pitcher's earned runs: he is charged 1 run and 0
             // earned, while the batter still gets the single and the run batted in.
             p.in_play = p.batter_reached = 1; scored(p, 2, PITCHER | UNEARNED_RUN); runner(0, BATTER, 2); },
         {PR_ONE_RUN, 1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0}},
        {"double", [&](PlayRecord& p) { p.in_play = p.batter_reached = 1; runner(0, BATTER, 5); },
         {PR_DOUBLE, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"fielder's choice: no hit, no double", [&](PlayRecord& p) {
             // The result code follows the base the batter reached, and code 4 is second, hence
             // PR_DOUBLE. no_hit keeps the hit and the double out of both lines.
             p.in_play = p.batter_reached = 1; p.no_hit = 1; p.runner_outs = 1; runner(0, BATTER, 4); },
         {PR_DOUBLE, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"strikeout swinging", [&](PlayRecord& p) { p.strikeout = 1; p.batter_outs = 1; batter_offered = 1; },
         {PR_STRIKEOUT_SWINGING, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"strikeout looking", [&](PlayRecord& p) { p.strikeout = 1; p.batter_outs = 1; },
         {PR_STRIKEOUT, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"the 256th run batted in", [&](PlayRecord& p) {
             // The preset survives because the play runs after the lines are cleared. Two more
             // runs would make 254 + 2 = 256, which does not fit in a byte, so the count must stop
             // at 255.
             line(BATTER).rbi = 254; p.in_play = p.batter_reached = 1; runner(0, BATTER, 2);
             scored(p, 1, PITCHER); scored(p, 2, PITCHER); },
         {PR_TWO_RUNS, 1, 1, 1, 0, 0, 0, 255, 0, 1, 0, 1, 2, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the runners of the previous case, which would otherwise still be on base. The
        // batter has to be created again before the play record is reset, as the reset takes his
        // id.
        destroy_actors();
        pitcher_actor = actor(ROLE_PITCHER, PITCHER);
        batter_actor = actor(ROLE_BATTER, BATTER);
        clear_batting_stat_rows();
        reset_pitching_line(&pitcher());
        hit_by_pitch = batter_offered = 0;
        // Also clears the posted mark of the previous case; without that, this case would not be
        // posted. It clears hit_by_pitch too, so the play must set its flags afterwards.
        reset_play_record();
        c.play(play_record);
        record_play_statistics();
        const BattingLine& b = line(BATTER);
        const PitchingLine& p = pitcher();
        const Want& w = c.want;
        EXPECT_EQ(b.result, w.result);
        EXPECT_EQ(std::vector<int>({b.plate_appearances, b.at_bats, b.hits, b.walks, b.hit_by_pitch, b.home_runs,
                                    b.rbi, b.sacrifices, b.singles, b.doubles}),
                  std::vector<int>({w.pa, w.ab, w.h, w.bb, w.hbp, w.hr, w.rbi, w.sac, w.singles, w.doubles}));
        EXPECT_EQ(std::vector<int>({p.hits, p.runs, p.earned_runs, p.walks, p.hit_batsmen, p.strikeouts}),
                  std::vector<int>({w.p_hits, w.p_runs, w.p_earned, w.p_bb, w.p_hbp, w.p_k}));
    }
}

// Side 0 bats, so the run and the steal go to club 0's lines and the fielding credits to club 1's.
// Inning 3 is index 2 in the errors by inning, and the run raises side 1's runs_against from 1 to
// 2.
TEST_F(PostingAPlay, ScorersStealersFieldersAndTheErrorGoToTheirSides) {
    inning = 3;
    team_game_records[1].runs_against = 1;
    runner(0, BATTER, 2);
    PlayRecord& p = play_record;
    p.in_play = p.batter_reached = 1;
    p.scorers[0] = 2, p.charged[0] = PITCHER, p.runs = 1;
    p.stealers[0] = 1;
    p.put_outs[0] = 31 + 5;
    p.assists[0] = 31 + 4, p.assists[1] = 31 + 3;
    p.chance = 31 + 4;
    p.error = 1, p.error_fielder = 31 + 6;
    record_play_statistics();
    EXPECT_EQ(line(2).runs, 1);
    EXPECT_EQ(line(1).stolen_bases, 1);
    EXPECT_EQ(line(31 + 5, 1).put_outs, 1);
    EXPECT_EQ(line(31 + 4, 1).assists, 1);
    EXPECT_EQ(line(31 + 3, 1).assists, 1);
    EXPECT_EQ(line(31 + 4, 1).chances, 1);
    EXPECT_EQ(line(31 + 6, 1).errors, 1);
    EXPECT_EQ(team_game_records[1].errors_by_inning[2], 1);
    EXPECT_EQ(team_game_records[1].runs_against, 2);
    EXPECT_EQ(line(BATTER).hits, 0);  // the error takes the hit away

    // With an out on the play the error is not charged.
    destroy_actors();
    pitcher_actor = actor(ROLE_PITCHER, PITCHER);
    reset_play_record();
    // The out on the bases keeps the error from being charged, so the fielder's count stays at the
    // 1 left by the first play.
    play_record.error = 1, play_record.error_fielder = 31 + 6, play_record.runner_outs = 1;
    record_play_statistics();
    EXPECT_EQ(line(31 + 6, 1).errors, 1);
}

TEST_F(PostingAPlay, AHitCountsInTheLineScoreAndForTheCommentary) {
    // Inning 2 is index 1 in the hits by inning. The counters start at zero in SetUp, so a value
    // of 1 below means the hit moved each of them by exactly one.
    inning = 2;
    outs = 2;
    game_counters[4] = 2;
    runner(0, BATTER, 2);
    play_record.in_play = play_record.batter_reached = 1;
    record_play_statistics();
    EXPECT_EQ(team_game_records[0].hits_by_inning[1], 1);
    EXPECT_EQ(match_hit_count, 1);
    EXPECT_EQ(game_counters[2], 1u);
    EXPECT_EQ(game_counters[1], 1u);
    EXPECT_EQ(game_counters[3], 1u);

    pitcher().hits = 255;  // a pitcher's hits allowed stop at 255
    // The first play is already posted, so a new one is needed. Otherwise the next call would post
    // no hit and the 255 would prove nothing.
    reset_play_record();
    play_record.in_play = play_record.batter_reached = 1;
    record_play_statistics();
    EXPECT_EQ(pitcher().hits, 255);
}

TEST_F(PostingAPlay, APlayIsPostedOnceAndItsPitchesAreOfferedEachTime) {
    runner(0, BATTER, 2);
    play_record.in_play = play_record.batter_reached = 1;
    play_record.pitches = 9;
    record_play_statistics();
    // The second call finds the play marked as posted, so the hit and the plate appearance stay at
    // 1 instead of doubling.
    record_play_statistics();
    EXPECT_EQ(line(BATTER).hits, 1);
    EXPECT_EQ(line(BATTER).plate_appearances, 1);
    EXPECT_EQ(record_book.most_pitches, 9);
    EXPECT_EQ(record_book.most_pitches_holder, BATTER);

    // A plate appearance that goes on posts nothing for the batter.
    reset_play_record();
    // The batter's plate appearances stay at the 1 from the first play, but the strikeout still
    // reaches the pitcher's line.
    at_bat_continues = 1;
    play_record.strikeout = 1;
    record_play_statistics();
    EXPECT_EQ(line(BATTER).plate_appearances, 1);
    EXPECT_EQ(pitcher().strikeouts, 1);
}

// The record is found from the pitcher actor's id on the side that is not batting, here side 1. An
// id from the other club or a missing actor gives null, so callers have to check for it.
TEST_F(PostingAPlay, TheCurrentPitchersLineIsTheFieldingSides) {
    EXPECT_EQ(current_pitcher_record(), roster_slot_record(PITCHER, 1));
    pitcher_actor->motion->player_id = 5;  // a club 0 player: not on the fielding side
    EXPECT_EQ(current_pitcher_record(), nullptr);
    destroy_actors();
    EXPECT_EQ(current_pitcher_record(), nullptr);
}

TEST_F(MatchStats, PitchersOfRecordFollowTheLead) {
    // Side 0 leads 1-0: its pitcher is in line for the win, side 1's for the loss.
    score_run(0, starter(1));
    EXPECT_EQ(pitcher_of_record.win[0], starter(0));
    EXPECT_EQ(pitcher_of_record.loss[1], starter(1));
    // A reliever takes over for side 0; side 1 ties the game: nobody is in line.
    pitcher_of_record.current[0] = 14;
    batting_side = 1;
    // The score is now 1-1, and a tie clears both the win and the loss.
    score_run(0, 14);
    EXPECT_EQ(pitcher_of_record.win[0], NO_PLAYER);
    EXPECT_EQ(pitcher_of_record.loss[1], NO_PLAYER);
    // Side 0 goes ahead again: the reliever on the mound is the winning pitcher.
    batting_side = 0;
    // At 2-1 the win goes to whoever is current when the lead is taken. That is 14, although the
    // starter held it at 1-0.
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
    // These are the season lines, separate from the match lines that roster_slot_record() returns.
    // The pointers are kept across the cases, so the counts accumulate.
    const PitchingLine* w = pitching_record_for_player(starter(0));
    const PitchingLine* l = pitching_record_for_player(starter(1));
    const PitchingLine* s = pitching_record_for_player(14);
    // Only the first case credits the season lines: a season game in an unfinished season. The
    // others must leave the counts at 1, which is why expected is a running sum.
    struct Case { uint8_t mode; bool season_done; int credited; } cases[] = {
        {GM_SEASON, false, 1}, {GM_EXHIBITION, false, 0}, {GM_NETWORK, false, 0}, {GM_SEASON, true, 0},
    };
    int expected = 0;
    for (const Case& c : cases) {
        game_mode = c.mode;
        // Thirteen games played by every club makes the season count as finished.
        for (int t = 0; t < CLUB_COUNT; ++t) season_record.games_played[t] = c.season_done ? 13 : 0;
        // Emptied before each case so that the three names checked below must come from this call.
        // The summary is filled in all four cases, even when the season lines are left alone.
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

// The starter is still current and side 1 has no run, so the 1-0 win is also a shutout. Player 5
// has no pitching line, and lookups for such players return one shared line, the same for 5 and 6.
// A loss written there would show up for both, so crediting must skip it.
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

// Side 0 fields (side 1 bats); its starter is 9 and 14 a reliever of club 0.
class PitchingChange : public MatchStats {
protected:
    // Side 1 bats, so the pitcher changes concern side 0. The mode is set to a season game because
    // a simulated one ignores pitcher changes. No pitcher actor is created here; change_to() does
    // that on first use.
    void SetUp() override {
        MatchStats::SetUp();
        alloc_both();
        game_mode = GM_SEASON;
        batting_side = 1;
        reset_play_record();
    }
    // Reuses the same actor and swaps only its player id; note_pitcher_change() then has to notice
    // that the id differs from the current pitcher of record.
    void change_to(uint16_t id) {
        if (!pitcher_actor) pitcher_actor = actor(ROLE_PITCHER, id);
        pitcher_actor->motion->player_id = id;
        note_pitcher_change();
    }
};

TEST_F(PitchingChange, AStarterWhoLeavesEarlyLosesTheWinToThePitcherOnTheMound) {
    inning = 5, outs = 1;
    team_game_records[0].runs_by_inning[0] = 2;
    pitcher_of_record.win[0] = starter(0);
    // 14 outs is one short of the 15, five full innings, that a starter needs to keep the win.
    roster_slot_record(starter(0), 0)->outs = 14;
    change_to(14);
    EXPECT_EQ(pitcher_of_record.win[0], NO_PLAYER);
    EXPECT_EQ(pitcher_of_record.current[0], 14);
    EXPECT_EQ(pitcher_of_record.finisher[0], starter(0));
    // The win is empty at this point, so crediting gives it to the current pitcher, 14.
    credit_pitcher_records();
    EXPECT_EQ(season_record.last_game_summary.winner, 14);
    EXPECT_EQ(pitching_record_for_player(14)->wins, 1);
    EXPECT_EQ(pitching_record_for_player(starter(0))->wins, 0);
}

TEST_F(PitchingChange, AStarterWithFifteenOutsKeepsTheWinAndTheRelieverSaves) {
    team_game_records[0].runs_by_inning[0] = 3;
    pitcher_of_record.win[0] = starter(0);
    // 21 outs is past the 15 needed, so the change leaves the win in place. Leading by 3, the
    // reliever enters with a save lead, and his 6 outs then earn the save.
    roster_slot_record(starter(0), 0)->outs = 21;
    change_to(14);
    EXPECT_EQ(pitcher_of_record.win[0], starter(0));
    EXPECT_EQ(pitcher_of_record.save_lead[0], 1);
    roster_slot_record(14, 0)->outs = 6;
    credit_pitcher_records();
    EXPECT_EQ(season_record.last_game_summary.winner, starter(0));
    EXPECT_EQ(season_record.last_game_summary.saver, 14);
}

TEST_F(PitchingChange, SaveLeadAndTyingRunByTheLeadAndTheRunnersOn) {
    // The cases fit two rules. save_lead is set when the lead is 3 or less, whatever the runners,
    // and also when trailing. tying_run is set when the lead minus the runners on is 2 or less: 4
    // with two on gives 2 and sets it, 5 with two on gives 3 and does not.
    struct Case { int lead; int runners; uint8_t save_lead, tying_run; } cases[] = {
        {3, 0, 1, 0}, {4, 0, 0, 0}, {-2, 0, 1, 1}, {5, 2, 0, 0}, {4, 2, 0, 1}, {2, 0, 1, 1},
    };
    uint16_t next = 14;
    for (const Case& c : cases) {
        std::memset(team_game_records[0].runs_by_inning, 0, 10);
        std::memset(team_game_records[1].runs_by_inning, 0, 10);
        if (c.lead > 0) team_game_records[0].runs_by_inning[0] = static_cast<uint8_t>(c.lead);
        else team_game_records[1].runs_by_inning[0] = static_cast<uint8_t>(-c.lead);
        for (int k = 0; k < 4; ++k) runner_slots[k] = nullptr;
        // Puts the runners on first and second with codes 2 and 4, using ids of club 1, the
        // batting side.
        for (int k = 0; k < c.runners; ++k) runner(k, static_cast<uint16_t>(31 + k), static_cast<uint8_t>(2 + 2 * k));
        change_to(next);
        // Alternates between two relievers, because a change to the pitcher already on the mound
        // is ignored and would leave the flags of the previous case.
        next = next == 14 ? 15 : 14;
        EXPECT_EQ(pitcher_of_record.save_lead[0], c.save_lead) << c.lead << " " << c.runners;
        EXPECT_EQ(pitcher_of_record.tying_run[0], c.tying_run) << c.lead << " " << c.runners;
    }
}

// The starter leaves without an out in the first inning, so the finisher moves to 14, whereas a
// later change leaves it with the starter. That lets 14 be credited with the shutout as well as
// the win.
TEST_F(PitchingChange, AFirstInningReplacementBeforeAnOutCanThrowTheShutout) {
    inning = 1, outs = 0;
    change_to(14);
    EXPECT_EQ(pitcher_of_record.finisher[0], 14);
    team_game_records[0].runs_by_inning[3] = 1;
    credit_pitcher_records();
    EXPECT_EQ(pitching_record_for_player(14)->shutouts, 1);
    EXPECT_EQ(pitching_record_for_player(14)->wins, 1);
}

TEST_F(PitchingChange, NothingChangesOutsidePlayInASimulatedGameOrForTheSamePitcher) {
    const PitcherOfRecord before = pitcher_of_record;
    // Compares the whole structure byte by byte, so a change to any field on either side would be
    // seen.
    auto unchanged = [&] { return std::memcmp(&before, &pitcher_of_record, sizeof before) == 0; };
    change_to(starter(0));  // the pitcher already on the mound
    EXPECT_TRUE(unchanged());
    change_to(NO_PLAYER);
    EXPECT_TRUE(unchanged());
    game_mode = GM_SIMULATED;
    change_to(14);
    EXPECT_TRUE(unchanged());
    // Restored so that the program state alone is what blocks the next change.
    game_mode = GM_SEASON;
    program_state = PS_FRONT_END;
    change_to(14);
    EXPECT_TRUE(unchanged());
}

TEST_F(MatchStats, CreditsSaturate) {
    alloc_both();
    game_mode = GM_SEASON;
    team_game_records[0].runs_by_inning[0] = 1;
    pitcher_of_record.win[0] = starter(0);
    PitchingLine* w = pitching_record_for_player(starter(0));
    // Preset to the maximum, so one more win must leave the count at 255.
    w->wins = 255;
    credit_pitcher_records();
    EXPECT_EQ(w->wins, 255);
}

TEST_F(MatchStats, PitchingLinesOfAMatch) {
    game_mode = GM_SEASON;
    // Set before the allocation, because the stamina and the rest checked below are those of a
    // starter in this state.
    pitching_record_for_player(9)->rest = 1;
    uint16_t stamina = 0;
    alloc_pitching_lines(team_game_records[0].pitching, &stamina, 0, nullptr, 0);
    // A line exists exactly for the players with a pitcher profile. Slot k can be used as the
    // player id here because the roster is club 0's.
    for (int k = 0; k < 25; ++k) EXPECT_EQ(team_game_records[0].pitching[k] != nullptr, has_pitcher_profile(static_cast<uint16_t>(k)) == 1);
    PitchingLine* starter_line = team_game_records[0].pitching[9];
    EXPECT_EQ(stamina, 5000);
    EXPECT_EQ(starter_line->warm_up, 8);
    EXPECT_EQ(starter_line->rest, 3);

    // A position player at the mound has no line: nothing is written through it.
    team_game_records[1].lineup.id[8] = 31 + 5;
    team_game_records[1].lineup.slot[8] = SLOT_P;
    // Takes the pitcher's position away from the other lineup entries, so entry 8, a position
    // player, is the only one left at the mound.
    for (int e = 0; e < 8; ++e) if (team_game_records[1].lineup.slot[e] == SLOT_P) team_game_records[1].lineup.slot[e] = 0;
    team_game_records[1].lineup.slot[9] = 0;
    alloc_pitching_lines(team_game_records[1].pitching, &stamina, 1, nullptr, 1);
    // stamina still held 5000 from the first call, so 10000 must have been written by this one,
    // even though the pitcher has no line.
    EXPECT_EQ(stamina, 10000);
}

// The plays are credited to side 1, which is in the field. Two outs count as a double play, three
// as a triple play and not also as a double, and one as neither. The outs are set again before
// each call because counting clears them.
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

// 250 + 10 would be 260 and stops at 255, and 65530 + 6 would be 65536 and stops at 65535. 254 + 1
// reaches the maximum exactly, and 1 + 2 shows that smaller sums are left alone.
TEST(Saturating, SumsStopAtTheirMaximum) {
    EXPECT_EQ(add_u8_saturating(250, 10), 255);
    EXPECT_EQ(add_u8_saturating(254, 1), 255);
    EXPECT_EQ(add_u16_saturating(65530, 6), 65535);
    EXPECT_EQ(add_u16_saturating(1, 2), 3);
}

}  // namespace
