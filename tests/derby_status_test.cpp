// The derby's in-match panel: its size from the round's hitters, centred a little
// below the middle of the picture, at both screen modes.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/options.h"
#include "frontend/derby.h"
#include "match/layout.h"
#include "onfield/actors.h"

namespace {

// Each case sets hi_res and recomputes the resolution globals before any length is scaled, then
// hands draw_derby_status an actor whose render and motion start zeroed. The derby's globals
// describe the round, and the test reads the panel back from render, motion and the buffer.
TEST(DerbyStatus, ThePanelFitsTheRoundsHittersAndStandsCentred) {
    struct Case {
        uint8_t hi_res;
        uint8_t hitters;
    };
    for (const Case c : {Case{1, 4}, Case{1, 8}, Case{0, 2}}) {
        SCOPED_TRACE(int(c.hitters));
        game_options.hi_res = c.hi_res;
        init_3d_game_resolution_dependant_globals();
        // The buffer is filled with 0xEE beforehand so that drawn and untouched bytes can be told
        // apart.
        std::vector<uint8_t> buffer(64 * 1024, 0xEE);
        ActorRender render{};
        render.buffer = buffer.data();
        render.buffer_size = uint32_t(buffer.size());
        ActorMotion motion{};
        Actor panel{};
        panel.render = &render;
        panel.motion = &motion;
        derby_round = 0;
        derby_inning = 0;
        derby_innings = 1;
        round_counts[0] = c.hitters;
        for (int k = 0; k < 8; ++k) derby_hitters[0][k] = uint16_t(k < c.hitters ? k : 0xFFFF);
        draw_derby_status(&panel);
        // The width is rounded up to a multiple of four, so a scaled 370 becomes 372; the height
        // has a row for each hitter and one more, so four hitters take five rows.
        const int w = (scale_w(370) + 3) & ~3, h = scale_h(15) * (c.hitters + 1) + scale_h(19);
        EXPECT_EQ(render.picture, buffer.data());
        EXPECT_EQ(render.picture_w, w);
        EXPECT_EQ(render.picture_h, h);
        EXPECT_EQ(w % 4, 0);
        EXPECT_EQ(motion.x, (scale_w(600) - w) / 2);
        EXPECT_EQ(motion.y, (scale_h(400) - h) / 2 + scale_h(17));
        EXPECT_EQ(render.visible, 1);
        EXPECT_NE(buffer[size_t(w) * h / 2], 0xEE) << "the panel filled its picture";
        EXPECT_EQ(buffer[size_t(w) * h], 0xEE) << "and nothing past it";
    }
}

}  // namespace
