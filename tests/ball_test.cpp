// The ball actor: the pitch crossing the plate, the batted ball's outcomes at
// the fence and the wall, the infield fly, and its shadow.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "league/match_stats.h"
#include "match/banners.h"
#include "match/game_frame.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/flight.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "tests/support/banner_probe.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

class Ball : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        Settings s;
        s.program_state = PS_HUMAN_FIELDS;
        Configure(s);
        CreateMatchActors();
    }
    ActorMotion& B() { return *ball_actor->motion; }
    // The ball loose at (x, y, z) with the velocity, its flight recorded.
    void Loose(int16_t x, int16_t y, int16_t z, int16_t vx, int16_t vy, int16_t vz) {
        LaunchBattedBall(vx, vy, vz);
        set_actor_position(ball_actor, x, y, z);
        RecordToRest();
        flight_tick = 0;
    }
    bool Posted(GameEvent ev) const {
        const int next = game_events.current ^ 1;
        for (int i = 0; i < EVENT_LIST_SLOTS; ++i)
            if (game_events.list[next][i] == ev) return true;
        return false;
    }
};

TEST_F(Ball, APitchCrossingThePlateBetweenFramesIsInterpolated) {
    B().action = 1;
    pitch_crossed_plate = 0;
    // Last frame at (10, 30, 6): x + z = 16; now at (-2, 28, -6): x + z = -8.
    set_actor_position(ball_actor, 10, 30, 6);
    stop_actor(ball_actor);
    B().shown_x = 10;
    B().shown_y = 30;
    B().shown_z = 6;
    physics_step = {1, 0, 1, 0};
    pitch_ticks = 5;
    ball_update(ball_actor);  // notes the point before the plate
    EXPECT_EQ(pitch_crossed_plate, 0);
    EXPECT_EQ(pitch_ticks, 4);
    set_actor_position(ball_actor, -2, 28, -6);
    B().shown_x = -2;
    B().shown_y = 28;
    B().shown_z = -6;
    // pitch_shadow_point rewrites the shown point from the position; hold it.
    B().action = 1;
    ball_update(ball_actor);
    ASSERT_EQ(pitch_crossed_plate, 1);
    EXPECT_EQ(plate_cross_new, 1);
    // t = 256 x 16 / 24 = 170 of 256 along the step, each product truncated.
    const PlatePoint& p = plate_crossing_point;
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 29);
    EXPECT_EQ(p.z, -1);
    ball_update(ball_actor);
    EXPECT_EQ(pitch_crossed_plate, 2) << "from the next frame on";
    pitch_ticks = 3;
    physics_step = {7, 0, 7, 0};
    ball_update(ball_actor);
    EXPECT_EQ(pitch_ticks, 0) << "not below 0";

    // A pitch that starts on the plane: no step to divide, the first point.
    B().action = BALL_WITH_PITCHER;
    ball_update(ball_actor);
    B().action = 1;
    pitch_crossed_plate = 0;
    B().shown_x = 5;
    B().shown_y = 30;
    B().shown_z = -5;
    ball_update(ball_actor);  // on the plane: crossed, at the first point itself
    EXPECT_EQ(pitch_crossed_plate, 1);
    EXPECT_EQ(plate_crossing_point.x, 5);
    EXPECT_EQ(plate_crossing_point.z, -5);
}

