// The generator's player and umpire figures: drawn at one scale, the standing
// figure filling its frame's height, every pose of the pose table fitting its
// set's frame with the whole head inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/sprfile.h"
#include "tests/support/pose_table.h"
#include "tools/sprgen/figures.h"
#include "tools/sprgen/palette.h"

namespace {

// The rows a figure covers, the shadow aside: {top, bottom}.
std::pair<int, int> FigureRows(const sprw::Frame& f) {
    int top = f.height, bottom = -1;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (f.pixels[size_t(y) * size_t(f.width) + size_t(x)] > sprgen::KIT_SHADOW) {
                top = std::min(top, y);
                bottom = y;
            }
    return {top, bottom};
}

double StandingFill(const sprgen::KeyPose& stand, int w, int h) {
    const auto [top, bottom] = FigureRows(sprgen::draw_figure(stand, false, 180, w, h));
    return double(bottom - top + 1) / h;
}

TEST(Figures, TheStandingFigureFillsEveryPlayerAndUmpireFrame) {
    const sprgen::PoseTable table = testenv::DefaultPoseTable();
    const sprgen::KeyPose& stand = table.keys.at("stand");
    for (const bool small : {false, true})
        for (int set = 0; set < SPRITE_SETS; ++set) {
            if (spr_interface_set(set)) continue;
            const sprgen::FigureSize size = sprgen::figure_frame_size(set, small);
            const double fill = StandingFill(stand, size.w, size.h);
            EXPECT_GE(fill, 0.86) << SPR_SETS[set].name << (small ? " small" : "");
            EXPECT_LE(fill, 0.97) << SPR_SETS[set].name << (small ? " small" : "");
        }
}

// The scale comes from the frame's height alone: a wide frame or a wide pose
// does not change it, and a crouch is not blown up to the frame's height.
TEST(Figures, EveryPoseIsDrawnAtTheStandingScale) {
    const sprgen::PoseTable table = testenv::DefaultPoseTable();
    const sprgen::KeyPose& stand = table.keys.at("stand");
    sprgen::KeyPose arms_out = stand;  // both arms straight out forward
    arms_out.l_upper_arm = arms_out.l_forearm = arms_out.r_upper_arm = arms_out.r_forearm = 90;
    struct Case {
        int w, h;
    };
    for (const Case c : {Case{26, 70}, Case{70, 70}, Case{20, 67}, Case{85, 255}, Case{13, 35}}) {
        const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h);
        const auto standing = FigureRows(sprgen::draw_figure(stand, false, 90, c.w, c.h));
        EXPECT_NEAR(StandingFill(stand, c.w, c.h), StandingFill(stand, c.w * 3, c.h), 0.01) << what;
        EXPECT_EQ(FigureRows(sprgen::draw_figure(arms_out, false, 90, c.w, c.h)).first, standing.first) << what;
        const auto crouch = FigureRows(sprgen::draw_figure(table.keys.at("crouch"), false, 90, c.w, c.h));
        EXPECT_EQ(crouch.second, standing.second) << what;  // both stand on the ground
        EXPECT_LT(crouch.second - crouch.first, 0.8 * (standing.second - standing.first)) << what;
    }
}

// Every frame the generator draws for the game's sets, in both folders, keeps
// the whole head inside the frame and loses little of the figure at its sides
// or above it.
TEST(Figures, EveryPoseFitsItsFrame) {
    const sprgen::PoseTable table = testenv::DefaultPoseTable();
    for (const bool small : {false, true})
        for (int set = 0; set < SPRITE_SETS; ++set) {
            if (spr_interface_set(set)) continue;
            const sprgen::SetPoses& poses = table.sets.at(SPR_SETS[set].name);
            const sprgen::FigureSize size = sprgen::figure_frame_size(set, small);
            for (const sprgen::PoseBlock& b : poses.blocks)
                for (int g = 0; g < b.views; ++g)
                    for (int i = 0; i < b.frames_per_group; ++i) {
                        const std::string what = std::string(small ? "small " : "") + poses.name + " " + b.label +
                                                 " view " + std::to_string(g) + " pose " + std::to_string(i);
                        sprgen::FigureFit fit;
                        sprgen::draw_figure(b.poses[size_t(i)], poses.umpire, poses.facing + 45.0 * g, size.w,
                                            size.h, &fit);
                        ASSERT_GT(fit.pixels, 0) << what;
                        EXPECT_TRUE(fit.head_inside) << what;
                        EXPECT_LE(fit.lost, fit.pixels / 5) << what;
                    }
        }
}

// A bat's turn takes it out of the figure's forward plane: seen in profile, a
// level bat turned to the figure's side points at the viewer.
TEST(Figures, TheBatTurnsOutOfTheForwardPlane) {
    auto columns = [](const char* prop, double& angle, double& turn) {
        sprgen::PoseTable table;
        std::string error;
        const std::string text =
            std::string("key k 0 0 0 0 0 0 0 0 0 ") + prop + "\nset walk 90\nblock all 1 1\n0 hold k\n";
        EXPECT_TRUE(sprgen::parse_pose_table(text, table, error)) << error;
        const sprgen::KeyPose& k = table.keys.at("k");
        angle = k.prop_angle, turn = k.prop_turn;
        const sprw::Frame f = sprgen::draw_figure(k, false, 90, 200, 200);
        int left = f.width, right = -1;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                if (f.pixels[size_t(y) * size_t(f.width) + size_t(x)] > sprgen::KIT_SHADOW) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    double angle = 0, turn = 0;
    const int level = columns("bat:90", angle, turn);
    EXPECT_DOUBLE_EQ(angle, 90);
    EXPECT_DOUBLE_EQ(turn, 0);
    const int turned = columns("bat:90:90", angle, turn);
    EXPECT_DOUBLE_EQ(angle, 90);
    EXPECT_DOUBLE_EQ(turn, 90);
    EXPECT_LT(turned + 40, level);  // the bat is 0.33 of the figure's height, here 60 pixels
}

}  // namespace
