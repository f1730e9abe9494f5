// The fielder marker: under the first actor of the list busy with the ball.
#include <gtest/gtest.h>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "match/overlays.h"
#include "onfield/actors.h"
#include "onfield/camera.h"

namespace {

// Builds a four-actor list by hand, three fielders followed by the marker, and calls the marker's
// update directly as their actions change. The marker moves to the first busy fielder in list
// order, and hides when there is none or when the user bats.
TEST(FielderMarker, StandsUnderTheFirstFielderBusyWithTheBall) {
    program_state = PS_HUMAN_FIELDS;
    const CameraView& p = camera_presets[1];
    camera_place(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    ActorRender renders[4]{};
    ActorMotion motions[4]{};
    ActorSequence sequences[4]{};
    Actor actors[4]{};
    for (int i = 0; i < 4; ++i) {
        actors[i] = Actor{i ? &actors[i - 1] : nullptr, i < 3 ? &actors[i + 1] : nullptr, nullptr, &renders[i],
                          &sequences[i], &motions[i]};
        motions[i].role = uint16_t(i == 3 ? ROLE_FIELDER_MARKER : 3 + i);
    }
    const ActorList saved = actor_list;
    // The list holds its first and last actor; the links set in the loop join the rest.
    actor_list = {&actors[0], &actors[3]};
    motions[0].action = 50;  // standing
    // Actions 89 and 138 count as busy with the ball, 50 does not.
    motions[1].action = 89, motions[1].x = 600, motions[1].z = 800;
    motions[2].action = 138, motions[2].x = -300, motions[2].z = 900;
    Actor* marker = &actors[3];
    fielder_marker_update(marker);
    EXPECT_EQ(renders[3].visible, 1);
    EXPECT_EQ(motions[3].x, 600);
    EXPECT_EQ(motions[3].y, 3);
    EXPECT_EQ(motions[3].z, 800);
    EXPECT_EQ(renders[3].render_kind, 0);
    EXPECT_EQ(renders[3].sprite_set, SET_GICO);
    EXPECT_EQ(renders[3].frame, 4);
    EXPECT_GT(renders[3].world_w, 0.0f);

    motions[1].action = 50;
    fielder_marker_update(marker);
    EXPECT_EQ(motions[3].x, -300) << "the next busy fielder";
    motions[2].action = 50;
    fielder_marker_update(marker);
    EXPECT_EQ(renders[3].visible, 0) << "nobody has the ball";
    // Busy again, so only program_state can account for the marker being hidden.
    motions[2].action = 138;
    program_state = PS_HUMAN_BATS;  // the user bats: nobody is shown fielding
    fielder_marker_update(marker);
    EXPECT_EQ(renders[3].visible, 0);
    // The actors are locals, so the global list must not keep pointing at them after the test
    // returns.
    actor_list = saved;
}

}  // namespace
