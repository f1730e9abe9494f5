// The scripted pad: its scripts, and the same presses from the same script.
#include <gtest/gtest.h>

#include "engine/platform/pads.h"
#include "foundation/pc_input.h"
#include "match/match_setup.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/physics.h"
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
        script_.swing_percent = 100;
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
