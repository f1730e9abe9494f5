// The count: calls and their sounds and banners, outs, the strike zone, awarded
// bases, fouls, tags and caught flies, in the game modes that count and those that
// do not, through the field rig.
#include <gtest/gtest.h>

#include <string>

#include "league/match_stats.h"
#include "league/players.h"
#include "match/banners.h"
#include "match/layout.h"
#include "match/match_state.h"
#include "onfield/actor_pass.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "tests/support/banner_probe.h"
#include "tests/support/field_rig.h"

namespace {

using fieldrig::Settings;

// The plain rig has no match actors, so they are created after its own set-up and again after each
// new configuration.
class Count : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
    }
    // For tests that need another mode, state or sound setting: configures the rig anew, then
    // creates the match actors, in the same order as SetUp.
    void Start(const Settings& s) {
        Configure(s);
        CreateMatchActors();
    }
    // Whether the event was posted for the next frame.
    static bool Posted(GameEvent ev) {
        // Two event lists take turns, and the low bit of current names the one for this frame.
        // With current at 1, the next frame's list is 0. An event is found here only until the
        // lists are swapped.
        const GameEvent* next = game_events.list[(game_events.current & 1) ^ 1];
        for (int i = 0; i < game_events.count_next; ++i)
            if (next[i] == ev) return true;
        return false;
    }
    static Settings Sound() {
        Settings s;
        s.sound = true;
        return s;
    }
};

// Only a match counts: the derby and the practices leave balls, strikes and outs alone.
TEST_F(Count, TheCountByGameModeAndProgramState) {
    struct Case {
        uint8_t mode, state;
        bool counts;
        int32_t zone_centre;  // for a batter of height class 0 (27) or as set
    };
    const Case cases[] = {
        {GM_SEASON, PS_HUMAN_BATS, true, 0},       {GM_EXHIBITION, PS_HUMAN_FIELDS, true, 8},
        {GM_NETWORK, PS_TWO_HUMANS, true, 0},      {GM_DERBY, PS_HUMAN_BATS, false, 0},
        {GM_BATTING_PRACTICE, PS_HUMAN_BATS, false, 0}, {GM_PITCHING_PRACTICE, PS_HUMAN_FIELDS, false, 8},
        {GM_PITCHING_PRACTICE, PS_HUMAN_BATS, false, 8}, {GM_FIELDING_PRACTICE, PS_HUMAN_FIELDS, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " state " + std::to_string(c.state));
        Settings s;
        s.game_mode = c.mode;
        s.program_state = c.state;
        Start(s);
        // All three calls are made in every mode. The modes that do not count still post events 56
        // and 81, so only the counters tell them apart.
        add_ball();
        add_strike(0);
        record_out(0, 0, 0, 0, 0, batter_actor);
        EXPECT_EQ(balls, c.counts ? 1 : 0);
        EXPECT_EQ(strikes, c.counts ? 1 : 0);
        EXPECT_EQ(outs, c.counts ? 1 : 0);
        EXPECT_EQ(outs_on_play, c.counts ? 1 : 0);
        EXPECT_TRUE(Posted(56));
        EXPECT_TRUE(Posted(81));
        // The zone is 8 inches higher while the human fields or pitches.
        const int32_t base = strike_zone.centre - c.zone_centre;
        set_strike_zone();
        EXPECT_EQ(strike_zone.centre - base, c.zone_centre);
        EXPECT_EQ(strike_zone.top - strike_zone.bottom, 2 * strike_zone.half);
        EXPECT_EQ(strike_zone.width, 18);
    }
}

TEST_F(Count, TheZoneFollowsTheBattersHeight) {
    struct Case {
        uint8_t height_class;
        int32_t centre, half;
    };
    // A reference into the player's own record: the writes below change shared data, which is why
    // the byte is kept and restored.
    uint8_t& body = player_of(batter_actor->motion->player_id).bytes[PB_BODY];
    const uint8_t kept = body;
    // Class 3, for example, gives a centre of 24 and a half height of 10, so the zone runs from 14
    // to 34. Class 7 gets the same zone as class 0.
    for (const Case c : {Case{0, 27, 11}, Case{1, 30, 12}, Case{2, 26, 11}, Case{3, 24, 10}, Case{7, 27, 11}}) {
        // The height class sits in bits 3 to 5, so class 3 is stored as 0x18, and the other bits
        // of the byte stay as they were.
        body = static_cast<uint8_t>((kept & ~0x38) | c.height_class << 3);
        set_strike_zone();
        EXPECT_EQ(strike_zone.centre, c.centre) << int(c.height_class);
        EXPECT_EQ(strike_zone.bottom, c.centre - c.half);
        EXPECT_EQ(strike_zone.top, c.centre + c.half);
    }
    body = kept;
}

