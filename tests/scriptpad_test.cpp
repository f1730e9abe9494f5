// The scripted pad: its scripts, and the same presses from the same script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "match/game_frame.h"
#include "match/match_setup.h"
#include "match/pitch_meter.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/pitch.h"
#include "tests/support/field_rig.h"
#include "tools/scriptpad/scriptpad.h"

using scriptpad::Script;

TEST(ScriptPad, Scripts) {
    Script s;
    ASSERT_TRUE(scriptpad::ParseScript("3:leave,10:pitch,10:up,12:0x400,14:pause2@2,15:0x8@2", &s));
    ASSERT_EQ(s.presses.size(), 6u);
    EXPECT_EQ(s.presses[0].poll, 3u);
    EXPECT_EQ(s.presses[0].bits, scriptpad::BIT_LEAVE);
    EXPECT_EQ(s.presses[2].bits, scriptpad::BIT_UP);
    EXPECT_EQ(s.presses[3].bits, 0x400u);
    EXPECT_EQ(s.presses[3].player, 1);
    EXPECT_EQ(s.presses[4].bits, scriptpad::BIT_PAUSE_TWO);
    EXPECT_EQ(s.presses[4].player, 2);
    EXPECT_EQ(s.presses[5].bits, 0x8u);
    EXPECT_EQ(s.presses[5].player, 2);
    for (const char* bad : {"leave", ":leave", "x:leave", "3:", "3:nothing", "3:0x4z", "3:@2", "3:leave@3"}) {
        Script t;
        EXPECT_FALSE(scriptpad::ParseScript(bad, &t)) << bad;
    }
}

TEST(ScriptPad, TheSameScriptGivesTheSamePresses) {
    Script s;
    ASSERT_TRUE(scriptpad::ParseScript("2:pitch,5:leave,5:swing,4:leave@2,4:pause2@2", &s));
    s.leave_at = 9;
    auto run = [&](uint32_t extra_at) {
        scriptpad::Driver d(s);
        d.on_poll = [extra_at](uint32_t poll) { return poll == extra_at ? scriptpad::BIT_PAUSE : 0u; };
        for (int i = 0; i < 12; ++i) {
            d.NextBits();
            d.NextBitsTwo();
        }
        EXPECT_EQ(d.log_two().size(), 12u);
        for (size_t i = 0; i < d.log_two().size(); ++i)
            EXPECT_EQ(d.log_two()[i], i == 4 ? scriptpad::BIT_LEAVE | scriptpad::BIT_PAUSE_TWO : 0u)
                << "player two's poll " << i;
        return d.log();
    };
    const std::vector<uint32_t> a = run(7), b = run(7);
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), 12u);
    EXPECT_EQ(a[2], scriptpad::BIT_PITCH);
    EXPECT_EQ(a[5], scriptpad::BIT_LEAVE | scriptpad::BIT_SWING);
    EXPECT_EQ(a[7], scriptpad::BIT_PAUSE);
    EXPECT_EQ(a[9], scriptpad::BIT_LEAVE);
    EXPECT_EQ(a[0] | a[1] | a[3] | a[4] | a[6] | a[8] | a[10] | a[11], 0u);
}

namespace {

// A keyboard-like source: its map holds the directions and the pitch and swing
// buttons, none of them down, so each poll it writes them back to 0.
constexpr uint32_t MAPPED = scriptpad::BIT_UP | scriptpad::BIT_DOWN | scriptpad::BIT_LEFT | scriptpad::BIT_RIGHT |
                            scriptpad::BIT_PITCH | scriptpad::BIT_SWING;
EngineResult NothingDown(PadSource* s) {
    s->pad->current &= ~MAPPED;
    return ENG_OK;
}
// The game's own hook clears the pause bit when its key is up.
void KeysUp(Pad* pad) { pad->current &= ~scriptpad::BIT_PAUSE; }

}  // namespace

