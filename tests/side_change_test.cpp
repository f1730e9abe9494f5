// The side change's walk off the field, the pitching change and its
// bookkeeping, the derby status panel and the small holders of roles 25 and 27.
//
// The fielders' assignments: each fielder carries out his code once his
// reaction time after contact has passed, chasers meet the ball, covering and
// backing-up fielders reach their spots; the pitcher's code 20, busy fielders,
// coming in, meeting the path, the others' codes when one takes the ball, and
// the slot of an actor.
#include <gtest/gtest.h>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "frontend/derby.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actor_pass.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/launch.h"
#include "onfield/movement.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/sequence.h"
#include "onfield/side_change.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

// Runs the side change, the pitching change and the fielders' assignments on a match built by the
// field rig, and reads the results from motion records, team records and event lists. SideChange
// mostly calls one function on a prepared state. Assignments gives the nine fielders a simple
// running update and lets Contact start a play, which the frame loop then carries on. The match
// state is global, so actors have to be created again after each Configure, and pointers to the
// old ones must not be kept.
int updates_run;
// Takes the place of an actor's own update, so a pass over the actors leaves nothing behind but
// the count.
void CountUpdate(Actor*) { ++updates_run; }

class SideChange : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    // Events sit in two lists that swap roles; bit 0 of current names the one for this frame and
    // which = 1 flips to the one for the next. With current 3, which 0 reads list 1 and which 1
    // reads list 0, each with its own count.
    static bool Listed(GameEvent ev, int which) {
        const int list = (game_events.current & 1) ^ which;
        const int n = which == 0 ? game_events.count_now : game_events.count_next;
        for (int i = 0; i < n; ++i)
            if (game_events.list[list][i] == ev) return true;
        return false;
    }
    // A pitcher of the fielding side's roster who is not in its line-up.
    static uint16_t Reliever() {
        // The fielding side is the opposite of the batting side, and a pitching change is always
        // for the fielders.
        const TeamGameRecord& r = team_game_records[(batting_side & 1) ^ 1];
        for (int slot = 14; slot < 25; ++slot) {
            const uint16_t id = r.roster[slot] & 0x7FFF;
            // The low 15 bits of a roster entry are the player and the top bit a mark; marked
            // entries, non-pitchers and starters are passed over.
            if (has_pitcher_profile(id) && !(r.roster[slot] & 0x8000) && !is_starting_pitcher(id)) return id;
        }
        // This failure does not stop the test, so the caller carries on with 0xFFFF.
        ADD_FAILURE() << "no reliever on the roster";
        return 0xFFFF;
    }
};

