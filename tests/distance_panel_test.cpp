// The distance panel: up on a home run in a season or exhibition game, placed
// above the middle of the screen, down again once the ball is dead.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/options.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/events.h"

namespace {

// The first two pointers refer to the actor itself and the others to this struct's own parts, so a
// copied Figure would still point into the original.
struct Figure {
    ActorRender render{};
    ActorMotion motion{};
    Actor actor{&actor, &actor, nullptr, &render, nullptr, &motion};
};

TEST(DistancePanel, UpOnAHomeRunAboveTheScreensMiddle) {
    for (uint8_t mode : {1, 2}) {
        game_options = {};
        game_options.hi_res = mode == 1;
        init_3d_game_resolution_dependant_globals();
        dist_w = mode == 1 ? 100 : 64, dist_h = mode == 1 ? 36 : 25;
        game_mode = GM_SEASON;
        reset_event_lists();
        reset_sim_steps();
        Figure ball, panel;
        std::vector<uint8_t> image(size_t(dist_w) * size_t(dist_h));
        panel.render.buffer = image.data();
        panel.render.buffer_size = uint32_t(image.size());
        ball_actor = &ball.actor;
        // The ball already has its home run action here, yet the first update must leave the panel
        // hidden; it only comes up once event 90 is posted.
        ball.motion.action = BALL_HOME_RUN;
        ball.motion.x = 3000, ball.motion.z = 2400;
        panel.motion.action = 82;
        distance_panel_update(&panel.actor);
        EXPECT_EQ(panel.render.visible, 0) << "no home run yet";
        post_event_now(90);
        distance_panel_update(&panel.actor);
        EXPECT_EQ(panel.motion.action, 225);
        EXPECT_EQ(panel.render.visible, 1);
        // Half the width centres the panel: 50 pixels left of the scaled 320 in mode 1, 32 in mode
        // 2. The full height is taken off the scaled 100, so the bottom edge rests there.
        EXPECT_EQ(panel.motion.x, scale_x(320) - dist_w / 2);
        EXPECT_EQ(panel.motion.y, scale_y(100) - dist_h);
        swap_event_lists();
        ball_has_bounced = 1;
        distance_panel_update(&panel.actor);
        EXPECT_EQ(panel.motion.action, 226) << "landed";
        EXPECT_EQ(panel.render.visible, 1);
        ball.motion.action = BALL_WITH_PITCHER;
        distance_panel_update(&panel.actor);
        EXPECT_EQ(panel.motion.action, 82);
        EXPECT_EQ(panel.render.visible, 0);
        // The global points at a Figure local to this pass, so it is cleared before that Figure
        // goes out of scope.
        ball_actor = nullptr;
        ball_has_bounced = 0;
    }
    game_mode = 0;
}

}  // namespace
