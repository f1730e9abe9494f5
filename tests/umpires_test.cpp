// The umpires: their posts, and which of them signals each call.
#include <gtest/gtest.h>

#include "foundation/sprites.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "onfield/helpers.h"
#include "onfield/umpires.h"
#include "tests/support/field_rig.h"

namespace {

class Umpires : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        for (Actor* u : umpire_actors) umpire_update(u);  // take the posts
    }
    // The umpire's action after one update with the event in this frame's list
    // and the ball at (x, z).
    uint16_t AfterEvent(int umpire, GameEvent ev, int16_t x, int16_t z) {
        Actor* u = umpire_actors[umpire];
        u->motion->action = UMPIRE_STANDING;
        ball_actor->motion->x = x;
        ball_actor->motion->z = z;
        ball_actor->motion->target_x = x;
        ball_actor->motion->target_z = z;
        reset_event_lists();
        post_event_now(ev);
        umpire_update(u);
        return u->motion->action;
    }
};

TEST_F(Umpires, TakeTheirPostsAndThePlateUmpireStandsOnTheBattersSide) {
    const int16_t posts[4][2] = {{-84, -102}, {1128, -48}, {1212, 1080}, {-48, 1128}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(umpire_actors[i]->motion->action, UMPIRE_STANDING) << i;
        EXPECT_EQ(umpire_actors[i]->motion->x, posts[i][0]) << i;
        EXPECT_EQ(umpire_actors[i]->motion->z, posts[i][1]) << i;
        EXPECT_EQ(umpire_actors[i]->motion->y, 0) << i;
    }
    Actor* plate = umpire_actors[0];
    bats_left_of(batter_actor) = 0;
    umpire_update(plate);
    EXPECT_EQ(plate->motion->x, -102);
    EXPECT_EQ(plate->motion->z, -84);
    bats_left_of(batter_actor) = 1;
    umpire_update(plate);
    EXPECT_EQ(plate->motion->x, -84);
    EXPECT_EQ(plate->motion->z, -102);
}

TEST_F(Umpires, SignalsByBallPosition) {
    struct Case {
        int umpire;
        GameEvent ev;
        int16_t x, z;
        bool signals;
        uint8_t animation;
    };
    const Case cases[] = {
        {1, 88, 0, 300, false, 0},     // foul down the line at x 0: not the first-base umpire's
        {1, 88, 5, -300, true, 82},    // foul on his side
        {3, 88, -300, 4, true, 82},
        {3, 88, 300, 0, false, 0},
        {1, 139, 400, 100, true, 83},  // fair past the bag
        {1, 139, 300, 100, false, 0},
        {3, 139, 100, 400, true, 83},
        {2, 140, 1200, 1000, true, 80},  // close play near second
        {2, 140, 1080, 0, false, 0},
        {0, 140, 100, 100, true, 80},
        {1, 171, 0, 0, true, 81},  // out at first
        {2, 172, 0, 0, true, 81},
        {3, 173, 0, 0, true, 81},
        {0, 174, 0, 0, true, 81},
        {1, 172, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        const uint16_t action = AfterEvent(c.umpire, c.ev, c.x, c.z);
        EXPECT_EQ(action, c.signals ? UMPIRE_SIGNALLING : UMPIRE_STANDING)
            << "umpire " << c.umpire << " event " << c.ev << " at " << c.x << "," << c.z;
        if (c.signals) {
            EXPECT_EQ(umpire_actors[c.umpire]->sequence->animation, c.animation);
        }
    }
}

TEST_F(Umpires, ASignalEndsOnEvent136) {
    AfterEvent(1, 171, 0, 0);
    Actor* u = umpire_actors[1];
    reset_event_lists();
    umpire_update(u);
    EXPECT_EQ(u->motion->action, UMPIRE_SIGNALLING);
    post_event_now(136);
    umpire_update(u);
    EXPECT_EQ(u->motion->action, UMPIRE_STANDING);
}

// Seen from the pitching view with its own set loaded, the plate umpire calls
// the pitches with set 40's animations.
TEST_F(Umpires, PlateUmpireCallsPitchesFromThePitchingView) {
    if (sprite_sets[40].loaded == 0) sprite_sets[40].loaded = sprite_sets[38].loaded;
    ASSERT_NE(sprite_sets[40].loaded, 0);
    View(1);
    const struct {
        GameEvent ev;
        uint8_t animation;
    } calls[] = {{138, 85}, {109, 86}, {56, 87}};
    for (const auto& c : calls) {
        EXPECT_EQ(AfterEvent(0, c.ev, 0, 0), UMPIRE_SIGNALLING) << c.ev;
        EXPECT_EQ(umpire_actors[0]->sequence->animation, c.animation) << c.ev;
        EXPECT_EQ(umpire_actors[0]->sequence->sprite_set, 40) << c.ev;
    }
    View(0);
    EXPECT_EQ(AfterEvent(0, 138, 0, 0), UMPIRE_STANDING) << "no pitch calls from the batting view";
}

}  // namespace