// The scripted presses reach the pad whatever its source and hook write.
TEST(ScriptPad, PressesSurviveTheSourcesAndHooksOfThePad) {
    Pad pad{};
    pad.magic = GPAD_MAGIC;
    ListNode sources;
    LST_InitList(&sources);
    PadSource source{};
    LST_InitNode(&source.node);
    source.poll = NothingDown;
    source.pad = &pad;
    LST_InsertBefore(&sources, &source.node);
    pad.sources = &sources;
    pad.post_update = KeysUp;
    const ControllerPort saved = controller_ports[0];
    controller_ports[0].pad = &pad;
    controller_ports[0].owner = 1;

    Script s;
    ASSERT_TRUE(scriptpad::ParseScript("1:up,1:pitch,2:pause,2:swing", &s));
    scriptpad::Driver d(s);
    d.Attach();
    std::vector<uint32_t> pressed;
    for (int i = 0; i < 4; ++i) {
        GPAD_Update(&pad);
        pressed.push_back(pad.pressed);
    }
    d.Detach();
    EXPECT_EQ(pad.post_update, KeysUp) << "the pad's own hook is back";
    controller_ports[0] = saved;
    EXPECT_EQ(pressed[0], 0u);
    EXPECT_EQ(pressed[1], scriptpad::BIT_UP | scriptpad::BIT_PITCH);
    EXPECT_EQ(pressed[2], scriptpad::BIT_PAUSE | scriptpad::BIT_SWING);
    EXPECT_EQ(pressed[3], 0u);
    EXPECT_EQ(pad.pre_update, nullptr);
}

namespace {

class ScriptPadPlay : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();  // the human bats
        CreateMatchActors();
        script_.play = true;
        script_.swing_at_strike = script_.swing_at_ball = 100;
    }
    // The polls in which the bits were pressed anew.
    static int Presses(const std::vector<uint32_t>& log, uint32_t bit) {
        int n = 0;
        for (size_t i = 0; i < log.size(); ++i)
            if ((log[i] & bit) && (i == 0 || !(log[i - 1] & bit))) ++n;
        return n;
    }
    Script script_;
};

}  // namespace

// The swing is pressed once a pitch: pressed again while the batter swings,
// it would check the swing and start it anew too late to meet the ball.
TEST_F(ScriptPadPlay, TheSwingIsPressedOnceAPitch) {
    scriptpad::Driver d(script_);
    ActorMotion& b = *ball_actor->motion;
    b.action = 5;
    for (int xz = 1026; xz > -200; xz -= 53) {
        set_actor_position(ball_actor, static_cast<int16_t>(xz / 2), 40, static_cast<int16_t>(xz / 2));
        d.NextBits();
    }
    EXPECT_EQ(Presses(d.log(), scriptpad::BIT_SWING), 1);
    size_t first = 0;
    while (first < d.log().size() && !(d.log()[first] & scriptpad::BIT_SWING)) ++first;
    const int ticks_before_plate = static_cast<int>(1026 / 53 - first);
    EXPECT_GE(ticks_before_plate, 3) << "early enough for the swing's timing";
    EXPECT_LE(ticks_before_plate, 7);
}

// Runners sent part way on a ball to the wall are sent on once it is down.
TEST_F(ScriptPadPlay, RunnersWaitingPartWayAreSentOnOnceTheBallIsDown) {
    Actor* runner = nullptr;
    for (Actor* a = actor_list.head; a && !runner; a = a->next)
        if (a->motion->role == ROLE_RUNNER) runner = a;
    ASSERT_NE(runner, nullptr);
    runner->motion->action = 142;
    ball_actor->motion->action = BALL_BATTED;
    scriptpad::Driver d(script_);
    ball_has_bounced = 0;
    for (int i = 0; i < 4; ++i) d.NextBits();
    EXPECT_EQ(Presses(d.log(), scriptpad::BIT_ADVANCE), 0) << "the ball still in the air";
    ball_has_bounced = 1;
    for (int i = 0; i < 4; ++i) d.NextBits();
    EXPECT_EQ(Presses(d.log(), scriptpad::BIT_ADVANCE), 2) << "afresh every other poll";
    runner->motion->action = 80;
    for (int i = 0; i < 4; ++i) d.NextBits();
    EXPECT_EQ(Presses(d.log(), scriptpad::BIT_ADVANCE), 2) << "none once he runs";
}

