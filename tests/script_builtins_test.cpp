// The play scripts' built-ins, each on a small situation on the field rig: its
// answer or its effect and how many numbers it draws; the reliever choice; the
// clip ring.
#include <array>
#include <cstring>
#include <set>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builtins_table.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/commentary.h"
#include "match/match_state.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"
#include "tests/support/field_rig.h"

namespace {

// Script symbols are passed in the encoding symbol_arg gives them, while chances, counts and
// limits go in as plain numbers: {S(43), -2} is a symbol and a chance.
constexpr int32_t S(int k) { return symbol_arg(k); }

// How many steps of the register lie between the two seeds (0..16, or -1).
int Draws(uint16_t before, uint16_t after) {
    uint16_t s = before;
    for (int n = 0; n <= 16; ++n) {
        if (s == after) return n;
        s = lfsr16_step(s);
    }
    return -1;
}

// Every test starts from the batter's script event, an empty count, no pitch history and cleared
// assignments. A test that speaks for another role sets script_event and that role's runner
// itself.
class Builtins : public fieldrig::FieldRig {
protected:
    // The rig and the match actors come first, because the two decisions below take the
    // batter_actor and pitcher_actor pointers as they stand at that moment.
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        reset_pitch_history();
        reset_fielder_positions();
        script_event = SE_BATTER;
        batter_decision = BatterDecision{batter_actor, 0};
        pitcher_decision = PitcherDecision{};
        pitcher_decision.pitcher = pitcher_actor;
        pitcher_decision.batter = batter_actor;
        balls = strikes = outs = 0;
    }
    // The runner pointers and the event are globals that a test may leave set to this rig's
    // actors, so they are cleared before the rig goes and cannot carry over into the next test.
    void TearDown() override {
        script_event = 0;
        bsrunnr_runner = approach_runner = nullptr;
        FieldRig::TearDown();
    }
    // Built-ins are numbered from 1 and the table is indexed from 0. The seed is read just before
    // and just after the operation, so last_draws_ holds that operation's own draws and none from
    // the set-up.
    int32_t Call(int number, std::vector<int32_t> args = {}) {
        // Nine slots fit the longest call, 38 with its nine fielder symbols. Slots without an
        // argument stay 0.
        int32_t a[9] = {};
        for (size_t i = 0; i < args.size() && i < 9; ++i) a[i] = args[i];
        const RuleBuiltin& b = bi_builtins[number - 1];
        EXPECT_NE(b.operation, nullptr) << number;
        // A call with too few or too many arguments is reported here even when its answer happens
        // to be the expected one.
        EXPECT_EQ(static_cast<size_t>(b.arg_count), args.size()) << number;
        const uint16_t before = rng_seed;
        const int32_t r = b.operation(a);
        last_draws_ = Draws(before, rng_seed);
        return r;
    }
    // Points into the player's live record, not a copy. The loop over the cases does not restore
    // these bytes, so each case of 168 or 169 writes all three of its shares.
    uint8_t* Batter() { return player_of(batter_actor->motion->player_id).bytes; }
    // Counts steps of rng_seed alone; numbers drawn from the commentary generator do not show
    // here.
    int last_draws_ = 0;
};

struct Case {
    const char* what;
    int number;
    std::vector<int32_t> args;
    // Runs after the loop's reset and just before the call, so it needs to write only what differs
    // from an empty field at the start of the match.
    std::function<void()> set;
    // A negative value marks a random answer, which then only has to be one of the built-in's
    // listed outcomes.
    int32_t answer;
    int draws;
};

