// The actor pass: the update routines in list order, the fielders' reactions to
// contact, the run that waits, the steps the frame's events set off, the players'
// scaling, and the palette shades.
#include <gtest/gtest.h>

#include "league/match_stats.h"
#include "league/players.h"
#include "match/match_state.h"
#include "onfield/actor_pass.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/sequence.h"
#include "onfield/launch.h"
#include "onfield/ball.h"
#include "tests/support/field_rig.h"

namespace {

int late_updates = 0;
void count_update(Actor*) { ++late_updates; }
// The tail's routine appends an actor: it is updated from the next frame on.
void append_update(Actor* a) {
    a->update = nullptr;
    add_actor(27, 100, count_update);
}

class ActorPass : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    static bool Posted(GameEvent ev) {
        const GameEvent* next = game_events.list[(game_events.current & 1) ^ 1];
        for (int i = 0; i < game_events.count_next; ++i)
            if (next[i] == ev) return true;
        return false;
    }
};

TEST_F(ActorPass, AnActorAddedDuringThePassWaitsForTheNextFrame) {
    late_updates = 0;
    actor_list.tail->update = append_update;
    Frame();
    EXPECT_EQ(late_updates, 0);
    Frame();
    EXPECT_EQ(late_updates, 1);
}

// Event 170 after contact: fielders react once their delay is behind the frame's
// ticks; while one still waits the event is posted again.
TEST_F(ActorPass, FieldersReactWhenTheirDelayHasPassed) {
    struct Case {
        int16_t since_contact;
        fieldrig::Step step;
        bool reposted;
    };
    const Case cases[] = {
        {0, fieldrig::STEP_1, true},   // everyone waits
        {6, fieldrig::STEP_1, true},   // 7 ticks exactly: the infielders wait one more frame
        {7, fieldrig::STEP_7, true},   // the outfielders (12) still wait
        {11, fieldrig::STEP_1, true},  // 12 exactly: they wait
        {15, fieldrig::STEP_1, false}, // the catcher and the pitcher (15) react now
        {20, fieldrig::STEP_1, false}, // every delay lies behind: the event lapses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since_contact);
        reset_event_lists();
        play_phase = 3;
        ticks_since_contact = c.since_contact;
        post_event_next(170);
        Frame(c.step);
        EXPECT_EQ(Posted(170), c.reposted);
        EXPECT_EQ(ticks_since_contact, c.since_contact + c.step.ticks);
    }
    reset_event_lists();
    play_phase = 4;  // the ball is held: nobody reacts, and the event is not kept
    ticks_since_contact = 0;
    post_event_next(170);
    Frame();
    EXPECT_FALSE(Posted(170));
}

TEST_F(ActorPass, AWaitingRunCountsOnceTheBatterRunnerReachesFirst) {
    Actor* br = PlaceRunner(0, 0);
    br->motion->player_id = play_record.batter;
    br->motion->base_code = 1;  // on his way to first
    Actor* scorer = PlaceRunner(3, 3);
    pending_run = {scorer->motion->player_id, static_cast<int16_t>(pitcher_actor->motion->player_id), 0};
    post_event_next(166);
    Frame();
    EXPECT_TRUE(Posted(166)) << "still waiting";
    EXPECT_EQ(play_record.runs, 0);
    br->motion->base_code = 2;
    Frame();
    EXPECT_FALSE(Posted(166));
    EXPECT_EQ(play_record.runs, 1);
    EXPECT_EQ(play_record.scorers[0], scorer->motion->player_id);
}

TEST_F(ActorPass, AWaitingRunAtTheThirdOutOfThePlayIsNotCounted) {
    Actor* scorer = PlaceRunner(3, 3);
    outs = 3;
    pending_run = {scorer->motion->player_id, 0, 0};
    post_event_next(166);
    post_event_next(152);
    Frame();
    EXPECT_TRUE(Posted(166)) << "it stays waiting";
    EXPECT_EQ(play_record.scorers[0], NO_PLAYER);
    // With fewer outs the end of the play counts it.
    outs = 2;
    post_event_next(152);
    Frame();
    EXPECT_EQ(play_record.scorers[0], scorer->motion->player_id);
    EXPECT_EQ(play_record.runs, 1);
}