// The pad plays the meter as a player would: the pitch button held while the
// needle rises, let go at a power mostly within the limit, then pressed as the
// needle falls through the skill's window, now and then a frame off it.
TEST_F(ScriptPadPlay, TheMeterIsHeldToAPowerAndPressedInItsWindow) {
    constexpr uint16_t CHOOSING = 90, AIMING = 91, SET = 92, METER = 97, DELIVERING = 77;
    struct Case {
        uint8_t skill;
        int16_t ticks;
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 1}, Case{2, 3}}) {
        SCOPED_TRACE(testing::Message() << "skill " << int{c.skill} << ", " << c.ticks << " ticks a frame");
        game_mode = GM_PITCHING_PRACTICE;
        game_options.pitcher_skill_1 = c.skill;
        physics_step = {c.ticks, 0, c.ticks, 0};
        Pad pad{};
        Pad* const saved = player_one_pad;
        player_one_pad = &pad;
        uint16_t limit, full, low, high;
        pitch_meter_window(&limit, &full, &low, &high);
        scriptpad::Driver d(script_);
        ActorMotion& p = *pitcher_actor->motion;
        ActorMotion& meter = *pitch_meter_actor->motion;
        constexpr int PITCHES = 60;
        int within_limit = 0, in_window = 0, run_out = 0;
        uint8_t lowest = 100, highest = 0;
        for (int pitch = 0; pitch < PITCHES; ++pitch) {
            reset_event_lists();
            p.action = CHOOSING;
            meter.action = METER_IDLE;
            post_event_now(76);  // he asks for a pitch
            bool thrown = false;
            for (int frame = 0; frame < 400 && !thrown; ++frame) {
                const uint32_t bits = d.NextBits();
                pad.pressed = bits & ~pad.current;
                pad.current = bits;
                // The pitcher's part: a slot, the target, the meter's start.
                if (p.action == CHOOSING && (pad.pressed & (scriptpad::BIT_UP | scriptpad::BIT_RIGHT)))
                    p.action = AIMING;
                else if (p.action == AIMING && (pad.pressed & scriptpad::BIT_PITCH))
                    p.action = METER;
                else if (p.action == METER && (pad.pressed & scriptpad::BIT_PITCH))
                    p.action = SET, post_event_next(74);
                pitch_meter_update(pitch_meter_actor);
                swap_event_lists();
                if (event_is_set(100)) p.action = DELIVERING;
                thrown = event_is_set(75);
            }
            ASSERT_TRUE(thrown) << "pitch " << pitch;
            const uint8_t power = game_options.pitch_power, accuracy = game_options.pitch_accuracy;
            within_limit += power <= limit;
            lowest = std::min(lowest, power);
            highest = std::max(highest, power);
            in_window += accuracy >= low && accuracy <= high;
            run_out += accuracy == 0;
            // The hold runs out while he delivers.
            for (int frame = 0; frame < 20; ++frame) {
                pad.current = d.NextBits();
                pitch_meter_update(pitch_meter_actor);
            }
        }
        player_one_pad = saved;
        EXPECT_GE(within_limit, PITCHES * 3 / 4);
        EXPECT_LT(within_limit, PITCHES) << "now and then above the limit";
        EXPECT_GE(lowest, 40);
        EXPECT_GE(highest - lowest, 15) << "powers of its own choosing";
        EXPECT_GE(in_window, PITCHES * 3 / 4);
        EXPECT_LT(in_window, PITCHES) << "not every pitch perfect";
        EXPECT_EQ(run_out, 0) << "never left to run down to 0";
    }
}

// The pad swings by where the pitch will cross the plate: far more at strikes
// than at balls, mostly taking at 3-0 and protecting the zone with two strikes.
TEST_F(ScriptPadPlay, SwingsFollowWhereThePitchCrossesAndTheCount) {
    const StrikeZone saved = strike_zone;
    strike_zone = {27, 9, 18, 36, 18};
    Script own;
    own.play = true;  // its own shares
    scriptpad::Driver d(own);
    // The share of pitches swung at, through 200 pitches to that point at that count.
    auto swung = [&](int16_t x, int16_t y, uint8_t b, uint8_t s) {
        released_pitch.target_x = x;
        released_pitch.target_y = y;
        released_pitch.target_z = static_cast<int16_t>(-x);
        balls = b;
        strikes = s;
        int swings = 0;
        for (int pitch = 0; pitch < 200; ++pitch) {
            ball_actor->motion->action = 5;
            bool pressed = false;
            for (int xz = 1026; xz > -200; xz -= 53) {
                set_actor_position(ball_actor, static_cast<int16_t>(xz / 2), 40, static_cast<int16_t>(xz / 2));
                pressed = pressed || (d.NextBits() & scriptpad::BIT_SWING);
            }
            ball_actor->motion->action = BALL_HELD;
            d.NextBits();
            swings += pressed;
        }
        return swings * 100 / 200;
    };
    const int strike = swung(0, 27, 1, 1), ball = swung(0, 60, 1, 1), wide = swung(30, 27, 1, 1);
    const int three_none = swung(0, 27, 3, 0), two_strikes = swung(0, 27, 1, 2), two_ball = swung(0, 60, 1, 2);
    EXPECT_GE(strike, 55);
    EXPECT_LE(ball, 25);
    EXPECT_LE(wide, 25);
    EXPECT_GE(strike, 3 * ball);
    EXPECT_LE(three_none, strike / 2) << "mostly a take at 3-0";
    EXPECT_GE(two_strikes, strike + 10) << "the zone protected with two strikes";
    EXPECT_GT(two_ball, ball);
    EXPECT_LT(two_ball, two_strikes);
    balls = strikes = 0;
    strike_zone = saved;
}