TEST_F(SideChange, EverybodyWalksOffAndEveryUpdateRunsOnceMoreInTheWalk) {
    Actor* on_first = PlaceRunner(0, 1);
    Actor* off = Runner(1);
    // Confirms that the second runner really begins off the field; otherwise finding 100 after the
    // walk would prove nothing.
    ASSERT_EQ(off->motion->action, 100);
    int actors = 0;
    for (Actor* a = actor_list.head; a; a = a->next) {
        a->update = CountUpdate;
        ++actors;
    }
    updates_run = 0;
    // No frame is run in this test, so every counted update was called from within the walk
    // itself.
    teams_leave_field();
    EXPECT_EQ(updates_run, actors);
    EXPECT_TRUE(Listed(55, 0));
    EXPECT_TRUE(Listed(55, 1));
    EXPECT_EQ(off->motion->action, 100) << "a runner off the field does not walk again";
    EXPECT_EQ(on_first->motion->action, 66);
    EXPECT_EQ(batter_actor->motion->action, 66);
    // The batting side's spot comes from pair b and the fielding side's from pair a; the batter
    // and the nine fielders are checked against them.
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
    // The field called ahead stands for three bytes that agree in every case, 927, 931 and 937:
    // they are 1 where the batting side leads, as at 3-1, and 0 when it is tied or behind.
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
        // Each case needs fresh records, since w928 is expected to be 0 in the last one while the
        // earlier cases store a reliever there. Relievers and runners are picked only after this,
        // from the new match.
        Configure(Settings{});
        CreateMatchActors();
        inning = c.inning;
        visiting_side = c.visiting;
        balls = c.balls;
        strikes = c.strikes;
        for (int i = 0; i < c.runners; ++i) PlaceRunner(i, i + 1);
        TeamGameRecord& rec = team_game_records[1];
        // 0xFFFF marks 922 as empty, and only then are 924 to 930 written; with 7 in it they stay
        // as they were. The fields from 931 on are written in both cases.
        rec.change.w922 = c.w922;
        // 0xEE is neither 0 nor 1, so a byte that was kept cannot pass for one that was set.
        rec.change.b924 = rec.change.b925 = rec.change.b926 = rec.change.b930 = 0xEE;
        const uint16_t reliever = Reliever();
        // The player number is taken from the low ten bits of the pitcher's id.
        const uint16_t old = static_cast<uint16_t>(pitcher_actor->motion->player_id & 0x3FF);
        record_pitching_change(c.a, c.b, c.flag, &rec, reliever, old, 1);
        const PitchingChangeBlock& b = rec.change;
        const std::string at = "case " + std::to_string(&c - cases);
        EXPECT_EQ(b.b924, c.b924) << at;
        EXPECT_EQ(b.b925, c.b925) << at;
        EXPECT_EQ(b.b926, c.b926) << at;
        // Byte 930 receives the same value as 926, so the table has no column of its own for it.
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
        // Only the count of three balls and one strike marks the batter as unearned here; 0-0 and
        // 1-2 do not.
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
    // Rest feeds the newcomer's stamina: 10000 / (1 + 1) = 5000.
    relief_line->rest = 1;
    // Runs and outs belong to the pitcher on the mound. They start at 4 and 9 so that the zeros
    // afterwards show a reset for the new man.
    team_game_records[side].runs_against = 4;
    team_game_records[side].pitcher_outs = 9;
    // The record must look empty, or the reliever would not be stored in w928.
    team_game_records[side].change.w922 = 0xFFFF;
    balls = 1;
    strikes = 2;
    change_pitcher(reliever);
    EXPECT_EQ(lineup_player_at_position(team, 1, side), reliever);
    // Both men are charged with a game, the starter as he leaves and the reliever as he enters.
    EXPECT_EQ(roster_slot_record(starter, side)->games, 1);
    EXPECT_EQ(roster_slot_record(starter, side)->rest, 3) << "a starter taken out rests three games";
    EXPECT_EQ(relief_line->games, 1);
    EXPECT_EQ(team_game_records[side].stamina, 5000) << "10000 / (rest + 1)";
    EXPECT_EQ(team_game_records[side].runs_against, 0);
    EXPECT_EQ(team_game_records[side].pitcher_outs, 0);
    EXPECT_EQ(team_game_records[side].change.w928, reliever);
    EXPECT_EQ(batter_actor->motion->unearned, 0) << "one ball and two strikes";
}

// Action 192 is the panel's waiting state. A press then either moves on, with action 191 and event
// 152, or ends the derby, depending on whether derby_inning has reached derby_innings.
TEST_F(SideChange, TheDerbyPanelGoesOnToTheNextInningOrEndsTheDerby) {
    Actor* panel = derby_status_actor;
    derby_status_update(panel);
    EXPECT_EQ(panel->render->visible, 0) << "hidden outside action 192";
    EXPECT_EQ(panel->render->render_kind, 6);
    panel->motion->action = 192;
    derby_status_update(panel);
    EXPECT_EQ(panel->motion->action, 192) << "waits for a press";
    // Inning 1 of 3 leaves two to play, so the press goes on and derby_over stays 0.
    derby_innings = 3;
    derby_inning = 1;
    SetPad(pad_two_, 0, 1u << 10);
    derby_status_update(panel);
    EXPECT_EQ(panel->motion->action, 191);
    EXPECT_TRUE(event_is_set(152));
    EXPECT_EQ(derby_over, 0u);

    player_one_pad = &pad_one_;
    // The press now comes from the first pad, so the panel listens to either player and has to
    // cope with one pad being absent.
    player_two_pad = nullptr;  // a missing pad counts as no press
    panel->motion->action = 192;
    derby_inning = 3;
    // A call without a press comes first, to show that reaching the last inning does not end the
    // derby by itself.
    SetPad(pad_one_, 0, 0);
    derby_status_update(panel);
    EXPECT_EQ(derby_over, 0u);
    SetPad(pad_one_, 0, 1u << 26);
    derby_status_update(panel);
    EXPECT_EQ(derby_over, 1u);
    // At the end the panel keeps its action; only derby_over tells the rest of the game.
    EXPECT_EQ(panel->motion->action, 192);
}

