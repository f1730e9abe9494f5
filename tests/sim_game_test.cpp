// The statistical simulation: runners, outs and their credits on scripted draws, the
// tie-break weights, refused pitching changes, the simulation's pitching credits, and
// whole games that never end level.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "frontend/next_game.h"
#include "league/players.h"
#include "league/sim_game.h"
#include "tests/support/sim_env.h"

namespace {

// Runs the statistical simulation's steps on a prepared game state and checks the runners, outs
// and player lines they change. Side 1 bats and side 0 fields, with both starters, the fielders
// and the pitcher's weights set up before a test begins. Chance is controlled through the global
// rng_seed: a test searches for a seed that gives the wanted outcome, sets it and then runs the
// real step. The simulation also writes to global team and season records, so the checks read
// those as well as the state.
class Sim : public testenv::SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        sim_clear(&s);
        visiting_side = 1;
        batting_side = 1;  // side 1 bats, side 0 fields
        for (int side = 0; side < 2; ++side) {
            const int16_t p = lineup_player_at_position(side == 0 ? 0 : 1, SLOT_P, side);
            set_sim_pitcher(&s, side, static_cast<uint16_t>(p));
        }
        // The weights come from side 0's pitcher because side 1 is at bat.
        int w[3];
        pitcher_weights(s.pitcher[0], w);
        s.walk_weight = w[0], s.hit_weight = w[1], s.strikeout_weight = w[2];
        const TeamLineup& field = season_record.season_lineups[0];
        // Turns the line-up round, from entry to position into position to player. Entries whose
        // slot is 9 or more have no place in the field and are skipped.
        for (int e = 0; e < 9; ++e)
            if (field.slot[e] < 9) s.fielder[field.slot[e]] = field.id[e];
        // Set after the loop, so the starter chosen above stands at SIM_P whatever the line-up put
        // there.
        s.fielder[SIM_P] = s.pitcher[0];
    }
    // The batting side's players in line-up order.
    uint16_t hitter(int entry) const { return season_record.season_lineups[1].id[entry]; }
    // These helpers return references into the live records, so a check sees what the step has
    // just written.
    BattingLine& line(uint16_t id, int side) { return *batting_line_for_player(id, side); }
    BattingLine& fielder_line(int slot) { return line(s.fielder[slot], 0); }
    PitchingLine& pitcher_line() { return *roster_slot_record(s.pitcher[0], 0); }
    // A seed whose draws make the step do what the test wants: the step runs on a copy.
    uint16_t seed_where(const std::function<bool(SimState&)>& step) {
        // Seed 0 is not tried. The search changes rng_seed as it goes, so the caller has to assign
        // the returned seed before running the real step.
        for (uint32_t seed = 1; seed < 65536; ++seed) {
            rng_seed = static_cast<uint16_t>(seed);
            SimState copy = s;
            // The steps also write to the global team records. Putting both back after a trial
            // keeps its counts, such as a double play, out of the next trial and out of the real
            // run.
            const TeamGameRecord saved[2] = {team_game_records[0], team_game_records[1]};
            const bool ok = step(copy);
            team_game_records[0] = saved[0];
            team_game_records[1] = saved[1];
            if (ok) return static_cast<uint16_t>(seed);
        }
        // The failure is recorded but does not stop the test, so a seed still has to be returned.
        ADD_FAILURE() << "no seed";
        return 1;
    }
    SimState s;
};

TEST_F(Sim, ASingleWithRunnersOnFirstAndThirdMovesOnlyTheForcedRunner) {
    // Index 0 holds the batter and 1 to 3 the bases. The single pushes the batter to first and the
    // runner there to second; third is not forced, so no run scores.
    s.base[0] = hitter(0), s.base[1] = hitter(1), s.base[3] = hitter(2);
    EXPECT_EQ(advance_runners(&s, 0, 1, true), 0);
    EXPECT_EQ(s.base[1], hitter(0));
    EXPECT_EQ(s.base[2], hitter(1));
    EXPECT_EQ(s.base[3], hitter(2));
    // A home run clears the bases: every runner scores, each with a run batted in.
    s.base[0] = hitter(3);
    // With the bases filled by the single, the batter and three runners make four runs, which is
    // also his count of runs batted in.
    EXPECT_EQ(advance_runners(&s, 0, 4, true), 4);
    EXPECT_EQ(line(hitter(3), 1).rbi, 4);
    EXPECT_EQ(runners_on(&s), 0);
    EXPECT_EQ(s.half_runs, 4);
}

