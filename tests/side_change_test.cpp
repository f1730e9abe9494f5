// The side change's walk off the field, the pitching change and its
// bookkeeping, the derby status panel and the small holders of roles 25 and 27.
#include <gtest/gtest.h>

#include "engine/platform/pads.h"
#include "foundation/pc_input.h"
#include "frontend/derby.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/side_change.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

int updates_run;
void CountUpdate(Actor*) { ++updates_run; }

class SideChange : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    static bool Listed(GameEvent ev, int which) {
        const int list = (game_events.current & 1) ^ which;
        const int n = which == 0 ? game_events.count_now : game_events.count_next;
        for (int i = 0; i < n; ++i)
            if (game_events.list[list][i] == ev) return true;
        return false;
    }
    // A pitcher of the fielding side's roster who is not in its line-up.
    static uint16_t Reliever() {
        const TeamGameRecord& r = team_game_records[(batting_side & 1) ^ 1];
        for (int slot = 14; slot < 25; ++slot) {
            const uint16_t id = r.roster[slot] & 0x7FFF;
            if (has_pitcher_profile(id) && !(r.roster[slot] & 0x8000) && !is_starting_pitcher(id)) return id;
        }
        ADD_FAILURE() << "no reliever on the roster";
        return 0xFFFF;
    }
};

TEST_F(SideChange, EverybodyWalksOffAndEveryUpdateRunsOnceMoreInTheWalk) {
    Actor* on_first = PlaceRunner(0, 1);
    Actor* off = Runner(1);
    ASSERT_EQ(off->motion->action, 100);
    int actors = 0;
    for (Actor* a = actor_list.head; a; a = a->next) {
        a->update = CountUpdate;
        ++actors;
    }
    updates_run = 0;
    teams_leave_field();
    EXPECT_EQ(updates_run, actors);
    EXPECT_TRUE(Listed(55, 0));
    EXPECT_TRUE(Listed(55, 1));
    EXPECT_EQ(off->motion->action, 100) << "a runner off the field does not walk again";
    EXPECT_EQ(on_first->motion->action, 66);
    EXPECT_EQ(batter_actor->motion->action, 66);
    int16_t bx, bz, fx, fz;
    dugout_x_pair_b(&bx, &bz);
    dugout_x_pair_a(&fx, &fz);
    EXPECT_EQ(batter_actor->motion->target_x, bx);
    EXPECT_EQ(batter_actor->motion->target_z, bz);
    for (int role = 1; role <= 9; ++role) {
        const ActorMotion& m = *Fielder(role)->motion;
        EXPECT_EQ(m.action, 37) << "role " << role;
        EXPECT_EQ(m.target_x, fx);
        EXPECT_EQ(m.target_z, fz);
    }
    EXPECT_NE(fx, bx) << "the sides go to opposite dugouts";
}

// The bookkeeping by score (a the batting side's runs, b the fielding side's),
// inning, count and runners.
TEST_F(SideChange, PitchingChangeBookkeeping) {
    struct Case {
        uint16_t a, b;
        uint8_t inning, visiting, balls, strikes, flag;
        int runners;
        uint16_t w922;
        // Expected: 924, 925, 926, 927/931/937, 932, 935, 936, batter unearned.
        uint8_t b924, b925, b926, ahead, b932, b935, b936, unearned;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0, 1, 0, 0xFFFF, 0, 1, 0, 0, 1, 0, 1, 0},  // tied: a save situation for k + 2 > 0
        {3, 1, 6, 0, 3, 1, 1, 0, 0xFFFF, 1, 1, 1, 1, 0, 0, 1, 1},  // the batting side ahead; 3-1: unearned
        {1, 6, 7, 0, 1, 2, 1, 0, 0xFFFF, 1, 1, 0, 0, 1, 1, 0, 0},  // the fielding side five up: no save
        {1, 6, 7, 0, 1, 2, 1, 3, 0xFFFF, 1, 1, 0, 0, 1, 1, 0, 0},  // three on: 3 + 1 + 2 = 6, not above 6
        {1, 5, 5, 1, 0, 0, 1, 3, 0xFFFF, 1, 1, 0, 0, 1, 0, 1, 0},  // the fifth with side 1 visiting
        {1, 5, 5, 0, 0, 0, 1, 3, 0xFFFF, 0, 1, 0, 0, 1, 0, 1, 0},  // the fifth with side 0 visiting
        {1, 5, 5, 1, 0, 0, 0, 3, 0xFFFF, 0, 1, 0, 0, 1, 0, 0, 0},  // no flag: 924 0 in the fifth, 936 0
        {2, 1, 8, 0, 0, 0, 1, 0, 7, 0xEE, 0xEE, 0xEE, 1, 0, 0, 1, 0},  // 922 set: 924 to 930 kept
    };
    for (const Case& c : cases) {
        Configure(Settings{});
        CreateMatchActors();
        inning = c.inning;
        visiting_side = c.visiting;
        balls = c.balls;
        strikes = c.strikes;
        for (int i = 0; i < c.runners; ++i) PlaceRunner(i, i + 1);
        TeamGameRecord& rec = team_game_records[1];
        rec.change.w922 = c.w922;
        rec.change.b924 = rec.change.b925 = rec.change.b926 = rec.change.b930 = 0xEE;
        const uint16_t reliever = Reliever();
        const uint16_t old = static_cast<uint16_t>(pitcher_actor->motion->player_id & 0x3FF);
        record_pitching_change(c.a, c.b, c.flag, &rec, reliever, old, 1);
        const PitchingChangeBlock& b = rec.change;
        const std::string at = "case " + std::to_string(&c - cases);
        EXPECT_EQ(b.b924, c.b924) << at;
        EXPECT_EQ(b.b925, c.b925) << at;
        EXPECT_EQ(b.b926, c.b926) << at;
        EXPECT_EQ(b.b930, c.w922 == 0xFFFF ? c.b926 : 0xEE) << at;
        EXPECT_EQ(b.w928, c.w922 == 0xFFFF ? reliever : 0) << at;
        EXPECT_EQ(b.b927, c.ahead) << at;
        EXPECT_EQ(b.b931, c.ahead) << at;
        EXPECT_EQ(b.b937, c.ahead) << at;
        EXPECT_EQ(b.b932, c.b932) << at;
        EXPECT_EQ(b.b935, c.b935) << at;
        EXPECT_EQ(b.b936, c.b936) << at;
        EXPECT_EQ(b.b934, c.inning) << at;
        EXPECT_EQ(b.b938, c.inning) << at;
        EXPECT_EQ(batter_actor->motion->unearned, c.unearned) << at;
    }
}