TEST_F(ActorPass, TheFramesEventsSetOffTheirSteps) {
    // 163: the batted ball is launched and the fielders are told to react.
    set_ball_holder(Fielder(6));
    // The contact's velocity times 1.5 from the plate crossing.
    contact_result = ContactResult{1, 20, 10, 24, 0, 0, 0};
    plate_crossing_point = PlatePoint{0, 36, 0};
    LaunchBattedBall(30, 15, 36);
    RecordToRest();
    ball_actor->motion->action = 14;
    ticks_since_contact = 40;
    post_event_next(163);
    Frame();
    EXPECT_EQ(ball_actor->motion->action, BALL_BATTED);
    EXPECT_EQ(ticks_since_contact, 0);
    EXPECT_TRUE(Posted(170));
    EXPECT_EQ(ball_actor->motion->target_x, ball_path[ball_path_count - 1].x) << "its rest point is its target";
    // 168: the play camera frames the fielding play.
    ball_view_state = 1;
    post_event_next(168);
    Frame();
    EXPECT_EQ(ball_view_state, 4);
    // 155: the batter becomes a runner.
    post_event_next(155);
    Frame();
    EXPECT_EQ(Runner(0)->motion->player_id, batter_actor->motion->player_id);
    EXPECT_EQ(Runner(0)->motion->action, 79);
    ExpectTrace(0xeee41ceaadf12d1full);
    ExpectNoDraws();
}

TEST_F(ActorPass, PlayersWithoutTheirFrameStandFacingThePlay) {
    StillFielders();  // the pass's own fall-back, not the fielder's machine
    Actor* f = Fielder(5);
    f->render->sprite_set = 30;
    f->render->frame = 250;  // not among dflda's frames
    f->sequence->animation = ANIM_NONE;
    Frame();
    EXPECT_EQ(f->sequence->animation, 58);
    EXPECT_LT(f->render->frame, 208);
    // Off the field nobody is scaled or checked.
    Actor* umpire = Runner(1);
    umpire->motion->action = 100;
    umpire->render->sprite_set = 29;
    umpire->render->frame = 250;
    umpire->sequence->animation = ANIM_NONE;
    umpire->render->world_w = 0;
    Frame();
    EXPECT_EQ(umpire->sequence->animation, ANIM_NONE);
    EXPECT_EQ(umpire->render->world_w, 0);
}

TEST_F(ActorPass, ShadesByHalfInningAndSkin) {
    struct Case {
        uint8_t half;
        uint8_t fielding, batting;
    };
    for (const Case c : {Case{0, 0, 3}, Case{1, 3, 0}}) {
        half_inning = c.half;
        uint8_t f = 9, b = 9;
        home_away_shades(&f, &b);
        EXPECT_EQ(f, c.fielding);
        EXPECT_EQ(b, c.batting);
    }
    half_inning = 1;
    Actor* c = Fielder(1);
    uint8_t& body = player_of(c->motion->player_id).bytes[PB_BODY];
    const uint8_t kept = body;
    const uint8_t offsets[4] = {0, 2, 1, 1};
    for (uint8_t skin = 0; skin < 4; ++skin) {
        body = static_cast<uint8_t>((kept & 0x3F) | skin << 6);
        set_actor_shading();
        EXPECT_EQ(c->motion->shade, 3 + offsets[skin]) << int(skin);
    }
    body = kept;
    EXPECT_EQ(catcher_mitt_actor->motion->shade / 3 * 3, 3) << "the mitt takes the fielding side's kit";
    EXPECT_LT(umpire_actors[0]->motion->shade, 3) << "umpires take base 0";
    EXPECT_EQ(ball_actor->motion->shade, 6);
    EXPECT_EQ(banner_slots[0]->motion->shade, 6);
    EXPECT_LT(Runner(2)->motion->shade, 3) << "runners without a player: the batting base";
}

}  // namespace