TEST_F(Sim, ABasesLoadedWalkForcesInARunWithoutARunBattedIn) {
    s.base[1] = hitter(1), s.base[2] = hitter(2), s.base[3] = hitter(3);
    s.base[0] = hitter(0);
    // The trial asks only for the outcome class. The seed carries over because plate_appearance,
    // started from the same seed, must draw the same class.
    rng_seed = seed_where([](SimState& c) { return outcome_class(&c) == SO_WALK; });
    plate_appearance(&s);
    EXPECT_EQ(line(hitter(0), 1).walks, 1);
    EXPECT_EQ(line(hitter(0), 1).at_bats, 0);
    EXPECT_EQ(line(hitter(0), 1).rbi, 0);
    EXPECT_EQ(line(hitter(3), 1).runs, 1);
    EXPECT_EQ(pitcher_line().walks, 1);
    EXPECT_EQ(pitcher_line().earned_runs, 1);
    EXPECT_EQ(s.half_runs, 1);
    // The batter takes first and two runners move up one base, so three are still on after hitter
    // 3 has scored.
    EXPECT_EQ(runners_on(&s), 3);
}

TEST_F(Sim, AGroundBallDoublePlayCreditsFirstThenSecond) {
    s.base[0] = hitter(0), s.base[1] = hitter(1);
    int fielder = -1;
    // Two outs from one ground ball can only be the double play, as the state starts with none.
    rng_seed = seed_where([&](SimState& c) {
        outs_in_play(&c, SO_GROUND_OUT);
        return c.outs == 2;
    });
    // Kept because the rehearsal below and the real call both have to start from this seed, and
    // drawing moves rng_seed on.
    const uint16_t seed = rng_seed;
    {
        // The fielder the play goes to: the draws after the out count.
        SimState c = s;
        rng_seed = seed;
        // Uses up the draw that comes before the choice of fielder, so that ball_fielder meets the
        // same random number as it will inside outs_in_play.
        rand16();
        int bases;
        fielder = ball_fielder(&c, false, &bases);
        rng_seed = seed;
    }
    // A ball fielded by the first baseman would mix his fielding credits with those for covering
    // the base, and the counts below would not hold.
    ASSERT_NE(fielder, SIM_1B);
    outs_in_play(&s, SO_GROUND_OUT);
    EXPECT_EQ(s.outs, 2);
    EXPECT_EQ(runners_on(&s), 0);
    EXPECT_EQ(fielder_line(SIM_1B).put_outs, 1);
    // First base makes the put-out on the batter, then gets an assist for the throw to second,
    // where the other put-out is made.
    EXPECT_EQ(fielder_line(SIM_1B).assists, 1);
    EXPECT_EQ(fielder_line(SIM_2B).put_outs, 1);
    EXPECT_EQ(fielder_line(fielder).assists, 1);  // on the out at first
    EXPECT_EQ(fielder_line(fielder).chances, 1);
    EXPECT_EQ(team_game_records[0].double_plays, 1);
    EXPECT_EQ(team_game_records[0].pitcher_outs, 2);
}

TEST_F(Sim, ATwoOutSacrificeScoresTheRunnerBeforeTheThirdOut) {
    s.outs = 2;
    s.base[0] = hitter(0), s.base[3] = hitter(3);
    // As with the walk, only the class is searched for; plate_appearance then has to reach it from
    // the same seed.
    rng_seed = seed_where([](SimState& c) { return outcome_class(&c) == SO_SACRIFICE; });
    plate_appearance(&s);
    EXPECT_EQ(s.outs, 3);
    EXPECT_EQ(s.half_runs, 1);
    EXPECT_EQ(line(hitter(0), 1).sacrifices, 1);
    EXPECT_EQ(line(hitter(0), 1).at_bats, 0);
    EXPECT_EQ(line(hitter(0), 1).rbi, 1);
    EXPECT_EQ(line(hitter(3), 1).runs, 1);
}

TEST_F(Sim, TheTieBreakTiltsTheWeightsAgainstTheMarkedSide) {
    s.base[0] = hitter(0);
    int plain[9], against_batters[9], against_pitchers[9];
    outcome_weights(&s, plain);
    s.marked_side = 1;  // the batting side
    outcome_weights(&s, against_batters);
    s.marked_side = 0;  // the fielding side
    outcome_weights(&s, against_pitchers);
    // Classes from SO_CAUGHT on are raised when the batting side is marked, the earlier ones when
    // the fielding side is. A raw weight of 20 gives 40 unmarked, 120 in the first case (600 /
    // 100) and 50 in the second (250 / 100). The tolerances allow for integer division.
    for (int i = 0; i < 9; ++i) {
        const int raw2 = plain[i];  // x 200 / 100 at full energy
        if (i >= SO_CAUGHT) {
            EXPECT_NEAR(against_batters[i], raw2 * 3, 3) << i;  // 600 / 100
            EXPECT_EQ(against_pitchers[i], raw2) << i;
        } else {
            EXPECT_EQ(against_batters[i], raw2) << i;
            EXPECT_NEAR(against_pitchers[i], raw2 * 5 / 4, 2) << i;  // 250 / 100
        }
    }
}