TEST_F(SideChange, ChangePitcherPutsTheRelieverInAndRestsTheStarter) {
    const int side = 1, team = game_options.team2;
    const uint16_t starter = static_cast<uint16_t>(lineup_player_at_position(team, 1, side));
    ASSERT_TRUE(is_starting_pitcher(starter));
    const uint16_t reliever = Reliever();
    PitchingLine* relief_line = roster_slot_record(reliever, side);
    ASSERT_NE(relief_line, nullptr);
    relief_line->rest = 1;
    team_game_records[side].runs_against = 4;
    team_game_records[side].pitcher_outs = 9;
    team_game_records[side].change.w922 = 0xFFFF;
    balls = 1;
    strikes = 2;
    change_pitcher(reliever);
    EXPECT_EQ(lineup_player_at_position(team, 1, side), reliever);
    EXPECT_EQ(roster_slot_record(starter, side)->games, 1);
    EXPECT_EQ(roster_slot_record(starter, side)->rest, 3) << "a starter taken out rests three games";
    EXPECT_EQ(relief_line->games, 1);
    EXPECT_EQ(team_game_records[side].stamina, 5000) << "10000 / (rest + 1)";
    EXPECT_EQ(team_game_records[side].runs_against, 0);
    EXPECT_EQ(team_game_records[side].pitcher_outs, 0);
    EXPECT_EQ(team_game_records[side].change.w928, reliever);
    EXPECT_EQ(batter_actor->motion->unearned, 0) << "one ball and two strikes";
}

TEST_F(SideChange, TheDerbyPanelGoesOnToTheNextInningOrEndsTheDerby) {
    Actor* panel = derby_status_actor;
    derby_status_update(panel);
    EXPECT_EQ(panel->render->visible, 0) << "hidden outside action 192";
    EXPECT_EQ(panel->render->render_kind, 6);
    panel->motion->action = 192;
    derby_status_update(panel);
    EXPECT_EQ(panel->motion->action, 192) << "waits for a press";
    derby_innings = 3;
    derby_inning = 1;
    SetPad(pad_two_, 0, 1u << 10);
    derby_status_update(panel);
    EXPECT_EQ(panel->motion->action, 191);
    EXPECT_TRUE(event_is_set(152));
    EXPECT_EQ(derby_over, 0u);

    player_one_pad = &pad_one_;
    player_two_pad = nullptr;  // a missing pad counts as no press
    panel->motion->action = 192;
    derby_inning = 3;
    SetPad(pad_one_, 0, 0);
    derby_status_update(panel);
    EXPECT_EQ(derby_over, 0u);
    SetPad(pad_one_, 0, 1u << 26);
    derby_status_update(panel);
    EXPECT_EQ(derby_over, 1u);
    EXPECT_EQ(panel->motion->action, 192);
}

TEST_F(SideChange, TheHiddenHolders) {
    show_actor(hidden_overlay_actor);
    show_actor(pause_panel_actor);
    hidden_overlay_update(hidden_overlay_actor);
    hidden_actor_update(pause_panel_actor);
    EXPECT_EQ(hidden_overlay_actor->render->visible, 0);
    EXPECT_EQ(hidden_overlay_actor->render->render_kind, 8);
    EXPECT_EQ(pause_panel_actor->render->visible, 0);
}

}  // namespace