TEST_F(SideChange, TheHiddenHolders) {
    // Both are made visible first, so that the zeros below come from the updates and not from how
    // the actors were created.
    show_actor(hidden_overlay_actor);
    show_actor(pause_panel_actor);
    hidden_overlay_update(hidden_overlay_actor);
    hidden_actor_update(pause_panel_actor);
    EXPECT_EQ(hidden_overlay_actor->render->visible, 0);
    EXPECT_EQ(hidden_overlay_actor->render->render_kind, 8);
    EXPECT_EQ(pause_panel_actor->render->visible, 0);
}

// Roles count from 1, as Fielder takes them. The assignment arrays and the candidates' slots count
// from 0, so the second baseman is Fielder(B2) but fielder_assignment[B2 - 1].
constexpr int C = 1, P = 2, B1 = 3, B2 = 4, SS = 5, B3 = 6, RF = 7, CF = 8, LF = 9;

// Until the fielders' own update is built: a fielder runs to his target and stops there.
void RunToTarget(Actor* f) {
    ActorMotion& m = *f->motion;
    // The fractions have to be tested as well, since a slow fielder can have whole parts of 0 and
    // still be moving.
    if (m.vel_x == 0 && m.vel_z == 0 && m.vel_frac_x == 0 && m.vel_frac_z == 0) return;
    straight_step(f);
    if (arrived(f)) {
        // A step rarely ends exactly on the target, so he is placed on it before he stops; the
        // tests compare positions exactly.
        snap_to_target(f);
        stop_actor(f);
    }
    snapshot_position(f);
}

class Assignments : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        Start(Settings{});
    }
    // May be called again within a test for a new configuration. It makes new actors and clears
    // all codes, so pointers, positions and assignments from before are gone.
    void Start(const Settings& s) {
        Configure(s);
        CreateMatchActors();
        // Creating the actors sets their updates, so the replacement has to follow it.
        for (int r = 1; r <= 9; ++r) Fielder(r)->update = RunToTarget;
        for (uint32_t& c : fielder_assignment) c = ASSIGN_NOTHING;
        for (uint32_t& c : fielder_alt_assignment) c = ASSIGN_NOTHING;
        camera_set(-500, 300, -500, 10, 0, 45, 0, 0, 0, 60, 0);  // not the batting view
        // With no candidate named, nobody is yet expected at any point of the path, and tests that
        // need one fill it in themselves.
        catch_candidates[0] = catch_candidates[1] = {NO_FIELDER, 0, 0, 0};
    }
    // Contact as batting makes it: the ball leaves the plate crossing at 1.5 times the
    // contact's velocity (whole inches), the flight predicted and recorded, the ball
    // put in play; event 163 launches it again the same way.
    void Contact(int16_t vx, int16_t vy, int16_t vz) {
        // The launch reads the contact's velocity and the crossing point, here 36 high above the
        // plate, so both are stored first.
        contact_result = ContactResult{1, vx, vy, vz, 0, 0, 0};
        plate_crossing_point = {0, 36, 0};
        launch_batted_ball(ball_actor, 0);
        ball_has_bounced = 0;
        flight_tick = 0;
        // Recording is on only around the prediction, which fills ball_path for the fielders to
        // work from; left on, later predictions could overwrite it.
        recording_path = 1;
        FlightPoint l, w, e;
        uint32_t n;
        predict_ball_flight(ball_actor, &l, &w, &e, &n, 1);
        recording_path = 0;
        // The catcher stands as holder until someone goes for the ball, which lets the test see
        // the holder change to the shortstop.
        set_ball_holder(Fielder(C));
        play_phase = 3;
        post_event_next(163);
    }
    // Stops him as well, so that a zero velocity afterwards means no run was ordered.
    void Put(Actor* a, int16_t x, int16_t z) {
        set_actor_position(a, x, 0, z);
        stop_at_position(a);
    }
    static bool At(const Actor* a, int16_t x, int16_t z) { return a->motion->x == x && a->motion->z == z; }
};