TEST_F(Count, BallFourPlaysItsOwnSoundAndTheDerbyCountsNothing) {
    Start(Sound());
    balls = 3;
    // Banners are cleared first, so the one found afterwards must come from this call.
    hide_all_banners();
    add_ball();
    EXPECT_EQ(balls, 4);
    EXPECT_TRUE(EffectPlaying(8));  // "ball4.sss"
    EXPECT_FALSE(EffectPlaying(7));
    const Actor* banner = find_banner(3);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(bannerprobe::CentreX(banner), scale_x(640) / 2);
    EXPECT_EQ(banner->motion->y, scale_y(300) / 2);
    balls = 4;
    add_ball();
    EXPECT_EQ(balls, 4) << "at most four";

    // The derby keeps the count at 3, so the ordinary ball sound plays, not the one for ball four.
    Settings derby = Sound();
    derby.game_mode = GM_DERBY;
    Start(derby);
    balls = 3;
    add_ball();
    EXPECT_EQ(balls, 3);
    EXPECT_TRUE(EffectPlaying(7));  // "ball.sss"
}

TEST_F(Count, StrikeThreeQueuesItsTwoSoundsAndIsAnOut) {
    Start(Sound());
    // One more strike from here has to run the whole chain: the count, the out, the play record
    // and the pair of queued sounds.
    strikes = 2;
    add_strike(1);
    EXPECT_EQ(strikes, 3);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(play_record.strikeout, 1);
    EXPECT_EQ(play_record.batter_outs, 1);
    EXPECT_TRUE(Posted(109));
    // Event 138 goes with an ordinary called strike; strike three posts 109 in its place.
    EXPECT_FALSE(Posted(138));
    EXPECT_EQ(QueuedEffectPlaying(), 10);  // "strike3.sss", then "yerout.sss"
    int seen = 10;
    // Steps the sound until the queue moves on from the first effect; after 120 steps the loop
    // gives up and the check below fails.
    for (int i = 0; i < 120 && seen == 10; ++i) {
        StepSound();
        seen = QueuedEffectPlaying();
    }
    EXPECT_EQ(seen, 11);
    // With three strikes, or after a hit batsman, a strike posts nothing.
    for (uint8_t s : {3, 1}) {
        strikes = s;
        // The first round tests three strikes with no hit batsman, the second one strike with a
        // hit batsman.
        hit_by_pitch = s == 1;
        // Two swaps empty both lists, so an event 81 left by the earlier strike cannot be mistaken
        // for a new one.
        swap_event_lists();
        swap_event_lists();
        add_strike(1);
        EXPECT_EQ(strikes, s);
        EXPECT_FALSE(Posted(81));
    }
}

TEST_F(Count, ACalledStrikeShowsItsBannerAndQueuesItsSound) {
    Start(Sound());
    hide_all_banners();
    // The argument decides how the strike is announced: 1 brings event, banner and sound, while 0
    // below only raises the count.
    add_strike(1);
    EXPECT_EQ(strikes, 1);
    EXPECT_TRUE(Posted(138));
    EXPECT_NE(find_banner(2), nullptr);
    EXPECT_EQ(QueuedEffectPlaying(), 9);
    hide_all_banners();
    add_strike(0);
    EXPECT_EQ(strikes, 2);
    EXPECT_EQ(bannerprobe::Raised(), 0) << "a silent strike is only counted";
}

TEST_F(Count, AFoulWithTwoStrikesCountsOnlyOnABunt) {
    strikes = 2;
    Actor* runner = PlaceRunner(1, 1);
    set_actor_position(runner, 1150, 0, 200);  // leading towards second
    // A runner standing on a base has twice its number as base_code, and the odd values lie
    // between bases: 3 is on the way from first to second, and the foul sets it back to 2.
    runner->motion->base_code = 3;
    foul_ball();
    EXPECT_EQ(strikes, 2);
    EXPECT_EQ(outs, 0);
    EXPECT_TRUE(Posted(88));
    EXPECT_NE(find_banner(6), nullptr);
    EXPECT_EQ(runner->motion->x, 1080) << "runners go back to their bases";
    EXPECT_EQ(runner->motion->base_code, 2);
    EXPECT_EQ(runner->motion->action, 80);
    // The same foul with two strikes, now on a bunt: it becomes strike three and an out.
    play_record.bunt = 1;
    foul_ball();
    EXPECT_EQ(strikes, 3);
    EXPECT_EQ(outs, 1);
    strikes = 1;
    play_record.bunt = 0;
    // With the calls switched off the foul still counts, from one strike to two, but shows
    // nothing.
    foul_calls_enabled = 0;
    hide_all_banners();
    foul_ball();
    EXPECT_EQ(strikes, 2);
    EXPECT_EQ(bannerprobe::Raised(), 0) << "no banner while a prediction runs";
}