// All rows share one rig. The loop resets runners, runs, pitch history, count and strike zone, but
// not the ball's position, its holder, the predicted landing or the released pitch. Rows that
// depend on those set them, and a row that moves them can affect a later row that does not.
TEST_F(Builtins, QuestionsAnswerFromTheSituation) {
    const std::vector<Case> cases = {
        {"no-op", 1, {}, [] {}, 0, 0},
        {"no-op", 4, {}, [] {}, 0, 0},
        {"continue", 31, {}, [] {}, 1, 0},
        {"types differ", 43, {}, [] { note_pitch(1, 90); note_pitch(2, 80); }, 12, 0},
        {"types same", 43, {}, [] { note_pitch(2, 90); note_pitch(2, 80); }, 13, 0},
        {"history at the start", 43, {}, [] {}, 13, 0},
        {"speeds 11 apart", 44, {}, [] { note_pitch(1, 91); note_pitch(1, 80); }, 12, 0},
        {"speeds 10 apart", 44, {}, [] { note_pitch(1, 90); note_pitch(1, 80); }, 13, 0},
        {"not 1 then not 2", 45, {3, 2}, [] { note_pitch(1, 90); note_pitch(2, 80); }, 12, 0},
        {"current is 3", 45, {2, 3}, [] { note_pitch(1, 90); note_pitch(2, 80); }, 13, 0},
        {"first baseman nearest first", 49, {S(14), S(14)}, [] {}, 12, 0},
        {"shortstop not nearest first", 49, {S(20), S(14)}, [] {}, 13, 0},
        {"unknown fielder symbol", 49, {S(99), S(14)}, [] {}, 13, 0},
        {"unknown base symbol", 49, {S(14), S(99)}, [] {}, 13, 0},
        {"the ball's time to second", 160, {0, S(17)}, [] {}, 12, 0},
        {"unknown base for the time", 160, {0, S(99)}, [] {}, 13, 0},
        {"lead runner on first", 57, {}, [this] { PlaceRunner(0, 1); }, 34, 0},
        {"lead runner on second", 57, {}, [this] { PlaceRunner(0, 1); PlaceRunner(1, 2); }, 35, 0},
        {"no lead runner", 57, {}, [] {}, 34, 0},
        {"no other runner moving", 64, {}, [this] { PlaceRunner(0, 1); }, 13, 0},
        {"chance 99", 65, {99}, [] {}, 12, 1},
        {"chance -1", 65, {-1}, [] {}, 13, 1},
        {"deep landing", 67, {}, [] { predicted_landing = {2600, 0, 2600}; }, 12, 0},
        {"shallow landing", 67, {}, [] { predicted_landing = {2500, 0, 2500}; }, 13, 0},
        {"runner on first", 68, {}, [this] { PlaceRunner(0, 1); }, 12, 0},
        {"runner on second only", 68, {}, [this] { PlaceRunner(0, 2); }, 13, 0},
        {"pitch in zone", 73, {}, [] { released_pitch.target_x = 0; released_pitch.target_z = 0;
                                       released_pitch.target_y = int16_t(strike_zone.centre); }, 12, 0},
        {"pitch outside", 73, {}, [] { released_pitch.target_x = 40; released_pitch.target_z = -40;
                                       // Opposite x and z keep the target on the plate's line x +
                                       // z = 0, and the height stays at the zone's centre, so only
                                       // the sideways distance puts this pitch outside.
                                       released_pitch.target_y = int16_t(strike_zone.centre); }, 13, 0},
        {"count 2-1", 103, {2, 1}, [] { balls = 2; strikes = 1; }, 12, 0},
        {"count not 2-1", 103, {2, 1}, [] { balls = 1; strikes = 2; }, 13, 0},
        {"fielding side trails by 2", 108, {S(41), 2}, [] { team_game_records[batting_side & 1].runs_by_inning[0] = 3; }, 12, 0},
        {"fielding side trails by 1", 108, {S(41), 2}, [] { team_game_records[batting_side & 1].runs_by_inning[0] = 1; }, 13, 0},
        {"batting side trails", 108, {S(44), 1}, [] { team_game_records[(batting_side ^ 1) & 1].runs_by_inning[0] = 1; }, 12, 0},
        {"unknown score symbol", 108, {S(40), 0}, [] {}, 13, 0},
        {"inning 1 at least 1", 109, {1}, [] {}, 12, 0},
        {"inning 1 at least 2", 109, {2}, [] {}, 13, 0},
        {"chance 199 / 2", 110, {199}, [] {}, 12, 1},
        {"tied: a coin", 118, {}, [] {}, -1, 1},
        {"fielding side leads", 118, {}, [] { team_game_records[(batting_side ^ 1) & 1].runs_by_inning[0] = 1; }, 12, 0},
        {"bases loaded", 149, {}, [this] { PlaceRunner(0, 3); PlaceRunner(1, 2); PlaceRunner(2, 1); }, 12, 0},
        {"two on", 149, {}, [this] { PlaceRunner(0, 3); PlaceRunner(1, 2); }, 13, 0},
        {"wide zone: just outside the zone", 161, {}, [] { released_pitch.target_x = 8; released_pitch.target_z = -8;
                                               // The sense is the reverse of 73: here 12 means
                                               // outside the wide zone. A target 8 out on each axis
                                               // is still within it and gives 13, while 40 out
                                               // gives 12.
                                               released_pitch.target_y = int16_t(strike_zone.centre); }, 13, 0},
        {"wide zone: far outside", 161, {}, [] { released_pitch.target_x = 40; released_pitch.target_z = -40;
                                          released_pitch.target_y = int16_t(strike_zone.centre); }, 12, 0},
        {"always no", 162, {}, [] {}, 13, 0},
        {"pulls left", 168, {}, [this] { Batter()[PB_LEFT] = 50; Batter()[PB_CENTRE] = 30; Batter()[PB_RIGHT] = 20; }, 32, 0},
        {"pulls right", 168, {}, [this] { Batter()[PB_LEFT] = 20; Batter()[PB_CENTRE] = 30; Batter()[PB_RIGHT] = 50; }, 33, 0},
        {"straight", 168, {}, [this] { Batter()[PB_LEFT] = 20; Batter()[PB_CENTRE] = 50; Batter()[PB_RIGHT] = 30; }, 39, 0},
        {"ground-baller", 169, {}, [this] { Batter()[PB_GROUND] = 50; Batter()[PB_LINE] = 20; Batter()[PB_FLY] = 30; }, 40, 0},
        {"fly-baller", 169, {}, [this] { Batter()[PB_GROUND] = 20; Batter()[PB_LINE] = 20; Batter()[PB_FLY] = 60; }, 41, 0},
        {"line drives", 169, {}, [this] { Batter()[PB_GROUND] = 20; Batter()[PB_LINE] = 60; Batter()[PB_FLY] = 20; }, 42, 0},
        {"no runner on second", 173, {S(42)}, [] {}, 28, 0},
        {"other base symbol", 173, {S(41)}, [] {}, 28, 0},
        {"random of three", 175, {}, [] {}, -1, 1},
        {"count 2-1", 182, {}, [] { balls = 2; strikes = 1; }, 18, 0},
        {"count 2-2", 182, {}, [] { balls = 2; strikes = 2; }, 17, 0},
        {"count 1-1", 182, {}, [] { balls = 1; strikes = 1; }, 19, 0},
        {"count 0-1", 182, {}, [] { balls = 0; strikes = 1; }, 17, 0},
        {"pick-off target first", 184, {}, [this] { PlaceRunner(0, 1); }, 2, 0},
        {"pick-off target second", 184, {}, [this] { PlaceRunner(0, 2); }, 3, 0},
        {"pick-off target third", 184, {}, [this] { PlaceRunner(0, 3); }, 4, 0},
        {"no outs", 185, {}, [] {}, 24, 0},
        {"one out", 185, {}, [] { outs = 1; }, 23, 0},
        {"two outs", 185, {}, [] { outs = 2; }, 25, 0},
        {"random of four", 190, {}, [] {}, -1, 1},
        {"random of five", 193, {}, [] {}, -1, 1},
        {"nobody on", 199, {}, [] {}, 45, 0},
        {"on first", 199, {}, [this] { PlaceRunner(0, 1); }, 47, 0},
        {"on second", 199, {}, [this] { PlaceRunner(0, 2); }, 43, 0},
        {"on third", 199, {}, [this] { PlaceRunner(0, 3); }, 44, 0},
        {"second and third", 199, {}, [this] { PlaceRunner(0, 3); PlaceRunner(1, 2); }, 49, 0},
        {"first and third", 199, {}, [this] { PlaceRunner(0, 3); PlaceRunner(1, 1); }, 46, 0},
        {"first and second", 199, {}, [this] { PlaceRunner(0, 2); PlaceRunner(1, 1); }, 48, 0},
        {"bases loaded", 199, {}, [this] { PlaceRunner(0, 3); PlaceRunner(1, 2); PlaceRunner(2, 1); }, 50, 0},
        {"no holder", 201, {}, [] { set_ball_holder(nullptr); }, 11, 0},
        {"the shortstop holds", 201, {}, [this] { set_ball_holder(Fielder(5)); }, 7, 0},
        {"the catcher holds", 201, {}, [this] { set_ball_holder(Fielder(1)); }, 6, 0},
        {"nearest the ball: right field", 202, {}, [] { set_actor_position(ball_actor, 3000, 0, 900); }, 8, 0},
        {"nearest the ball: left field", 202, {}, [] { set_actor_position(ball_actor, 900, 0, 3000); }, 10, 0},
        {"nearest the ball: catcher", 202, {}, [] { set_actor_position(ball_actor, -60, 0, -60); }, 6, 0},
        {"first candidate: centre field", 204, {}, [] { catch_candidates[0].slot = 7; }, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.number) + ")");
        // A fresh situation for each case.
        for (Actor* r : runner_slots) r->motion->action = RUNNER_OFF_FIELD, r->motion->base_code = 0;
        // The score rows write a single inning for one team, so runs left from an earlier row
        // could change who leads and by how much.
        for (auto& rec : team_game_records) std::memset(rec.runs_by_inning, 0, sizeof rec.runs_by_inning);
        reset_pitch_history();
        balls = strikes = outs = 0;
        // Has to precede c.set(), since the pitch rows read strike_zone.centre to place their
        // target.
        set_strike_zone();
        c.set();
        const int32_t answer = Call(c.number, c.args);
        if (c.answer >= 0) {
            EXPECT_EQ(answer, c.answer);
        } else {
            // A draw: one of the built-in's outcomes.
            const RuleBuiltin& b = bi_builtins[c.number - 1];
            // Stays false when the built-in lists no outcomes, so a random row without a list
            // fails.
            bool listed = false;
            for (int i = 0; i < b.outcome_count; ++i) listed |= bi_outcomes[b.first_outcome + i] == answer;
            EXPECT_TRUE(listed) << answer;
        }
        // The number of draws is checked even where the answer is certain: chances of 99 and -1
        // fix the answer of 65, yet each still uses one number. A skipped draw would shift every
        // later number of the match.
        EXPECT_EQ(last_draws_, c.draws);
    }
}