TEST_F(Sim, PitchingChangesAreRefusedForUsedPitchersAndAFullList) {
    const uint16_t current = s.pitcher[0];
    EXPECT_TRUE(pitcher_already_used(&s, current));
    EXPECT_TRUE(pitcher_already_used(&s, s.pitcher[1]));
    // The mask leaves the bare id, the form in which the used lists hold pitchers.
    const uint16_t reliever = season_record.season_rosters[0][14] & PLAYER_ID_MASK;
    EXPECT_FALSE(pitcher_already_used(&s, reliever));
    s.used[1][0] = {reliever, 3, 1};
    s.used_count[1] = 1;
    EXPECT_TRUE(pitcher_already_used(&s, reliever));  // either side's list
    // A full list refuses any change: the pitcher stays and is credited his three outs.
    s.used_count[0] = USED_PITCHER_LIMIT - 1;
    inning = 9;
    s.energy[0] = 50;
    // Runs the bullpen script alone to learn where the seed stands afterwards. The change below
    // starts from 777 too, so an equal end seed shows that it drew nothing beyond the script.
    const uint16_t seed_after_script = [&] {
        rng_seed = 777;
        run_bullpen_script(current_batter_id(), current, 1);
        return rng_seed;
    }();
    rng_seed = 777;
    sim_pitching_change(&s);
    EXPECT_EQ(s.pitcher[0], current);
    EXPECT_EQ(pitcher_line().outs, 3);
    EXPECT_EQ(rng_seed, seed_after_script);  // no draw for the outs
}

TEST_F(Sim, TheBullpenScriptsDecisions) {
    const uint16_t starter = s.pitcher[0];
    uint16_t reliever = NO_PLAYER;
    // There is no break, so the last pitcher on the roster with this position code is taken.
    for (uint16_t id : season_record.season_rosters[0])
        if (is_player_id(id) && player_position_code(player_of(id).bytes) == POS_RP1) reliever = id & PLAYER_ID_MASK;
    ASSERT_NE(reliever, NO_PLAYER);
    // A negative result means keep the pitcher and has no player to look up, so it is passed on as
    // -1.
    auto code_of = [](int32_t id) { return id < 0 ? -1 : int(player_position_code(player_of(uint16_t(id)).bytes)); };
    struct Case { const char* what; uint16_t pitcher; int inning, lead, tired; int want; };  // -1 keep, 0 any, 17 closer
    const Case cases[] = {
        {"starter in the sixth", starter, 6, 0, 0, -1},
        {"tired starter in the fifth", starter, 5, 0, 1, 0},
        {"starter in the seventh", starter, 7, 2, 0, 0},
        {"starter, ninth, one-run lead", starter, 9, 1, 0, 17},
        {"fresh reliever in the eighth", reliever, 8, 1, 0, -1},
        {"tired reliever in the eighth", reliever, 8, 1, 1, 0},
        {"reliever, ninth, two-run lead", reliever, 9, 2, 0, 17},
        {"reliever, ninth, five-run lead", reliever, 9, 5, 0, -1},
        {"reliever, ninth, behind", reliever, 9, -1, 0, -1},
    };
    for (const Case& c : cases) {
        inning = static_cast<uint8_t>(c.inning);
        // Runs left from the case before would change the lead, so both sides' innings are cleared
        // first.
        std::memset(team_game_records[0].runs_by_inning, 0, 10);
        std::memset(team_game_records[1].runs_by_inning, 0, 10);
        // The lead is side 0's. A lead of 2 becomes two first-inning runs for side 0, and -1
        // becomes one run for side 1.
        team_game_records[c.lead >= 0 ? 0 : 1].runs_by_inning[0] = static_cast<uint8_t>(c.lead >= 0 ? c.lead : -c.lead);
        const int32_t r = run_bullpen_script(hitter(0), c.pitcher, c.tired);
        if (c.want < 0) {
            EXPECT_EQ(r, -1) << c.what;
        } else if (c.want == 0) {
            // Any code from POS_RP1 up will do, as the script's pick is partly a matter of chance.
            EXPECT_GE(code_of(r), POS_RP1) << c.what;
        } else {
            // The 17 in the table is only a marker that leads here; either closer code is
            // accepted.
            EXPECT_TRUE(code_of(r) == POS_CL1 || code_of(r) == POS_CL2) << c.what << " " << code_of(r);
        }
    }
}

