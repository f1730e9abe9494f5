// The pitch meter's two readings from scripted presses of the pitch button,
// frame by frame, at each skill and simulation step.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "match/game_frame.h"
#include "match/match_setup.h"
#include "match/pitch_meter.h"
#include "onfield/count.h"
#include "onfield/random.h"
#include "onfield/actors.h"
#include "onfield/events.h"

namespace {

// Tests the pitch meter from button presses to the location error it causes. The first test starts
// the meter with event 74, feeds it a scripted pad and records when the power and release events
// appear, along with the readings left in game_options. The others check the break-off, the
// windows and scales by skill, and how the readings and stamina shift a target under a fixed
// random seed. Options, mode and the event lists are globals, so a scenario sets those it uses
// first.
constexpr uint32_t BUTTON_0 = 1u << 0, PITCH_BUTTON = 1u << 10;

struct Press {
    int frame;
    uint32_t bits;
};

struct Script {
    const char* name;
    uint8_t skill;
    int16_t ticks;
    // Frame 0 has the button up, so 0 here means it is not held at all.
    int held_until;              // the pitch button is held in frames 1..held_until
    std::vector<Press> presses;  // new presses
    int power, accuracy;
    int power_frame, release_frame;  // where events 100 and 75 are posted
};

TEST(PitchMeter, ReadingsFromScriptedPresses) {
    // Accuracy 19 is the middle of the window at all three skills; without a second press of the
    // pitch button the reading is 0. Power 40 comes from ten held frames at skill 1, and 100 is
    // reached at frame 25, so the needle gains 4 a frame there.
    const Script scripts[] = {
        {"held to the end", 1, 1, 60, {}, 100, 0, 25, 42},
        {"an immediate release", 1, 1, 0, {}, 1, 0, 1, 2},
        {"ACE stepping over the window", 2, 1, 20, {{32, PITCH_BUTTON}}, 100, 19, 20, 32},
        {"no second press, button 0 stops the needle once", 1, 1, 10, {{12, BUTTON_0}}, 40, 0, 11, 32},
        {"steps of 7.0", 0, 7, 60, {{6, PITCH_BUTTON}}, 100, 19, 4, 6},
    };
    for (const Script& s : scripts) {
        game_options = {};
        game_mode = GM_PITCHING_PRACTICE;
        game_options.pitcher_skill_1 = s.skill;
        physics_step = {s.ticks, 0, s.ticks, 0};
        Pad pad{};
        player_one_pad = &pad;
        reset_event_lists();

        ActorRender render{};
        ActorMotion motion{};
        Actor meter{};
        meter.render = &render;
        meter.motion = &motion;
        motion.action = METER_RESET;
        pitch_meter_update(&meter);
        EXPECT_EQ(motion.action, METER_IDLE) << s.name;
        EXPECT_EQ(render.visible, 0) << s.name;

        post_event_now(74);  // the pitcher starts the pitch
        // -1 stays if the event is not posted, which no expected frame matches.
        int power_frame = -1, release_frame = -1;
        // The last release is at frame 42; the remaining frames let the meter finish its hold and
        // return to idle.
        for (int frame = 0; frame < 80; ++frame) {
            pad.current = frame >= 1 && frame <= s.held_until ? PITCH_BUTTON : 0;
            pad.pressed = 0;
            for (const Press& p : s.presses)
                if (p.frame == frame) pad.pressed |= p.bits;
            pitch_meter_update(&meter);
            // The swap must come between the update and the checks below, so that events posted in
            // this frame are seen in this frame.
            swap_event_lists();
            if (event_is_set(100)) power_frame = frame;
            if (event_is_set(75)) {
                release_frame = frame;
                EXPECT_TRUE(event_is_set(101)) << s.name;
            }
        }
        EXPECT_EQ(game_options.pitch_power, s.power) << s.name;
        EXPECT_EQ(game_options.pitch_accuracy, s.accuracy) << s.name;
        EXPECT_EQ(power_frame, s.power_frame) << s.name;
        EXPECT_EQ(release_frame, s.release_frame) << s.name;
        EXPECT_EQ(motion.action, METER_IDLE) << s.name;  // the hold has run out
        EXPECT_EQ(render.visible, 0) << s.name;
    }
    // The pad was local to the loop body, so the global must not keep its address.
    player_one_pad = nullptr;
}

TEST(PitchMeter, BreakingOffResetsAndWindowsBySkill) {
    game_options = {};
    game_mode = GM_PITCHING_PRACTICE;
    reset_event_lists();
    ActorRender render{};
    ActorMotion motion{};
    Actor meter{&meter, &meter, nullptr, &render, nullptr, &motion};
    motion.action = METER_POWER;
    // Event 96 breaks off the pitch: one update takes the meter from the power phase to idle and
    // hides it.
    post_event_now(96);
    pitch_meter_update(&meter);
    EXPECT_EQ(motion.action, METER_IDLE);
    EXPECT_EQ(render.visible, 0);

    struct Window {
        uint8_t skill;
        uint16_t low, high, scale;
    };
    // The window narrows around 19 as skill rises: 5 either side, then 3, then 1.
    for (const Window& w : {Window{0, 14, 24, 10}, Window{1, 16, 22, 32}, Window{2, 18, 20, 40}}) {
        game_options.pitcher_skill_1 = w.skill;
        uint16_t limit, full, low, high, scale;
        pitch_meter_window(&limit, &full, &low, &high);
        pitch_error_scale(&scale);
        EXPECT_EQ(limit, 75);
        EXPECT_EQ(full, 100);
        EXPECT_EQ(low, w.low);
        EXPECT_EQ(high, w.high);
        EXPECT_EQ(scale, w.scale);
    }
}

TEST(PitchMeter, LocationErrorOnAFixedSeed) {
    struct Case {
        const char* name;
        uint8_t skill, power, accuracy;
        uint16_t stamina;
        int16_t x, y;  // the target before, z = -x
        int16_t want_x, want_y;
        int draws;
    };
    // Zone 20 to 40 inches, 18 wide: the error turns back beyond 21 sideways,
    // above 52 and below 8.
    const Case cases[] = {
        {"inside the window: tired and hard, yet no error", 1, 100, 19, 5000, 0, 30, 0, 30, 0},
        {"fresh at 75 power, the accuracy term alone (sum 8)", 1, 75, 30, 10000, 0, 30, -3, 32, 4},
        {"stamina 8000 adds 10 to the sum", 1, 75, 30, 8000, 0, 30, -7, 38, 4},
        {"MEAT with a sum of 101: base 14 above the scale", 0, 100, 100, 10000, 0, 30, -14, 44, 4},
        {"both errors turned back at the zone's edges", 2, 100, 60, 10000, 20, 51, -14, 21, 4},
    };
    for (const Case& c : cases) {
        game_options = {};
        game_mode = GM_PITCHING_PRACTICE;
        game_options.pitcher_skill_1 = c.skill;
        game_options.pitch_power = c.power;
        game_options.pitch_accuracy = c.accuracy;
        uint16_t stamina = c.stamina;
        stamina_pointer = &stamina;
        strike_zone = {};
        strike_zone.bottom = 20, strike_zone.top = 40, strike_zone.width = 18;
        // The same seed for each case makes the error repeatable and lets the draws be counted
        // below.
        rng_seed = 777;
        int16_t x = c.x, y = c.y, z = int16_t(-c.x);
        apply_pitch_location_error(&x, &y, &z);
        EXPECT_EQ(x, c.want_x) << c.name;
        EXPECT_EQ(y, c.want_y) << c.name;
        EXPECT_EQ(z, -x) << c.name;  // still on the plate's plane
        // Steps a copy of the seed the expected number of times. Equal seeds show how many random
        // numbers were used: none inside the window, four otherwise.
        uint16_t seed = 777;
        for (int i = 0; i < c.draws; ++i) seed = lfsr16_step(seed);
        EXPECT_EQ(rng_seed, seed) << c.name;
    }
    // The stamina was a local of the loop body, so the pointer is cleared before going on.
    stamina_pointer = nullptr;
    game_options.pitch_power = 100;
    EXPECT_EQ(pitch_power_overshoot(), 25);
    game_options.pitch_power = 75;
    EXPECT_EQ(pitch_power_overshoot(), 0);
}

}  // namespace