// One rig runs through the whole sequence without a reset, so the order of the calls matters:
// several checks rely on the value an earlier call left behind.
TEST_F(Builtins, ActionsSetTheRunningScriptsResult) {
    // The batter's decision.
    EXPECT_EQ(Call(34), 1);
    EXPECT_EQ(batter_decision.decision, 2);
    EXPECT_EQ(Call(10), 0);
    EXPECT_EQ(batter_decision.decision, 1);
    EXPECT_EQ(Call(11), 0);
    EXPECT_EQ(batter_decision.decision, 0);
    // The batter's bonuses, cleared by the next pitch.
    batter_contact_bonus = batter_power_bonus = 0;
    EXPECT_EQ(Call(35, {10}), 1);
    EXPECT_EQ(Call(36, {-4}), 1);
    EXPECT_EQ(batter_contact_bonus, 10);
    EXPECT_EQ(batter_power_bonus, -4);
    note_pitch(1, 90);
    // 10 and -4 do not cancel, and neither is 0 alone, so a zero sum shows that both were cleared.
    EXPECT_EQ(batter_contact_bonus + batter_power_bonus, 0);
    // The ball in play or thrown.
    ball_phase = 11;
    EXPECT_EQ(Call(61), 13);
    ball_actor->motion->action = BALL_THROWN;
    EXPECT_EQ(Call(62), 13);
    ball_phase = 2;
    // The ball's action is still BALL_THROWN, so the change of phase from 11 to 2 is what turns
    // both answers to 12.
    EXPECT_EQ(Call(61), 12);
    EXPECT_EQ(Call(62), 12);
    Actor* runner = PlaceRunner(0, 1);
    approach_runner = runner;
    ball_actor->motion->target_x = base_spots_x[2];
    // The runner stands on first, so his next base is second. A target 30 off that base along z
    // still counts as a throw to it; 60 off does not.
    ball_actor->motion->target_z = static_cast<int16_t>(base_spots_z[2] + 30);
    EXPECT_EQ(Call(63), 12) << "the throw goes to his next base";
    ball_actor->motion->target_z = static_cast<int16_t>(base_spots_z[2] + 60);
    EXPECT_EQ(Call(63), 13);
    approach_runner = nullptr;
    // Lead, keep-zone, hit-and-run, approach.
    EXPECT_EQ(Call(12, {4}), 0);
    EXPECT_EQ(leadoff_decision.lead, 4);
    EXPECT_EQ(Call(14, {100}), 0);
    EXPECT_EQ(pitcher_decision.keep_zone, 1);
    EXPECT_EQ(last_draws_, 1);
    // A failed chance writes 0 over the 1 set just before, where a failed zone call (106) leaves
    // the earlier value in place.
    EXPECT_EQ(Call(14, {-1}), 0);
    EXPECT_EQ(pitcher_decision.keep_zone, 0);
    Call(17);
    EXPECT_EQ(hit_and_run_flag, 1);
    Call(16);
    EXPECT_EQ(hit_and_run_flag, 0);
    // Pairs of built-in number and resulting decision. The last two are crossed: 20 gives 3 and 21
    // gives 2.
    const std::pair<int, int32_t> approach[] = {{18, 0}, {19, 1}, {20, 3}, {21, 2}};
    for (auto [n, d] : approach) {
        Call(n);
        EXPECT_EQ(approach_decision, d) << n;
    }
    // Steal calls: by symbol with the chance, none, and an unknown symbol.
    const std::pair<int, int8_t> calls[] = {{26, 4}, {42, 2}, {43, 1}, {45, 5}, {46, 3}, {97, 0}, {30, -1}};
    for (auto [sym, call] : calls) {
        // A chance of 200 makes the call certain, so the loop tests the mapping from symbol to
        // call and not the luck of the draw.
        Call(23, {S(sym), 200});
        EXPECT_EQ(steal_call, call) << sym;
    }
    Call(23, {S(43), -2});
    EXPECT_EQ(steal_call, STEAL_NONE);
    // A call is planted first, so that 22 can be seen to remove it.
    steal_call = 3;
    Call(22);
    EXPECT_EQ(steal_call, STEAL_NONE);
    // Zones: by symbol with the chance; a failed chance leaves them.
    pitcher_decision.zone_x = pitcher_decision.zone_y = 2;
    bats_left_of(batter_actor) = 0;
    // Symbols 28 and 29 depend on the batter's side. With bats_left_of at 0, symbol 28 gives
    // zone_x 1; with it at 1, symbol 28 gives 3 and 29 takes over 1.
    EXPECT_EQ(Call(106, {S(28), 100}), 12);
    EXPECT_EQ(pitcher_decision.zone_x, 1);
    bats_left_of(batter_actor) = 1;
    EXPECT_EQ(Call(106, {S(28), 100}), 12);
    EXPECT_EQ(pitcher_decision.zone_x, 3);
    EXPECT_EQ(Call(106, {S(29), 100}), 12);
    EXPECT_EQ(pitcher_decision.zone_x, 1);
    EXPECT_EQ(Call(106, {S(50), 100}), 12);
    EXPECT_EQ(pitcher_decision.zone_x, 4);
    // The chance of -1 fails, so the answer is 13 and zone_x keeps the 4 that symbol 50 gave it.
    EXPECT_EQ(Call(106, {S(27), -1}), 13);
    EXPECT_EQ(pitcher_decision.zone_x, 4);
    // Pairs of symbol and zone_y. Symbol 50 gives 0 here, although it gave 4 for zone_x.
    const std::pair<int, int32_t> rows[] = {{27, 2}, {30, 3}, {31, 1}, {50, 0}};
    for (auto [sym, zone] : rows) {
        EXPECT_EQ(Call(148, {S(sym), 100}), 12);
        EXPECT_EQ(pitcher_decision.zone_y, zone) << sym;
    }
}