TEST_F(Assignments, OnContactEachFielderCarriesOutHisCodeOnceHisDelayHasPassed) {
    const uint32_t codes[9] = {4, ASSIGN_KEEP, 1, 2, ASSIGN_GO_FOR_BALL, 3, 7, 8, 9};
    // The codes are in role order: 4 sends the catcher home, 1, 2 and 3 send the basemen to their
    // bases, and 7, 8 and 9 send the outfielders to the backing-up spots checked at the end.
    for (int i = 0; i < 9; ++i) fielder_assignment[i] = codes[i];
    fielder_assignment[P - 1] = ASSIGN_HOLD;  // what the reaction at contact leaves of the pitcher's 20
    // A ground ball up the middle, to the left of second base.
    Contact(12, 3, 19);
    Frame();  // 163: in play, 170 for the next frame
    ASSERT_EQ(ball_actor->motion->action, BALL_BATTED);
    const uint16_t ss_before = Fielder(SS)->motion->action;
    // The delay must have passed, not merely been reached: seven frames cover ticks 0 to 6 and
    // nobody has moved, and the eighth sets the infielders going.
    RunFrames(7);  // ticks 0..6 after contact: the infielders' 7 have not passed
    EXPECT_EQ(Fielder(SS)->motion->action, ss_before);
    EXPECT_TRUE(At(Fielder(B2), Fielder(B2)->motion->start_x, Fielder(B2)->motion->start_z));
    Frame();
    EXPECT_EQ(Fielder(SS)->motion->action, 51) << "the shortstop goes for the ball";
    EXPECT_EQ(ball_holder, Fielder(SS));
    EXPECT_EQ(Fielder(B2)->motion->action, 131);
    EXPECT_EQ(Fielder(CF)->motion->vel_x, 0) << "the outfielders wait 12 ticks";
    // Kept before the run, to compare with where he finally stops.
    const int16_t tx = Fielder(SS)->motion->target_x, tz = Fielder(SS)->motion->target_z;
    int16_t ix, iz;
    intercept_point(flight_tick, Fielder(SS)->motion->x, Fielder(SS)->motion->z, run_speed_of(Fielder(SS)), &ix, &iz, SS,
                    1);
    int32_t nearest = 100000;
    RunUntil([&] {
        const ActorMotion &s = *Fielder(SS)->motion, &b = *ball_actor->motion;
        // Only moments when the ball is low enough to take count towards the nearest distance; a
        // ball passing overhead would not show that he could field it.
        if (b.y < REACHABLE_HEIGHT) {
            const int32_t d = distance_2d(static_cast<int16_t>(s.x - b.x), static_cast<int16_t>(s.z - b.z));
            if (d < nearest) nearest = d;
        }
        return velocity_is_zero(ball_actor) && ball_actor->motion->vel_frac_x == 0;
    }, fieldrig::STEP_1, 400);
    RunFrames(200);  // the outfielders run on to their spots
    EXPECT_TRUE(At(Fielder(SS), tx, tz)) << "he reached his intercept point";
    EXPECT_LT(nearest, FIELDER_REACH) << "and the ball came within his reach";
    EXPECT_TRUE(At(catcher_actor, 0, 0));
    EXPECT_TRUE(At(Fielder(B1), 1080, 0));
    EXPECT_TRUE(At(Fielder(B2), 1080, 1080));
    EXPECT_TRUE(At(Fielder(B3), 0, 1080));
    EXPECT_TRUE(At(Fielder(RF), 1200, 0));
    EXPECT_TRUE(At(Fielder(CF), 1140, 1140));
    EXPECT_TRUE(At(Fielder(LF), -60, 1140));
    // Holding means standing still in action 131, so the pitcher is still at his starting point
    // after the whole play.
    EXPECT_TRUE(At(pitcher_actor, 513, 513));
    EXPECT_EQ(pitcher_actor->motion->action, 131);
    ExpectNoDraws();
}