// At the fence and the wall, by whether the ball has touched the ground.
TEST_F(Ball, FenceAndWallOutcomes) {
    // The rig's park: a circle of 2700 round (1440, 1440), 96 high.
    struct Case {
        const char* what;
        int16_t x, y, z, vx, vz;
        uint8_t bounced;
        uint16_t state;     // the ball's state once the contact is seen
        int banner;         // -1 none
        GameEvent event;
    };
    const Case cases[] = {
        {"over the fence on the fly", 3330, 150, 3330, 12, 12, 0, BALL_HOME_RUN, 7, 90},
        {"over the fence after a bounce", 3330, 150, 3330, 12, 12, 1, BALL_GROUND_RULE, 10, 103},
        {"off the wall on the fly", 3330, 40, 3330, 12, 12, 0, BALL_BATTED, 8, 139},
        {"off the wall after landing", 3330, 40, 3330, 12, 12, 1, BALL_BATTED, -1, 91},
        {"over the fence in foul ground", -440, 150, 3320, -12, 12, 0, BALL_WITH_PITCHER, 6, 88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strikes = 0;
        Loose(c.x, c.y, c.z, c.vx, 0, c.vz);
        ball_has_bounced = c.bounced;
        hide_all_banners();
        bool seen = false;
        for (int n = 0; n < 40 && !seen; ++n) {
            Frame();
            seen = Posted(c.event) || B().action != BALL_BATTED;
        }
        EXPECT_TRUE(seen);
        EXPECT_EQ(B().action, c.state);
        if (c.banner < 0) {
            EXPECT_EQ(bannerprobe::Raised(), 0);
        } else {
            EXPECT_NE(find_banner(uint8_t(c.banner)), nullptr);
        }
        EXPECT_TRUE(Posted(c.event) || event_is_set(c.event));
        EXPECT_EQ(ball_has_bounced, c.state == BALL_HOME_RUN ? 0 : 1);
        if (c.state == BALL_HOME_RUN) {
            EXPECT_EQ(play_record.home_run, 1);
        }
        if (c.state == BALL_WITH_PITCHER) {
            EXPECT_EQ(strikes, 1) << "the foul is a strike";
        }
        play_record.home_run = 0;
    }
}

// The infield fly needs every one of its conditions.
TEST_F(Ball, TheInfieldFlyNeedsAllItsConditions) {
    struct Case {
        const char* what;
        uint8_t outs;
        bool second_occupied;
        int16_t vy;
        int16_t peak;
        int16_t land_x, land_z;
        bool called;
    };
    const Case cases[] = {
        {"all of them", 0, true, -2, 320, 700, 700, true},
        {"two outs", 2, true, -2, 320, 700, 700, false},
        {"nobody on second", 1, false, -2, 320, 700, 700, false},
        {"still rising", 0, true, 2, 320, 700, 700, false},
        {"too low", 0, true, -2, 299, 700, 700, false},
        {"beyond the infield", 0, true, -2, 320, 1600, 1600, false},
        {"foul", 0, true, -2, 320, -10, 600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        outs = c.outs;
        for (Actor* r : runner_slots) r->motion->action = 100;
        PlaceRunner(1, 1);
        if (c.second_occupied) PlaceRunner(2, 2);
        ball_batted = 1;
        Loose(600, 400, 600, 0, c.vy, 0);
        ball_put_in_play();
        EXPECT_EQ(base_was_occupied(1), 1);
        predicted_landing = {c.land_x, 0, c.land_z};
        predicted_wall_or_rest = {c.land_x, 0, c.land_z};
        flight_peak = c.peak;
        set_ball_holder(Fielder(5));
        contact_tick = match_ticks - 10;
        hide_all_banners();
        reset_event_lists();
        physics_step = {1, 0, 1, 0};
        ball_update(ball_actor);
        EXPECT_EQ(B().action == 207, c.called);
        EXPECT_EQ(find_banner(13) != nullptr, c.called);
    }
}

TEST_F(Ball, TheShadowFollowsAVisibleBallInFlight) {
    Loose(600, 200, 500, 5, 5, 5);
    show_actor(ball_actor);
    B().shown_x = 600;
    B().shown_z = 500;
    ball_shadow_update(ball_shadow_actor);
    EXPECT_TRUE(ball_shadow_actor->render->visible);
    EXPECT_EQ(ball_shadow_actor->motion->x, 600);
    EXPECT_EQ(ball_shadow_actor->motion->y, 3);
    EXPECT_EQ(ball_shadow_actor->motion->z, 500);
    EXPECT_EQ(ball_shadow_actor->render->frame, 2);
    stop_actor(ball_actor);
    ball_shadow_update(ball_shadow_actor);
    EXPECT_FALSE(ball_shadow_actor->render->visible) << "a ball at rest has none";
}

}  // namespace

namespace {

// The derby measures a home run in feet and never ties a mark of the round.
class DerbyBall : public fieldrig::FieldRig {};

TEST_F(DerbyBall, AHomeRunNeverTiesAMarkOfTheRound) {
    Settings s;
    s.game_mode = GM_DERBY;
    s.program_state = PS_HUMAN_BATS;
    Configure(s);
    CreateMatchActors();
    std::memset(derby_longest, 0, sizeof derby_longest);
    std::memset(derby_home_runs, 0, sizeof derby_home_runs);
    derby_round = 0;
    derby_hitter = 2;
    derby_longest[0][0] = 400;
    derby_longest[0][1] = 401;
    derby_longest[1][0] = 402;  // another round's mark does not count
    ball_batted = 1;
    ball_actor->motion->action = BALL_HOME_RUN;
    set_actor_position(ball_actor, 3395, 40, 3395);  // 4801 inches: 400 feet
    stop_actor(ball_actor);
    ball_has_bounced = 0;
    physics_step = {1, 0, 1, 0};
    ball_update(ball_actor);
    EXPECT_EQ(derby_distance, 400) << "measured in the air";
    ball_has_bounced = 1;
    ball_update(ball_actor);
    EXPECT_EQ(derby_distance, 402) << "past 400 and 401";
    EXPECT_EQ(derby_longest[0][2], 402);
    EXPECT_EQ(derby_home_runs[0][2], 1);
    EXPECT_EQ(ball_actor->motion->action, BALL_WITH_PITCHER);

    // A ball that lands in the park is an out of the turn.
    derby_outs_left = 3;
    LaunchBattedBall(10, 10, 10);
    RecordToRest();
    flight_tick = 0;
    ball_batted = 1;
    RunUntil([] { return ball_has_bounced != 0; });
    EXPECT_EQ(derby_outs_left, 2);
}

}  // namespace
