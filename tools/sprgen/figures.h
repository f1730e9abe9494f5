// Player and umpire figures drawn from the pose table: each set has its views
// (view groups) and frames per group, and each pose a key pose of a small
// skeleton; frame = view group x frames per group + pose.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/sprwrite/sprwriter.h"

namespace sprgen {

// Limb angles in degrees from straight down (positive: forward); the torso's
// from upright (positive: leaning forward).
struct KeyPose {
    double torso = 0;
    double l_upper_arm = 0, l_forearm = 0, r_upper_arm = 0, r_forearm = 0;
    double l_thigh = 0, l_shin = 0, r_thigh = 0, r_shin = 0;
    std::string prop;      // "", "bat", "glove", "ball", "mask"
    double prop_angle = 0;  // the bat's angle from straight up (positive: backward)
    double prop_turn = 0;   // the bat turned out of that plane (positive: towards the figure's left)
};

// A block of a set: views x frames_per_group frames from its first frame,
// frame = first + view group x frames_per_group + i for key pose i; the
// animation scripts address pose i of the block as pose number first + i.
struct PoseBlock {
    std::string label;
    int first = 0;  // the block's first frame in the set
    int views = 1;
    int frames_per_group = 1;
    std::vector<KeyPose> poses;  // frames_per_group of them
};

struct SetPoses {
    std::string name;
    double facing = 0;    // degrees of view group 0: 0 the back, 90 the right profile, 180 the front
    bool umpire = false;  // dark clothes, no cap
    std::vector<PoseBlock> blocks;
    int frames() const { return blocks.empty() ? 0 : blocks.back().first + blocks.back().views * blocks.back().frames_per_group; }
};

struct PoseTable {
    std::map<std::string, KeyPose> keys;
    std::map<std::string, SetPoses> sets;
};

// Reads the table's text; false with the line and a reason on an error. Every
// pose of every block must be given exactly once.
bool parse_pose_table(const std::string& text, PoseTable& table, std::string& error);

// How a figure fits its frame: its pixels (the shadow aside), those that
// fall outside the frame (at a side or above it), and whether the whole head
// is inside.
struct FigureFit {
    int pixels = 0, lost = 0;
    bool head_inside = false;
};

// One frame: the key pose seen from `facing` degrees, w x h pixels, the
// shadow (colour 1) at the feet and the hot spot there. Every pose is drawn
// at one scale, the standing figure filling the frame's height.
sprw::Frame draw_figure(const KeyPose& pose, bool umpire, double facing, int w, int h, FigureFit* fit = nullptr);

// Draws every frame of the set at w x h pixels: frame first + g x frames per
// group + i of a block is its key pose i seen from facing + 45 x g.
sprw::Set draw_figure_set(const SetPoses& poses, int w, int h);

// The frame size of a player or umpire set (by index) in the full folder or
// the small one (half size).
struct FigureSize {
    int w, h;
};
FigureSize figure_frame_size(int set, bool small);

// A C++ header naming the first pose number of every block:
// POSE_<SET>_<LABEL> = first.
std::string pose_header(const PoseTable& table);

}  // namespace sprgen