// A keep code is good for one reaction: it turns into hold, and the pitcher goes on with action
// 82. The next reaction finds hold and gives 131.
TEST_F(Assignments, ThePitchersCodeTwentyCountsOnce) {
    pitcher_actor->motion->action = 82;
    fielder_assignment[1] = ASSIGN_KEEP;
    fielder_react(1, 0);
    EXPECT_EQ(fielder_assignment[1], ASSIGN_HOLD);
    EXPECT_EQ(pitcher_actor->motion->action, 82) << "the taken code keeps what he does";
    fielder_react(1, 0);
    EXPECT_EQ(pitcher_actor->motion->action, 131) << "next time he holds";

    Start(Settings{});
    fielder_assignment[1] = ASSIGN_KEEP;
    pitcher_actor->motion->action = 82;
    // This call turns the code into hold before it lets the fielders react, so a single call does
    // what took two above.
    fielders_react_to_contact();
    EXPECT_EQ(fielder_assignment[1], ASSIGN_HOLD);
    EXPECT_EQ(pitcher_actor->motion->action, 131) << "cleared first, so he holds";
}

TEST_F(Assignments, BusyFieldersKeepWhatTheyDo) {
    Settings s;
    // With two human players the busy check applies to this fielder, unlike the default settings
    // used at the end of the test.
    s.program_state = PS_TWO_HUMANS;
    for (uint16_t busy : {89, 138, 139, 140, 170, 171, 173, 224, 184, 222}) {
        Start(s);
        Actor* b2 = Fielder(B2);
        b2->motion->action = busy;
        fielder_assignment[B2 - 1] = 2;
        fielder_react(B2 - 1, 0);
        EXPECT_EQ(b2->motion->action, busy) << busy;
        // His code would send him to second base at x = 1080, so any other target shows that the
        // order was not carried out.
        EXPECT_NE(b2->motion->target_x, 1080) << busy;
    }
    // While the user's side bats nobody counts as busy with the ball.
    Start(Settings{});
    Fielder(B2)->motion->action = 89;
    fielder_assignment[B2 - 1] = 2;
    fielder_react(B2 - 1, 0);
    EXPECT_EQ(Fielder(B2)->motion->target_z, 1080);
}

