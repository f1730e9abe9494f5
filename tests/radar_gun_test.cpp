// The radar gun: hidden until the catcher has the pitch, counting up 7 miles
// per hour a tick to the pitch's speed, held 30 ticks, and the digits it shows.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/options.h"
#include "match/game_frame.h"
#include "match/overlays.h"
#include "match/radar_gun.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "onfield/pitch.h"

namespace {

TEST(RadarGun, DigitsWithTheirLeadingZeros) {
    struct Case {
        int speed, d100, d10, d1;
    };
    for (const Case& c : {Case{9, 0, 0, 9}, Case{0, 0, 0, 0}, Case{87, 0, 8, 7}, Case{100, 1, 0, 0}, Case{105, 1, 0, 5}}) {
        int d[3];
        radar_digits(c.speed, d);
        EXPECT_EQ(d[0], c.d100) << c.speed;
        EXPECT_EQ(d[1], c.d10) << c.speed;
        EXPECT_EQ(d[2], c.d1) << c.speed;
    }
}

TEST(RadarGun, CountsUpOnlyOnceTheCatcherHasThePitch) {
    game_options = {};
    game_options.ScreenMode = 1;
    reset_event_lists();
    reset_sim_steps();
    released_pitch = {};
    released_pitch.mph = 20;
    ActorRender render{};
    ActorMotion motion{};
    Actor gun{&gun, &gun, nullptr, &render, nullptr, &motion};
    motion.action = 100;
    // A pitch hit before the catcher has it: event 84 never comes, nothing shows.
    for (int i = 0; i < 10; ++i) {
        radar_gun_update(&gun);
        swap_event_lists();
    }
    EXPECT_EQ(render.visible, 0);
    post_event_now(84);
    radar_gun_update(&gun);
    EXPECT_EQ(motion.action, 106);
    swap_event_lists();
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) {
        radar_gun_update(&gun);
        swap_event_lists();
        shown.push_back(motion.action == 106 ? motion.sub_state : -int(motion.sub_state));
    }
    EXPECT_EQ(shown, (std::vector<int>{7, 14, -30}));  // 21 passes 20: the speed, held 30 ticks
    EXPECT_EQ(render.visible, 1);
    for (int i = 0; i < 30; ++i) {
        radar_gun_update(&gun);
        swap_event_lists();
    }
    EXPECT_EQ(motion.action, 100);
    radar_gun_update(&gun);
    EXPECT_EQ(render.visible, 0);
}

}  // namespace