TEST_F(Builtins, FielderAssignmentsAndTheAlignment) {
    // Nine symbols for first, second, short, third, left, centre, right, catcher, pitcher.
    Call(38, {S(6), S(8), S(9), S(10), S(11), S(12), S(13), S(22), S(65)});
    const uint32_t main_codes[9] = {12, 0, 17, 2, 3, 16, 1, 4, 18};  // by slot: C, P, 1B, 2B, SS, 3B, RF, CF, LF
    // The two tables differ only for the first baseman, slot 2, where symbol 6 becomes 17 in the
    // main table and 20 in the second.
    const uint32_t alt_codes[9] = {12, 0, 20, 2, 3, 16, 1, 4, 18};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(fielder_assignment[i], main_codes[i]) << i;
        EXPECT_EQ(fielder_alt_assignment[i], alt_codes[i]) << i;
    }
    Call(38, {S(23), S(24), S(25), S(7), S(99), S(65), S(65), S(65), S(65)});
    EXPECT_EQ(fielder_assignment[2], 13u);
    EXPECT_EQ(fielder_assignment[3], 15u);
    EXPECT_EQ(fielder_assignment[4], 11u);
    // Third base held 16 and left field 18 from the first call, so these zeros were written:
    // symbol 7 and the unknown 99 both reset a slot, while 65 leaves its code standing.
    EXPECT_EQ(fielder_assignment[5], 0u);
    EXPECT_EQ(fielder_assignment[8], 0u);
    EXPECT_EQ(fielder_assignment[6], 1u) << "65 keeps";
    // 39: the second table only; unknown fielder symbols change nothing.
    Call(39, {S(15), S(6)});
    EXPECT_EQ(fielder_alt_assignment[1], ASSIGN_KEEP);
    EXPECT_EQ(fielder_assignment[1], 0u);
    // A full copy of the second table, so that a write to any slot by the two calls below would
    // show.
    const auto before = std::vector<uint32_t>(fielder_alt_assignment, fielder_alt_assignment + 9);
    Call(39, {S(13), S(12)});
    Call(39, {77, S(12)});
    EXPECT_EQ(std::vector<uint32_t>(fielder_alt_assignment, fielder_alt_assignment + 9), before);
    reset_fielder_positions();
    EXPECT_EQ(chasing_role, NO_CHASER);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(fielder_assignment[i] | fielder_alt_assignment[i], 0u);

    // The alignment of the fielding side, by group.
    batting_side = 1;
    // Both sides are cleared first. With side 1 batting, the calls below may write row 0 only, and
    // row 1 has to come out as all zeros.
    std::memset(fielder_alignment, 0, sizeof fielder_alignment);
    Call(40, {S(32)});
    Call(41, {S(33), S(40)});
    Call(41, {S(1), S(38)});
    Call(40, {S(31)});
    Call(41, {S(33), S(35)});
    Call(41, {S(1), S(37)});
    Call(41, {S(33), S(99)});
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 3, 3, 3, 1, 1, 1, 1, 2, 2, 2};
    EXPECT_EQ(std::vector<uint8_t>(fielder_alignment[0], fielder_alignment[0] + 14), expected);
    EXPECT_EQ(std::vector<uint8_t>(fielder_alignment[1], fielder_alignment[1] + 14), std::vector<uint8_t>(14, 0));
}

