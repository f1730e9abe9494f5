// The ball pointer beside the ball holder: its pulse by frame, its bearing,
// and hidden without a holder or while the catch marker is in view.
#include <gtest/gtest.h>

#include <vector>

#include "match/ball_pointer.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/ball_follow.h"
#include "onfield/batting.h"
#include "onfield/play_flow.h"

namespace {

TEST(BallPointer, PulsesBesideTheHolderTowardsTheBall) {
    ActorMotion holder_motion{};
    holder_motion.x = 100, holder_motion.z = 200;
    Actor holder{nullptr, nullptr, nullptr, nullptr, nullptr, &holder_motion};
    ActorRender render{};
    ActorMotion motion{};
    Actor pointer{&pointer, &pointer, nullptr, &render, nullptr, &motion};
    motion.action = 201;
    motion.sub_state = 7;
    ball_holder_marker_update(&pointer);
    EXPECT_EQ(motion.action, 100);
    EXPECT_EQ(motion.sub_state, 0);
    EXPECT_EQ(render.visible, 0);

    ball_holder = &holder;
    std::vector<int> xs, zs;
    for (int i = 0; i < 5; ++i) {
        marker_offscreen = 1;  // the follow director sets it each frame
        marker_bearing = i < 4 ? 0 : 90;
        ball_holder_marker_update(&pointer);
        xs.push_back(motion.x - 100);
        zs.push_back(motion.z - 200);
        EXPECT_EQ(render.visible, 1);
        EXPECT_EQ(motion.shown_x, motion.x);
        EXPECT_EQ(motion.y, 0);
        EXPECT_EQ(render.render_kind, 0);
    }
    EXPECT_EQ(xs, (std::vector<int>{144, 180, 144, 108, 0}));
    EXPECT_EQ(zs, (std::vector<int>{0, 0, 0, 0, 144}));
    EXPECT_EQ(ball_holder_marker_angle, 90) << "the marker drawing turns the pointer";
    const int16_t radii[4] = {108, 144, 180, 144};
    for (uint16_t s = 0; s < 8; ++s) EXPECT_EQ(ball_pointer_radius(s), radii[s % 4]);

    marker_offscreen = 0;  // the catch marker is in view
    ball_holder_marker_update(&pointer);
    EXPECT_EQ(render.visible, 0);
    marker_offscreen = 1;
    ball_holder = nullptr;  // nobody holds the ball
    ball_holder_marker_update(&pointer);
    EXPECT_EQ(render.visible, 0);
    EXPECT_EQ(marker_offscreen, 0);
}

}  // namespace