TEST_F(Count, AWalkWithFirstAndThirdMovesOnlyTheForcedRunners) {
    // Second base is empty: the batter forces the runner on first to second, but nobody arrives at
    // third, so that runner holds.
    Actor* first = PlaceRunner(1, 1);
    Actor* third = PlaceRunner(3, 3);
    // The event goes into the current frame's list, so the update below acts on it at once.
    post_award_bases();  // as the umpire's call does during the pass
    EXPECT_EQ(event_is_set(167), 1) << "into this frame";
    update_actors();
    EXPECT_EQ(play_record.walk, 1);
    EXPECT_EQ(play_phase, 1);
    Actor* batter_runner = Runner(0);
    EXPECT_EQ(batter_runner->motion->player_id, batter_actor->motion->player_id);
    EXPECT_EQ(batter_runner->motion->action, 79);
    EXPECT_EQ(first->motion->action, 79);
    EXPECT_EQ(third->motion->action, 80) << "not forced";
    // Action 79 runs to the next base and 80 holds there, so both moving runners are awaited
    // before their bases are compared.
    RunUntil([&] { return batter_runner->motion->action == 80 && first->motion->action == 80; });
    EXPECT_EQ(batter_runner->motion->base_code, 2);
    EXPECT_EQ(first->motion->base_code, 4);
    EXPECT_EQ(third->motion->base_code, 6);
    EXPECT_EQ(first->motion->x, 1080);
    EXPECT_EQ(first->motion->z, 1080);
    ExpectTrace(0xa645ce1cce3b605cull);
    ExpectNoDraws();
}