TEST_F(Builtins, RunnersActionsAndTheirQuestions) {
    Actor* r = PlaceRunner(0, 1);
    // The event decides whose runner the built-ins act on: bsrunnr_runner goes with SE_BSRUNNR and
    // approach_runner with SE_APPROACH, so pointer and event are set together.
    bsrunnr_runner = r;
    script_event = SE_BSRUNNR;
    EXPECT_EQ(Call(178), 2);
    Call(7);
    EXPECT_EQ(r->motion->action, 142);
    // The target lies 300/1080 of the way from first to second. The product is taken before the
    // division, because 300 / 1080 alone is 0 in integers; a difference of 1080 on an axis gives
    // 300.
    EXPECT_EQ(r->motion->target_x, base_spots_x[1] + (base_spots_x[2] - base_spots_x[1]) * 300 / 1080);
    EXPECT_EQ(r->motion->target_z, base_spots_z[1] + (base_spots_z[2] - base_spots_z[1]) * 300 / 1080);
    Call(3);
    EXPECT_EQ(r->motion->action, 109) << "back to his base";
    r = PlaceRunner(0, 2);
    EXPECT_EQ(Call(178), 3);
    EXPECT_EQ(Call(70), 13) << "third is free";
    Actor* ahead = PlaceRunner(1, 3);
    EXPECT_EQ(Call(70), 12);
    // Takes the runner on third out of play by his action alone, so that the question about other
    // runners below finds nobody but the subject.
    ahead->motion->action = RUNNER_OFF_FIELD;
    Call(5);
    EXPECT_EQ(r->motion->action, 79);
    // A runner on a base has twice its number as his code, and one more once he has left for the
    // next: 4 on second, 5 on the way to third.
    EXPECT_EQ(r->motion->base_code, 5);
    EXPECT_EQ(Call(64), 13) << "only he runs";

    approach_runner = r;
    script_event = SE_APPROACH;
    // With his code at 5 the answer is 4, the same number 184 gives for third base.
    EXPECT_EQ(Call(191), 4);
    EXPECT_EQ(Call(64), 13);

    // Speed classes of the subject: 0 fastest.
    script_event = SE_BSRUNNR;
    for (int cls = 0; cls < 4; ++cls) {
        // Replaces only the two low bits, which hold the speed class, and keeps the other flags of
        // the byte.
        player_of(r->motion->player_id).bytes[PB_FLAGS] =
            static_cast<uint8_t>((player_of(r->motion->player_id).bytes[PB_FLAGS] & ~3) | cls);
        // Class 0 gives 27 and class 1 gives 26; classes 2 and 3 share 28.
        const int32_t expected = cls == 0 ? 27 : cls == 1 ? 26 : 28;
        EXPECT_EQ(Call(179), expected) << cls;
    }
}