TEST_F(Sim, TheSimulationsCreditsGoToTheRightPitchers) {
    const uint16_t a = s.pitcher[0], b = season_record.season_rosters[0][14] & PLAYER_ID_MASK,
                   c = season_record.season_rosters[0][17] & PLAYER_ID_MASK, l = s.pitcher[1];
    // Reads the season's lines, not the game's, so credits from both games below add up in the
    // same records.
    auto season = [](uint16_t id) -> PitchingLine& { return *pitching_record_for_player(id); };
    // Side 0 wins 4-2: its starter left level in the seventh, the reliever ahead in the ninth.
    s.runs[0] = 4, s.runs[1] = 2;
    s.used[0][0] = {a, 6, 1}, s.used[0][1] = {b, 8, 0}, s.used[0][2] = {c, 9, 0};
    s.used_count[0] = 3;
    s.used[1][0] = {l, 9, 2};
    s.used_count[1] = 1;
    credit_sim_pitchers(&s);
    EXPECT_EQ(season(b).wins, 1);  // he took over with the score level
    EXPECT_EQ(season(a).wins, 0);
    EXPECT_EQ(season(c).saves, 1);
    EXPECT_EQ(season(l).losses, 1);
    // A complete-game shutout.
    SimState t;
    // A fresh state keeps the first game's runs and used lists out of the second. The season lines
    // do carry over: pitcher l already has his loss when he earns this win.
    sim_clear(&t);
    t.runs[1] = 3;
    t.used[1][0] = {l, 9, 0};
    t.used_count[1] = 1;
    t.used[0][0] = {a, 8, 2};
    t.used_count[0] = 1;
    credit_sim_pitchers(&t);
    EXPECT_EQ(season(l).wins, 1);
    EXPECT_EQ(season(l).shutouts, 1);
    EXPECT_EQ(season(l).saves, 0);
    EXPECT_EQ(season(a).losses, 1);
}

TEST_F(Sim, SeasonCreditsSkipPlayersWithoutALineOrADoneSeasonAndSaturate) {
    const uint16_t batter = hitter(0);
    // An index at or past the limit means that the player has no pitching line, which the first
    // part of the test depends on.
    ASSERT_GE(player_of(batter).pitching_index, PITCHER_LIMIT);
    // Comparing the whole record byte by byte catches a stray write anywhere in it, not only in a
    // pitching line.
    const SeasonRecord before = season_record;
    credit_season_pitcher(batter, 1);
    EXPECT_EQ(std::memcmp(&before, &season_record, sizeof season_record), 0);
    const uint16_t p = s.pitcher[0];
    PitchingLine& line = *pitching_record_for_player(p);
    // One win takes 254 to 255, and the second must leave it there instead of wrapping to 0.
    line.wins = 254;
    credit_season_pitcher(p, 1);
    credit_season_pitcher(p, 1);
    EXPECT_EQ(line.wins, 255);
    // Once the club has played its full season, a further decision must not be counted, so the
    // loss below leaves the line at 0.
    season_record.games_played[team_of_player(p)] = static_cast<uint8_t>(season_length());
    credit_season_pitcher(p, 0);
    EXPECT_EQ(line.losses, 0);
}

TEST_F(Sim, WholeGamesNeverEndLevelAndTheirLinesAddUp) {
    for (uint16_t seed : {1, 99, 4242, 31337, 65000}) {
        SCOPED_TRACE(seed);
        begin_game(3, 9);
        // Set after begin_game, so that the game starts from exactly this seed whatever the setup
        // drew.
        rng_seed = seed;
        team_game_records[0].batting_order = team_game_records[1].batting_order = 0;
        simulate_game();
        // Runs and hits are added up twice, by inning and by batter, so that the two accounts can
        // be compared.
        int runs[2] = {}, hits[2] = {}, line_runs[2] = {}, line_hits[2] = {}, outs[2] = {};
        for (int side = 0; side < 2; ++side) {
            const TeamGameRecord& r = team_game_records[side];
            for (int i = 0; i < 10; ++i) line_runs[side] += r.runs_by_inning[i], line_hits[side] += r.hits_by_inning[i];
            for (const BattingLine& b : r.batting) runs[side] += b.runs, hits[side] += b.hits;
            for (const PitchingLine* p : r.pitching)
                if (p) outs[side] += p->outs;
        }
        EXPECT_NE(line_runs[0], line_runs[1]);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(runs[side], line_runs[side]);
            EXPECT_EQ(hits[side], line_hits[side]);
            // Three outs credited for every half in the field, the first inning's too.
            EXPECT_EQ(outs[side] % 3, 0);
        }
        const int home = visiting_side ^ 1;
        EXPECT_GE(outs[home], 27);  // the home side fields at least nine tops
        // A home side that leads after the top of the ninth does not bat again, so the visitors
        // may field only eight halves, or 24 outs.
        EXPECT_GE(outs[home ^ 1], 24);
    }
}

}  // namespace