// A forced runner the play left standing on his base (a fly that dropped) is
// sent on once the ball is down; a runner with nobody heading for his base is
// not, nor one whose base code was left behind by a runner off the field.
TEST_F(ScriptPadPlay, AForcedRunnerLeftStandingIsSentOn) {
    std::vector<Actor*> runners;
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role == ROLE_RUNNER) runners.push_back(a);
    ASSERT_GE(runners.size(), 2u);
    ball_actor->motion->action = BALL_BATTED;
    ball_has_bounced = 1;
    struct Case {
        const char* name;
        uint8_t standing, behind;
        int presses;
        uint16_t standing_action = 80, behind_action = 79;
    };
    for (const Case& c : {Case{"second, the runner from first coming", 4, 3, 2},
                          Case{"first, the batter coming", 2, 1, 2},
                          Case{"second, the runner behind still on first", 4, 2, 0},
                          Case{"third, the runner behind going to second", 6, 3, 0},
                          Case{"second, but he scored and left the field", 4, 3, 0, 100, 79},
                          Case{"second, the one behind walking off", 4, 3, 0, 80, 66}}) {
        for (Actor* r : runners) r->motion->action = 80, r->motion->base_code = 8;
        runners[0]->motion->base_code = c.standing;
        runners[0]->motion->action = c.standing_action;
        runners[1]->motion->base_code = c.behind;
        runners[1]->motion->action = c.behind_action;
        scriptpad::Driver d(script_);
        for (int i = 0; i < 4; ++i) d.NextBits();
        EXPECT_EQ(Presses(d.log(), scriptpad::BIT_ADVANCE), c.presses) << c.name;
    }
}

// In the derby and batting practice the pad steers the batting cursor to a
// little under where the pitch will cross the plate (a long fly); in a game
// it leaves the cursor alone.
TEST_F(ScriptPadPlay, InTheDerbyTheCursorIsSteeredUnderThePitch) {
    ActorMotion& c = *batting_cursor_actor->motion;
    // A pitch from the mound, dropping and tailing: it crosses at x = -6, 30 inches up.
    constexpr int CROSS_X = -6, CROSS_Y = 30, STEPS = 20;
    for (uint8_t mode : {GM_BATTING_PRACTICE, GM_DERBY, GM_EXHIBITION}) {
        SCOPED_TRACE(testing::Message() << "game_mode " << int{mode});
        game_mode = mode;
        for (int pitch = 0; pitch < 8; ++pitch) {
            scriptpad::Driver d(script_);
            c.x = c.z = 0;
            c.y = 27;
            ball_actor->motion->action = 5;
            uint32_t directions = 0;
            for (int step = STEPS; step >= 1; --step) {
                // Along the plate's diagonal to x + z = 0, the height falling.
                const int across = CROSS_X * (STEPS - step) / STEPS, ahead = 1026 * step / STEPS;
                set_actor_position(ball_actor, static_cast<int16_t>(ahead / 2 + across),
                                   static_cast<int16_t>(CROSS_Y + 2 * step), static_cast<int16_t>(ahead / 2 - across));
                const uint32_t bits = d.NextBits();
                directions |= bits & (scriptpad::BIT_UP | scriptpad::BIT_DOWN | scriptpad::BIT_LEFT | scriptpad::BIT_RIGHT);
                // The cursor's moves: 3 inches up or down, 2 across a poll.
                if (bits & scriptpad::BIT_UP) c.y = static_cast<int16_t>(c.y + 3);
                if (bits & scriptpad::BIT_DOWN) c.y = static_cast<int16_t>(c.y - 3);
                if (bits & scriptpad::BIT_RIGHT) c.x = static_cast<int16_t>(c.x + 2);
                if (bits & scriptpad::BIT_LEFT) c.x = static_cast<int16_t>(c.x - 2);
            }
            ball_actor->motion->action = BALL_HELD;
            d.NextBits();
            if (mode == GM_EXHIBITION) {
                EXPECT_EQ(directions, 0u);
                continue;
            }
            EXPECT_LE(c.y, CROSS_Y - 1) << "under the ball";
            EXPECT_GE(c.y, CROSS_Y - 8) << "only a little under";
            EXPECT_LE(std::abs(c.x - CROSS_X), 2);
        }
    }
}