TEST_F(Builtins, FlyBallsLandingPointsAndTheBallHolder) {
    ball_actor->motion->action = BALL_BATTED;
    ball_has_bounced = 0;
    flight_peak = 300;
    predicted_landing = {600, 0, 700};
    EXPECT_EQ(Call(69), 12);
    EXPECT_EQ(Call(71), 12);
    predicted_landing = {1300, 0, 700};
    EXPECT_EQ(Call(71), 13) << "outside the infield square";
    // One below the peak that passed above, which makes 300 itself the lowest height that counts
    // as a fly.
    flight_peak = 299;
    EXPECT_EQ(Call(69), 13);
    // The peak is raised well over the limit again, so the bounce is the only reason left for a
    // 13.
    flight_peak = 400;
    ball_has_bounced = 1;
    EXPECT_EQ(Call(69), 13) << "down already";

    // The chaser's direction: the landing at or beyond it.
    reset_fielder_positions();
    predicted_landing = {1000, 0, 900};
    EXPECT_EQ(Call(60), 33) << "no chaser: z not above x";
    predicted_landing = {900, 0, 1000};
    EXPECT_EQ(Call(60), 32);
    chasing_role = 9;  // left field, out along z
    // The landing point is the one that just gave 32. The chaser stands at z 3000, far beyond its
    // z of 1000, and that turns the answer to 33.
    set_actor_position(Fielder(9), 800, 0, 3000);
    EXPECT_EQ(Call(60), 33);

    // The holder's run to the landing point.
    set_ball_holder(nullptr);
    // Having no holder answers 31, the same as the longest of the runs below.
    EXPECT_EQ(Call(180), 31);
    Actor* cf = Fielder(8);
    set_ball_holder(cf);
    const uint32_t speed = run_speed_of(cf);
    set_actor_position(cf, 0, 0, 0);
    // From the origin the landing's x is the whole distance, set to what he covers in 70 steps at
    // speed / 256 each. Taking his own speed keeps the limits independent of his rating: 70 steps
    // give 29, 80 give 30 and 90 give 31.
    predicted_landing = {static_cast<int16_t>(70 * speed / 256), 0, 0};
    EXPECT_EQ(Call(180), 29);
    predicted_landing = {static_cast<int16_t>(80 * speed / 256), 0, 0};
    EXPECT_EQ(Call(180), 30);
    predicted_landing = {static_cast<int16_t>(90 * speed / 256), 0, 0};
    EXPECT_EQ(Call(180), 31);
}

// The chance grows with the lead: 198 is halved to 99 at two steps, while at three steps 66 is
// raised by half to the same 99.
TEST_F(Builtins, PickOffThrowsNeedALongLead) {
    Actor* r = PlaceRunner(0, 1);
    pickoff_state = PickoffState{r, 2, 1, PICKOFF_NONE};
    script_event = SE_PICKOFF;
    Call(13, {100});
    EXPECT_EQ(pickoff_state.result, PICKOFF_NONE);
    EXPECT_EQ(last_draws_, 0) << "no throw below two steps, no draw";
    pickoff_state.lead = 2;
    Call(13, {198});  // 99 at two steps
    EXPECT_EQ(pickoff_state.result, 2);
    EXPECT_EQ(last_draws_, 1);
    pickoff_state.lead = 3;
    // A chance that cannot succeed also wipes the result 2 left by the throw before it.
    Call(13, {-2});
    EXPECT_EQ(pickoff_state.result, PICKOFF_NONE);
    // Code 6 puts him on third, and the throw's result becomes 5 where it was 2 for first.
    r->motion->base_code = 6;
    Call(13, {66});  // 99 from three steps
    EXPECT_EQ(pickoff_state.result, 5);
}