TEST_F(Assignments, ComingInMeetingThePathAndTheCatcherInTheBattingView) {
    Actor* cf = Fielder(CF);
    Put(cf, 2640, 2640);
    // He is sent straight towards home by 339 on each axis, about 480 along the diagonal.
    apply_fielder_assignment(cf, ASSIGN_COME_IN, 0);
    EXPECT_EQ(cf->motion->action, 67);
    EXPECT_EQ(cf->motion->target_x, 2640 - 339);
    EXPECT_EQ(cf->motion->target_z, 2640 - 339);

    // Meeting the path: he stays when his point is the first candidate's.
    Put(Fielder(SS), 800, 1300);
    Put(Fielder(LF), 900, 1300);
    ball_path_count = 20;
    // The path runs at a constant z, and its point for t = 15 is x = 200 + 40 * 15 = 800, exactly
    // the candidate's point and only 10 from the shortstop.
    for (int t = 0; t < 20; ++t) ball_path[t] = {static_cast<int16_t>(200 + 40 * t), 30, 1310};
    flight_tick = 0;
    catch_candidates[0] = {SS - 1, 800, 30, 1310};
    apply_fielder_assignment(Fielder(SS), ASSIGN_MEET_PATH, 0);
    EXPECT_EQ(Fielder(SS)->motion->vel_x, 0) << "the shortstop leaves it to the candidate's point";
    // The left fielder stands close by at x = 900 with the same path and candidate, so the
    // different outcome comes from his being an outfielder.
    apply_fielder_assignment(Fielder(LF), ASSIGN_MEET_PATH, 0);
    EXPECT_EQ(Fielder(LF)->motion->action, 51) << "an outfielder goes anyway";

    camera_set(-175, 36, -175, 0, 0, 45, 0, 0, 0, 40, 0);
    const CameraView& v = camera_presets[0];
    camera_set(v.x, v.y, v.z, v.pitch, 0, v.yaw, 0, v.roll, 0, v.fov, 0);
    // The catcher's special action depends on the camera matching preset 0, so this is settled
    // before the reaction is tried.
    ASSERT_TRUE(camera_at_preset(0));
    // Elsewhere code 4 makes the catcher run home; in this view he gets action 202 with sub-state
    // 15 instead.
    fielder_assignment[0] = 4;
    fielders_react_to_contact();
    EXPECT_EQ(catcher_actor->motion->action, 202);
    EXPECT_EQ(catcher_actor->motion->sub_state, 15);
}

TEST_F(Assignments, TheOthersTakeTheirAlternativeCodesAndTheRelayManIsFound) {
    // Code 11 makes the second baseman the relay man, who holds where he is. The shortstop's own
    // code is 2, so a target of x = 1080 would betray that he had been reassigned too.
    const uint32_t alt[9] = {4, 0, 1, 11, 2, 3, 7, 8, 9};
    for (int i = 0; i < 9; ++i) fielder_alt_assignment[i] = alt[i];
    reassign_fielders(Fielder(SS));
    EXPECT_EQ(Fielder(B2)->motion->action, 131);
    EXPECT_NE(Fielder(SS)->motion->target_x, 1080) << "not the one who took the ball";
    EXPECT_EQ(Fielder(RF)->motion->target_x, 1200);
    // The relay man is looked up in the alternative codes in phase 4 and in the first set in phase
    // 3. That set was cleared by Start, so phase 3 finds nobody, and phase 0 has no relay at all.
    play_phase = 4;
    EXPECT_EQ(relay_fielder(), Fielder(B2));
    play_phase = 3;
    EXPECT_EQ(relay_fielder(), nullptr) << "the in-play codes hold no relay";
    play_phase = 0;
    EXPECT_EQ(relay_fielder(), nullptr);

    Settings s;
    s.game_mode = GM_DERBY;
    Start(s);
    // Start cleared the codes, so they are filled in again; otherwise the right fielder would stay
    // put for want of an order and not because of the derby.
    for (int i = 0; i < 9; ++i) fielder_alt_assignment[i] = alt[i];
    reassign_fielders(Fielder(SS));
    EXPECT_NE(Fielder(RF)->motion->target_x, 1200) << "not in the derby";
}

// Slots exist for the nine fielders alone and are one less than the role; the batter and the ball
// give NO_FIELDER.
TEST_F(Assignments, TheSlotOfAnActor) {
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(position_of_actor(Fielder(r)), r - 1);
    EXPECT_EQ(position_of_actor(batter_actor), NO_FIELDER);
    EXPECT_EQ(position_of_actor(ball_actor), NO_FIELDER);
    EXPECT_EQ(position_of_actor(nullptr), NO_FIELDER);
    // Once the left fielder is removed and his global emptied, a plain comparison of pointers
    // would match null with that slot and answer 8, so null has to be turned away first.
    remove_actor(Fielder(LF));
    *actor_role(LF)->global = nullptr;
    EXPECT_EQ(position_of_actor(nullptr), NO_FIELDER) << "not the slot of an empty global";
}

}  // namespace