TEST_F(Count, TheAwardWaitsForTheCameraMovingToTheHighView) {
    const CameraView& high = camera_presets[10];
    // The move aims at exactly the values of preset 10, which is how it is recognised as a move to
    // that view.
    camera_move_towards(high.x, high.y, high.z, high.pitch, high.yaw, high.roll, high.fov, 30, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(camera_moving_to_preset(10));
    post_event_now(167);
    award_bases();
    // While the camera moves, the award posts its event again for the next frame and changes no
    // runner, so the walk is put off and not lost.
    EXPECT_TRUE(Posted(167));
    EXPECT_EQ(event_is_set(167), 1);
    EXPECT_EQ(Runner(0)->motion->action, 100) << "the batter has not left the box";
    camera_stop_move();
    // Once the move has stopped, the same call carries out the award and clears the event.
    award_bases();
    EXPECT_EQ(event_is_set(167), 0);
    EXPECT_EQ(Runner(0)->motion->action, 79);
}

TEST_F(Count, TagsPutOutOnlyRunnersOffTheirBases) {
    Actor* r = PlaceRunner(2, 2);
    Actor* ss = Fielder(5);
    play_record.kept72 = 1;  // the play credits outs
    tag_attempt(ss, r, 0, 1);
    EXPECT_EQ(outs, 0) << "standing on his base";
    // A runner placed on his base cannot be tagged out; this flag alone makes the same tag count.
    r->motion->off_base = 1;
    tag_attempt(ss, r, 0, 1);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(r->motion->out, 1);
    EXPECT_EQ(play_record.runner_outs, 1);
    EXPECT_EQ(play_record.kept56, ss->motion->role);
    // The play record keeps only the low ten bits of a player's id, so the id must be masked
    // before it is compared.
    EXPECT_EQ(play_record.put_outs[0], ss->motion->player_id & 0x3FF);
    EXPECT_TRUE(Posted(172)) << "the call at second base";
    tag_attempt(ss, r, 0, 1);
    EXPECT_EQ(outs, 1) << "already out";
    Actor* r2 = PlaceRunner(1, 1);
    // Base code 3 puts this runner between first and second. The out is counted, but he gets
    // action 214 and is not marked out.
    r2->motion->base_code = 3;
    tag_attempt(ss, r2, 1, 0);
    EXPECT_EQ(outs, 2);
    EXPECT_EQ(r2->motion->out, 0) << "kept: not marked";
    EXPECT_EQ(r2->motion->action, 214);
    EXPECT_EQ(r2->motion->sub_state, 10);
    EXPECT_EQ(play_record.kept60, ss->motion->role);
}

TEST_F(Count, UmpireCallsByTheCornerOfTheInfield) {
    struct Case {
        int16_t x, z;
        GameEvent ev;
    };
    // The infield is split at 540, half the 1080 between bases. From x 540 upwards, z must exceed
    // 540 for event 172; below x 540, a z of exactly 540 already gives 173.
    for (const Case c : {Case{540, 540, 171}, Case{540, 541, 172}, Case{539, 541, 173}, Case{539, 540, 173}, Case{539, 539, 174},
                         Case{1000, 10, 171}, Case{-50, -50, 174}}) {
        // Both event lists are emptied, so a call from the previous case cannot satisfy this one.
        swap_event_lists();
        swap_event_lists();
        set_actor_position(Runner(0), c.x, 0, c.z);
        umpire_call_event(Runner(0));
        EXPECT_TRUE(Posted(c.ev)) << c.x << ", " << c.z;
    }
}

TEST_F(Count, ACaughtFlyPutsOutTheBatterAndSendsTheRunnersBack) {
    Actor* first = PlaceRunner(1, 1);
    // Only a runner who has left his base is told to return: this one at code 3, not the one
    // standing on second.
    first->motion->base_code = 3;  // running
    Actor* second = PlaceRunner(2, 2);
    LaunchBattedBall(20, 40, 20);
    Actor* cf = Fielder(8);
    play_call_code = static_cast<int16_t>(0x8040);
    catch_out(cf);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(play_record.batter_outs, 1);
    EXPECT_EQ(play_record.caught_fly, 1);
    EXPECT_EQ(play_record.catcher_fielder, cf->motion->player_id & 0x3FF);
    EXPECT_EQ(batter_actor->motion->action, 66) << "walking to the dugout";
    EXPECT_EQ(first->motion->must_return, 1);
    EXPECT_EQ(second->motion->must_return, 0) << "standing on his base";
    EXPECT_EQ(flyout_fielder, cf);
    EXPECT_EQ(play_record.kept82, 1) << "the fly-out commentary has run";

    // Once the batter is a runner the trailing runner is the one put out.
    Start(Settings{});
    Actor* br = Runner(0);
    PlaceRunner(0, 0);
    // The runner takes the batter's id and base code 1, between home and first, so he stands for
    // the batter after leaving the box.
    br->motion->player_id = batter_actor->motion->player_id;
    br->motion->base_code = 1;
    batter_actor->motion->action = 100;
    LaunchBattedBall(20, 40, 20);
    catch_out(Fielder(9));
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(br->motion->out, 1);
    // A ball that has touched the ground is no catch.
    ball_has_bounced = 1;
    catch_out(Fielder(9));
    EXPECT_EQ(outs, 1);
}

// The third out ends the half: a run waiting on event 166, even one already
// posted again for the next frame, never counts.
TEST_F(Count, TheThirdOutCancelsAWaitingRun) {
    Actor* br = PlaceRunner(0, 1);  // the batter-runner on first
    br->motion->player_id = play_record.batter;
    Actor* scorer = PlaceRunner(3, 3);
    // The runner from third stands on home plate, so nothing but the third out keeps his run from
    // counting.
    set_actor_position(scorer, 0, 0, 0);
    outs = 2;
    pending_run = {scorer->motion->player_id, static_cast<int16_t>(pitcher_actor->motion->player_id), 0};
    // The run waits in this frame's list and in the next one's; clearing only the current list
    // would let it score a frame later.
    post_event_now(166);
    post_event_next(166);
    record_out(1, 0, 0, 0, 0, Fielder(4));
    EXPECT_EQ(outs, 3);
    EXPECT_EQ(play_state, 2);
    EXPECT_EQ(event_is_set(166), 0);
    EXPECT_EQ(pending_run.player, NO_PLAYER);
    // The later frames would act on a leftover event, so the empty scorer and the zero runs are
    // checked only after them.
    RunFrames(3);
    EXPECT_EQ(play_record.scorers[0], NO_PLAYER);
    EXPECT_EQ(play_record.runs, 0);
    ExpectTrace(0xaaf493d0461e9bd8ull);
    ExpectNoDraws();
}

}  // namespace