TEST_F(Builtins, TheBullpenQuestions) {
    // The bullpen belongs to the fielding side, the one that is not batting.
    const int side = (batting_side ^ 1) & 1;
    const TeamGameRecord& rec = team_game_records[side];
    uint16_t starter = NO_PLAYER, reliever = NO_PLAYER;
    for (uint16_t id : rec.roster) {
        // Slots without a valid player are passed over before their record is looked up.
        if (!is_player_id(id)) continue;
        const uint8_t code = player_position_code(player_of(id).bytes);
        if (code == POS_SP1 && starter == NO_PLAYER) starter = id;
        if (code >= POS_RP1 && code <= POS_CL2 && reliever == NO_PLAYER) reliever = id;
    }
    // Stops the test if the roster has no such pitcher, since the calls below need real players.
    ASSERT_NE(starter, NO_PLAYER);
    ASSERT_NE(reliever, NO_PLAYER);
    bullpen_pitcher = starter;
    EXPECT_EQ(Call(116), 96);
    bullpen_pitcher = reliever;
    EXPECT_EQ(Call(116), 97);
    // Trouble: runs allowed below the limit and 2 x this inning's runs + runners (+10 flagged).
    TeamGameRecord& bat = team_game_records[batting_side & 1];
    std::memset(bat.runs_by_inning, 0, sizeof bat.runs_by_inning);
    bat.runs_by_inning[0] = 2;
    PlaceRunner(0, 1);
    bullpen_flag = 0;
    // The first inning counts twice its 2 runs plus 1 runner, so 5: a limit of 5 is reached and
    // one of 6 is not. The second argument has to be above the 2 runs allowed, which 99 is.
    EXPECT_EQ(Call(119, {5, 99}), 12);
    EXPECT_EQ(Call(119, {6, 99}), 13);
    EXPECT_EQ(Call(119, {5, 2}), 13) << "runs allowed not below 2";
    bullpen_flag = 1;
    // The flag adds 10 to the same 5, which just reaches the limit of 15.
    EXPECT_EQ(Call(119, {15, 99}), 12);
    game_mode = GM_SIMULATED;
    bullpen_flag = 0;
    // In a simulated game two runners are assumed in place of the one on first: 2 x 2 + 2 = 6.
    EXPECT_EQ(Call(119, {6, 99}), 12) << "two runners stand in for the simulation";
    game_mode = GM_EXHIBITION;
    // 170: the player's role bits.
    uint8_t& pos = player_of(reliever).bytes[PB_POSITION];
    // The byte belongs to the player's record, so it is kept here and put back after the loop.
    const uint8_t saved = pos;
    bullpen_player = reliever;
    // Indexed by bits 5 and 6 of the position byte: 0 gives 99 and 1 gives 100, while 2 and 3 both
    // give 98, so the lower bit no longer matters once the upper is set.
    const int32_t answers[4] = {99, 100, 98, 98};
    for (int bits = 0; bits < 4; ++bits) {
        pos = static_cast<uint8_t>((saved & ~0x60) | bits << 5);
        EXPECT_EQ(Call(170), answers[bits]) << bits;
    }
    pos = saved;
}

// A bullpen of four: codes 15, 16, 17, 18 with ratings chosen per case.
class Reliever : public Builtins {
protected:
    // Picks four players outside the line-up, then strips the relief codes from everyone else, so
    // that choose_reliever can find only the four that a test sets up.
    void SetUp() override {
        Builtins::SetUp();
        const int side = (batting_side ^ 1) & 1;
        TeamGameRecord& rec = team_game_records[side];
        roster_ = rec.roster;
        for (int s = 0; s < 25; ++s) saved_[s] = rec.roster[s];
        // Keep the line-up, take four bench slots for the bullpen.
        ids_ = {};
        int k = 0;
        for (int s = 24; s >= 0 && k < 4; --s) {
            const uint16_t id = rec.roster[s];
            bool in_lineup = false;
            // Ids are compared under PLAYER_ID_MASK, so bits outside it cannot hide that a bench
            // slot and a line-up slot name the same player.
            for (uint16_t l : rec.lineup.id) in_lineup |= is_player_id(l) && (l & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK);
            if (!is_player_id(id) || in_lineup) continue;
            ids_[k++] = id;
        }
        ASSERT_EQ(k, 4);
        // Every other player is no relief candidate.
        for (int s = 0; s < 25; ++s) {
            const uint16_t id = rec.roster[s];
            if (!is_player_id(id)) continue;
            uint8_t* b = player_of(id).bytes;
            // Taken before any byte is changed, here or later by Set, so that TearDown can restore
            // the original values.
            saved_bytes_.push_back({id, b[PB_POSITION], b[PB_BODY], b[PB_RATING]});
            bool bullpen = false;
            for (uint16_t x : ids_) bullpen |= x == id;
            // Clears the five code bits only, so the role bits above them stay as they were.
            if (!bullpen && player_position_code(b) >= POS_RP1) b[PB_POSITION] = static_cast<uint8_t>(b[PB_POSITION] & ~0x1F);
        }
    }
    // Writes back the three bytes of each player that SetUp and Set may have changed, before the
    // base class takes the rig down.
    void TearDown() override {
        for (auto& s : saved_bytes_) {
            uint8_t* b = player_of(s.id).bytes;
            b[PB_POSITION] = s.pos;
            b[PB_BODY] = s.body;
            b[PB_RATING] = s.rating;
        }
        Builtins::TearDown();
    }
    // Turns bench player k into a candidate by replacing the low five bits of his position byte
    // and the low three of his body byte. A pitcher_class of 0 makes him no pitcher, which rules
    // him out whatever his code.
    void Set(int k, uint8_t code, uint8_t rating, uint8_t pitcher_class = 1) {
        uint8_t* b = player_of(ids_[size_t(k)]).bytes;
        b[PB_POSITION] = static_cast<uint8_t>((b[PB_POSITION] & ~0x1F) | code);
        b[PB_BODY] = static_cast<uint8_t>((b[PB_BODY] & ~7) | pitcher_class);
        b[PB_RATING] = rating;
    }
    struct Saved {
        uint16_t id;
        uint8_t pos, body, rating;
    };
    // The four bullpen players; a test's candidate numbers, such as want in the picks, are indexes
    // into this array.
    std::array<uint16_t, 4> ids_{};
    uint16_t* roster_ = nullptr;
    uint16_t saved_[25];
    std::vector<Saved> saved_bytes_;
};

TEST_F(Reliever, KindsAndHandsScoreTheCandidates) {
    Set(0, POS_RP1, 60);
    Set(1, POS_RP2, 70);
    Set(2, POS_CL1, 50);
    Set(3, POS_CL2, 80);
    struct Pick {
        int kind, hand, want;
    };
    const Pick picks[] = {
        {95, 97, 3},  // the best rated
        {95, 93, 0},  // right hand (15, 17): the better of 60 and 50
        {95, 92, 3},  // left hand (16, 18)
        {91, 97, 2},  // the lowest rated
        {91, 92, 1},  // the lowest rated of the matched hand
        {96, 93, 2},  // closers first, then the hand
        {96, 97, 3},
    };
    for (const Pick& p : picks) {
        const uint16_t seed = rng_seed;
        EXPECT_EQ(choose_reliever(S(p.kind), S(p.hand), NO_PLAYER), ids_[size_t(p.want)]) << p.kind << " " << p.hand;
        EXPECT_EQ(rng_seed, seed) << "a single best draws nothing";
    }
    // With the closer rated 80 excluded, the one rated 50 is chosen over the reliever rated 70,
    // because kind 96 puts closers ahead of ratings.
    EXPECT_EQ(choose_reliever(S(96), S(97), ids_[3]), ids_[2]) << "the excluded player";
    // Not a pitcher, or not a relief code: no candidate.
    Set(0, POS_RP1, 60, 0);
    // This one is still a pitcher but has a starter's code; the other three keep relief codes but
    // are no pitchers. Each fails on one condition alone.
    Set(1, POS_SP1, 70);
    Set(2, POS_CL1, 50, 0);
    Set(3, POS_CL2, 80, 0);
    EXPECT_EQ(choose_reliever(S(95), S(97), NO_PLAYER), NO_RELIEVER);
}

TEST_F(Reliever, TiesAreDrawnAmong) {
    Set(0, POS_RP1, 60);
    Set(1, POS_RP2, 60);
    Set(2, POS_CL1, 60);
    Set(3, POS_CL2, 60);
    // Kind 94 scores only the hand: all four tie with hand 97.
    std::set<uint16_t> chosen;
    // With even picks, the chance that forty rounds miss a given candidate is 0.75 to the 40th,
    // about 1 in 100,000.
    for (int i = 0; i < 40; ++i) {
        const uint16_t seed = rng_seed;
        chosen.insert(choose_reliever(S(94), S(97), NO_PLAYER));
        // A tie costs exactly one number, however many candidates share the best score.
        EXPECT_EQ(Draws(seed, rng_seed), 1);
    }
    EXPECT_EQ(chosen.size(), 4u);
    // With the hand, two tie.
    chosen.clear();
    // Hand 92 matches codes 16 and 18, which are candidates 1 and 3.
    for (int i = 0; i < 40; ++i) chosen.insert(choose_reliever(S(94), S(92), NO_PLAYER));
    EXPECT_EQ(chosen, (std::set<uint16_t>{ids_[1], ids_[3]}));
}

TEST_F(Builtins, TheClipRingHoldsSixteenAndThenOverflows) {
    CommentaryClipRing ring{};
    // Starting at 14 makes the sixteen clips wrap: the first two fill slots 14 and 15, the third
    // goes to slot 0 and the last to (14 + 15) % 16 = 13.
    ring.start = 14;
    script_clip_ring = &ring;
    for (int32_t clip : {-1, 2687, 40000}) comment_add_clip(clip);
    EXPECT_EQ(ring.count, 0) << "outside 0..2686";
    for (int i = 0; i < 16; ++i) comment_add_clip(100 + i);
    EXPECT_EQ(ring.count, 16);
    EXPECT_EQ(ring.overflow, 0u);
    EXPECT_EQ(ring.clips[14], 100);
    EXPECT_EQ(ring.clips[15], 101);
    EXPECT_EQ(ring.clips[0], 102);
    EXPECT_EQ(ring.clips[13], 115);
    // Clip 0 is a valid number, so only the full ring can turn it away. It is counted in overflow,
    // and the oldest clip in slot 14 is not overwritten.
    comment_add_clip(0);
    EXPECT_EQ(ring.count, 16);
    EXPECT_EQ(ring.overflow, 1u);
    EXPECT_EQ(ring.clips[14], 100);
    // The built-in answers 1 even though the ring is full; 2686 is the highest clip number
    // accepted.
    EXPECT_EQ(Call(32, {2686}), 1);
    // The pointer has to go back to the shared ring before the local one goes out of scope.
    script_clip_ring = &commentary_clip_ring;
}

TEST_F(Builtins, CommentaryScriptsDrawFromTheirOwnGenerator) {
    // Under this event the built-ins draw from commentary_random, which keeps speech from shifting
    // the numbers the play itself uses.
    script_event = 20;
    const uint16_t seed = rng_seed, speech = commentary_random.seed;
    Call(65, {50});
    Call(175);
    Call(190);
    Call(193);
    EXPECT_EQ(rng_seed, seed);
    // One number for each of the four calls above.
    EXPECT_EQ(Draws(speech, commentary_random.seed), 4);
    script_event = SE_PITCHER;
    const uint16_t speech_after = commentary_random.seed;
    Call(175);
    EXPECT_EQ(commentary_random.seed, speech_after);
    // The first seed still serves as the starting point, because the commentary calls left
    // rng_seed untouched; the one step is the pitcher script's draw.
    EXPECT_EQ(Draws(seed, rng_seed), 1);
}

}  // namespace
