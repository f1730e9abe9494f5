// Actor sprite animation: facing sectors, the facing seen from the camera, the
// view group and mirror of every sequence opcode, the world size of a frame and
// the pose helpers.
#include <gtest/gtest.h>

#include <string>

#include "foundation/sprites.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/camera.h"
#include "onfield/flight.h"
#include "onfield/physics.h"
#include "onfield/sequence.h"
#include "tests/support/field_rig.h"

namespace {

// Exercises the animation functions directly on one fielder of a freshly created match and reads
// the outcome back from his render, motion and sequence records. The facing and camera tests come
// first because the opcode tests build on them: an opcode turns a relative facing r into a view
// group, and the group, frames per group and pose give the frame. Fields are preloaded with values
// the call could not produce, such as frame 250, so a field left alone can be told from one
// rewritten. The last tests use the ball's motion and recorded path, which also decide how a
// running fielder is posed.
class Sequence : public fieldrig::FieldRig {
protected:
    // The actors must exist before Fielder(3) is looked up, so a_ is fetched last and points into
    // the match made for this test alone.
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        a_ = Fielder(3);
    }
    // Turns the main camera only; the test of the second camera record sets that yaw itself.
    void Yaw(int16_t yaw) { camera_main.yaw = yaw; }
    Actor* a_ = nullptr;
};

// Sectors are centred on multiples of 45 but their edges fall on whole degrees. Sector 1 runs from
// 23 to 66, so it is 44 degrees wide, and 337 to 359 belong to sector 0 again.
TEST_F(Sequence, HeadingsFallIntoFortyFiveDegreeSectors) {
    struct Case {
        int32_t degrees;
        uint8_t facing;
    };
    for (const Case c : {Case{0, 0}, Case{22, 0}, Case{23, 1}, Case{66, 1}, Case{67, 2}, Case{336, 7}, Case{337, 0},
                         Case{359, 0}})
        EXPECT_EQ(facing_of_heading(c.degrees), c.facing) << c.degrees;
    // From (100, 100) the first point lies 1000 away in x alone and the second 1000 away in z
    // alone, which fixes both the zero direction and the sense of rotation.
    set_actor_position(a_, 100, 0, 100);
    EXPECT_EQ(face_point(a_, 1100, 100), 2) << "towards +x is 90 degrees";
    EXPECT_EQ(face_point(a_, 100, 1100), 0) << "towards +z is 0 degrees";
    EXPECT_EQ(a_->render->facing, 0);
}

// The yaw is reduced to a sector and subtracted from the facing, modulo 8. Yaw 90 is sector 2, so
// facing 1 gives 1 - 2 = -1, which comes round to 7; with yaw 45, facing -3 gives -4 and then 4.
TEST_F(Sequence, TheCameraTurnsTheFacingItSees) {
    Yaw(90);
    EXPECT_EQ(relative_facing(2), 0);
    EXPECT_EQ(relative_facing(1), 7);
    Yaw(22);
    EXPECT_EQ(relative_facing(3), 3) << "a yaw below 23 turns nothing";
    Yaw(337);
    EXPECT_EQ(relative_facing(3), 3);
    Yaw(45);
    EXPECT_EQ(relative_facing(-3), 4) << "negative facings come round";
    // The two records are given different yaws so the choice shows: 180 degrees is sector 4 and
    // turns facing 4 to 0, while the main camera's 45 would have given 3.
    game_options.camera_speed = 2;
    camera_second.yaw = 180;
    EXPECT_EQ(relative_facing(4), 0) << "the SMOOTH camera reads the second record";
}

// The view group ('x' sets nothing) and mirror flag ('-' keeps it) of every opcode
// for r = 0..8.
TEST_F(Sequence, EveryOpcodeChoosesItsViewGroupAndMirror) {
    // Both strings hold nine characters, one for each r, so column r of a row is the whole
    // expectation for one call.
    struct Row {
        int opcode;
        const char* groups;
        const char* mirrors;
    };
    // Opcode 9 is absent because it depends on the actor's facing and base, and has its own test.
    // Opcode 5 shows how to read a row: r = 5, 6, 7 reuse groups 3, 2, 1 with the mirror on, while
    // r = 8 takes group 8 unmirrored.
    const Row rows[] = {
        {1, "000000000", "---------"},  {2, "00011110x", "00010001-"},  {3, "012345678", "---------"},
        {4, "012345678", "---------"},  {5, "012343218", "000001110"},  {6, "012345678", "---------"},
        {7, "012345678", "---------"},  {8, "012345678", "---------"},  {10, "012343218", "000001110"},
        {11, "010000000", "---------"}, {12, "00000100x", "---------"}, {13, "00000001x", "---------"},
        {14, "00010000x", "---------"}, {15, "12000000x", "00000000-"}, {16, "00020100x", "00000000-"},
        {17, "012345678", "---------"}, {18, "012345678", "---------"}, {19, "00000012x", "00000000-"},
        {20, "012345678", "---------"}, {21, "00001200x", "00000000-"}, {22, "01000002x", "00000000-"},
        {23, "00012340x", "00000000-"}, {24, "01223334x", "00000000-"}, {25, "000000000", "000011111"},
        {26, "000000000", "000001111"}, {27, "11101111x", "---------"}, {0, "012345678", "---------"},
        {28, "012345678", "---------"},
    };
    // Animation 57 is none of those that opcodes 1 and 5 treat specially in the tests below, so
    // here the opcode and r alone decide. The highest frame this set-up can give is 8 * 7 + 2 =
    // 58, well clear of the 250 marker.
    ActorSequence& s = *a_->sequence;
    s.sprite_set = 30;
    s.pose = 2;
    s.frames_per_group = 7;
    s.animation = 57;
    for (const Row& row : rows) {
        for (int r = 0; r <= 8; ++r) {
            SCOPED_TRACE("opcode " + std::to_string(row.opcode) + " r " + std::to_string(r));
            s.opcode = static_cast<uint8_t>(row.opcode);
            a_->render->sprite_set = 99;
            a_->render->frame = 250;
            // A kept mirror can only be recognised by starting from both values; from 0 alone, '-'
            // and '0' would look the same.
            for (uint8_t before : {0, 1}) {
                a_->motion->mirror = before;
                // The first pass may have written a frame, so the marker goes back before the
                // second. The sprite set needs no such reset, since an 'x' column leaves 99 in
                // place in both passes.
                a_->render->frame = 250;
                apply_sequence_opcode(a_, static_cast<int16_t>(r));
                if (row.groups[r] == 'x') {
                    EXPECT_EQ(a_->render->frame, 250);
                    EXPECT_EQ(a_->render->sprite_set, 99);
                } else {
                    // Groups lie one after another in the set, each frames_per_group long: group 3
                    // with pose 2 is frame 3 * 7 + 2 = 23.
                    EXPECT_EQ(a_->render->frame, (row.groups[r] - '0') * 7 + 2);
                    EXPECT_EQ(a_->render->sprite_set, 30);
                }
                const char m = row.mirrors[r];
                EXPECT_EQ(a_->motion->mirror, m == '-' ? before : m - '0');
            }
        }
    }
    // r is brought into 0..8 first.
    s.opcode = 3;
    // Eights are added or taken off until r fits, so -1 becomes 7 and 17 becomes 1. An r of
    // exactly 8 is already in range and is not folded to 0, as the last column of opcode 3 shows.
    apply_sequence_opcode(a_, -1);
    EXPECT_EQ(a_->render->frame, 7 * 7 + 2);
    apply_sequence_opcode(a_, 17);
    EXPECT_EQ(a_->render->frame, 1 * 7 + 2);
}

// Opcode 5 has exceptions for animations 47, 51 and 122, where pose and r select a frame outright
// instead of through the group formula.
TEST_F(Sequence, ThreeTurningAnimationsShowFixedFrames) {
    struct Case {
        uint8_t animation, pose;
        int r;
        uint8_t frame, mirror;
    };
    // The first nine rows are the fixed frames: pose 105 at r = 5 shows 114, where the formula
    // would give 3 * 5 + 105 = 120. The next two, with pose 50 or with r = 2, leave the frame at
    // 250 yet still write the sprite set and clear the mirror. The last row falls back to the
    // formula, 4 * 5 + 105 = 125.
    const Case cases[] = {
        {47, 105, 5, 114, 1}, {47, 106, 5, 117, 0}, {51, 107, 5, 118, 0}, {47, 105, 6, 115, 1},
        {51, 106, 6, 114, 1}, {122, 107, 6, 118, 1}, {122, 105, 7, 106, 0}, {47, 106, 7, 104, 0},
        {51, 107, 7, 103, 0}, {47, 50, 6, 250, 0},  {47, 105, 2, 250, 0}, {122, 105, 4, 4 * 5 + 105, 0},
    };
    ActorSequence& s = *a_->sequence;
    s.sprite_set = 31;
    s.frames_per_group = 5;
    s.opcode = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.animation) + "/" + std::to_string(c.pose) + " r " + std::to_string(c.r));
        s.animation = c.animation;
        s.pose = c.pose;
        a_->render->frame = 250;
        a_->render->sprite_set = 99;
        // Starting mirrored makes each expected 0 evidence of a write.
        a_->motion->mirror = 1;
        apply_sequence_opcode(a_, static_cast<int16_t>(c.r));
        EXPECT_EQ(a_->render->frame, c.frame);
        EXPECT_EQ(a_->render->sprite_set, 31);
        EXPECT_EQ(a_->motion->mirror, c.mirror);
    }
}

TEST_F(Sequence, OpcodeNineTurnsTheFacingItLooksFrom) {
    ActorSequence& s = *a_->sequence;
    s.sprite_set = 30;
    s.pose = 0;
    s.frames_per_group = 7;
    s.opcode = 9;
    // The results agree with opcode 5's folding applied to another facing. Animations 46 and 52
    // look two sectors back, so facing 0 becomes 6, group 2 mirrored; 121 looks four sectors
    // round, so 1 becomes 5, group 3 mirrored. Animation 57 faces home for base code 2 and second
    // base for 6, and keeps its own facing for 8.
    struct Case {
        uint8_t animation, facing;
        uint8_t base_code;
        uint8_t frame, mirror;
    };
    // The runner stands on first (1080, 0): home lies at 270 degrees (facing 6),
    // second base at 0 degrees (facing 0).
    const Case cases[] = {
        {46, 3, 0, 1 * 7, 0}, {52, 0, 0, 2 * 7, 1}, {47, 1, 0, 250, 0}, {121, 1, 0, 3 * 7, 1},
        {122, 1, 0, 250, 0},  {57, 3, 2, 2 * 7, 1}, {57, 3, 6, 0, 0},     {57, 3, 8, 3 * 7, 0},
    };
    // With no camera turn, the relative facing equals the actor's own, so the expected groups can
    // be read straight from the facings.
    Yaw(0);
    set_actor_position(a_, 1080, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.animation) + " facing " + std::to_string(c.facing));
        s.animation = c.animation;
        a_->render->facing = c.facing;
        a_->motion->base_code = c.base_code;
        // The mirror is not reset between rows. Both rows that keep frame 250 follow a row that
        // left the mirror at 1, so their 0 shows that it is cleared even when no frame is chosen.
        a_->render->frame = 250;
        // The argument is 0 in every row while the groups differ, so the facing comes from the
        // actor and not from r.
        apply_sequence_opcode(a_, 0);
        EXPECT_EQ(a_->render->frame, c.frame);
        EXPECT_EQ(a_->motion->mirror, c.mirror);
        EXPECT_EQ(a_->render->facing, c.facing) << "the facing is restored";
    }
}

// Opcode 1 with animation 25 acts on the pitcher instead of the actor it is called for, provided a
// fielder's view is on. From (513, 513) home lies down both axes, at 225 degrees, which is facing
// 5.
TEST_F(Sequence, TheSetUpAnimationTurnsThePitcherTowardsHomeInTheFieldersView) {
    program_state = PS_HUMAN_FIELDS;
    game_options.view = 1;
    ActorSequence& s = *a_->sequence;
    s.opcode = 1;
    s.animation = 25;
    a_->render->frame = 250;
    set_actor_position(pitcher_actor, 513, 0, 513);
    pitcher_actor->render->facing = 2;
    apply_sequence_opcode(a_, 3);
    EXPECT_EQ(a_->render->frame, 250) << "this actor shows nothing new";
    EXPECT_EQ(pitcher_actor->sequence->animation, 58);
    EXPECT_EQ(pitcher_actor->render->facing, 5);  // 225 degrees
    // From the pitching view the opcode shows group 0 as usual.
    const CameraView& p = camera_presets[1];
    // Program state, view option and animation stay as they were; moving the camera to preset 1 is
    // enough to switch the special case off.
    camera_place(p.x, p.y, p.z, p.pitch, 0, p.yaw, 0, p.roll, 0, p.fov, 0);
    // The first call left 58 here, so another value is needed to show that the second call does
    // not touch the pitcher.
    pitcher_actor->sequence->animation = 57;
    apply_sequence_opcode(a_, 3);
    EXPECT_EQ(a_->render->frame, a_->sequence->pose);
    EXPECT_EQ(pitcher_actor->sequence->animation, 57);
}

TEST_F(Sequence, FramesSetDirectlyAndSequencesStartInTheLoadedSet) {
    Yaw(90);
    // Facing 4 seen with yaw 90 is relative facing 2, hence group 2: 2 * 5 + 3 = 13. The fifth
    // argument, 0 here and 1 in the loop below, decides whether the facing counts.
    set_actor_frame(a_, 29, 3, 4, 0, 5);
    EXPECT_EQ(a_->render->sprite_set, 29);
    EXPECT_EQ(a_->render->frame, 2 * 5 + 3);
    for (uint8_t facing = 0; facing < 8; ++facing) {
        set_actor_frame(a_, 29, 3, facing, 1, 5);
        EXPECT_EQ(a_->render->frame, 3) << "a single frame whatever the facing";
    }
    set_actor_position(a_, 40, 0, 50);
    // Knocks the shown position out of step with the real one, so that the 40 read afterwards must
    // have been copied by set_actor_frame.
    a_->motion->shown_x = 0;
    set_actor_frame(a_, 29, 0, 0, 1, 0);
    EXPECT_EQ(a_->motion->shown_x, 40) << "then the snapshot";

    // The third argument is the preferred set and the fourth the fallback, taken only when the
    // first is not loaded.
    sprite_sets[35].loaded = 0;
    start_sequence_in_set(a_, 21, 35, 34, 1);
    EXPECT_EQ(a_->sequence->sprite_set, 34) << "set 35 has nothing loaded";
    EXPECT_EQ(a_->sequence->animation, 21);
    start_sequence_in_set(a_, 57, 30, 31, 1);
    EXPECT_EQ(a_->sequence->sprite_set, 30);
}

TEST_F(Sequence, TheStandingPoseFollowsOnAndKeepsStepping) {
    start_sequence_in_set(a_, 58, 30, 31, 1);
    idle_pose(a_, 0);
    EXPECT_EQ(a_->sequence->animation, 57) << "58 goes on to 59, whose script goes on to 57";
    idle_pose(a_, 1);
    EXPECT_EQ(a_->sequence->animation, 57) << "57 keeps stepping";
    // Animation 102 counts as a standing pose too, so it is kept even though the second argument
    // asks for 57. Only from another animation, such as 21 below, does that argument choose: 1
    // gives 102 and 0 gives 57.
    start_sequence_in_set(a_, 102, 30, 31, 1);
    idle_pose(a_, 0);
    EXPECT_EQ(a_->sequence->animation, 102);
    start_sequence_in_set(a_, 21, 30, 31, 1);
    idle_pose(a_, 1);
    EXPECT_EQ(a_->sequence->animation, 102);
    start_sequence_in_set(a_, 21, 30, 31, 1);
    idle_pose(a_, 0);
    EXPECT_EQ(a_->sequence->animation, 57);
}

// Set 30 has frames 0 to 207, so 208 is the first one missing. An unloaded set has none, and even
// frame 0 is then missing.
TEST_F(Sequence, AMissingFrameIsOneOutsideTheLoadedFrames) {
    a_->render->sprite_set = 30;
    a_->render->frame = 207;
    EXPECT_EQ(sequence_frame_missing(a_), 0);
    a_->render->frame = 208;
    EXPECT_EQ(sequence_frame_missing(a_), 1);
    a_->render->frame = 0;
    sprite_sets[30].loaded = 0;
    EXPECT_EQ(sequence_frame_missing(a_), 1);
}

TEST_F(Sequence, AFullSizeFrameIsTheRolesWorldSize) {
    struct Case {
        uint8_t screen_mode, set;
        uint16_t w, h;  // the frame's pixel size
        float world_w, world_h;
    };
    // dflda is 26 x 70 at full size, 13 x 35 at low resolution; gico is never drawn
    // in the world; a preset size that halves to 0 leaves the role's size.
    const Case cases[] = {
        {1, 30, 26, 70, 24, 72}, {1, 30, 52, 35, 48, 36}, {2, 30, 13, 35, 24, 72},
        {3, 23, 42, 127, 24, 72}, {1, 9, 20, 20, 24, 72}, {2, 71, 1, 1, 24, 72},
    };
    // Halved for low resolution, 1 becomes 0 in whole numbers, which cannot serve as a divisor;
    // such a set keeps 24 x 72.
    sprite_sets[71].nominal_width = 1;
    sprite_sets[71].nominal_height = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen_mode) + "/" + std::to_string(c.set));
        // The mode chooses which nominal size the frame is measured against. In mode 1, 52 x 35
        // against 26 x 70 gives 24 * 2 = 48 wide and 72 / 2 = 36 high; in mode 2, 13 x 35 is
        // already full size.
        game_options.ScreenMode = c.screen_mode;
        a_->render->sprite_set = c.set;
        a_->render->frame = 0;
        sprite_sets[c.set].frames[0].width = c.w;
        sprite_sets[c.set].frames[0].height = c.h;
        a_->render->world_w = a_->render->world_h = 0;
        set_actor_world_scale(a_);
        EXPECT_FLOAT_EQ(a_->render->world_w, c.world_w);
        EXPECT_FLOAT_EQ(a_->render->world_h, c.world_h);
    }
    a_->render->sprite_set = 30;
    a_->render->frame = 250;  // not in the set
    set_actor_world_scale(a_);
    EXPECT_FLOAT_EQ(a_->render->world_h, 72);
}

// Three conditions must hold together: the ball is batted, lower than 12, and slower than 5. Each
// is broken in turn from a state that passes.
TEST_F(Sequence, TheBallSettlesSlowAndLow) {
    ActorMotion& b = *ball_actor->motion;
    b.action = BALL_BATTED;
    b.y = 11;
    b.vel_x = 4;
    b.vel_y = -5;
    // The fraction counts in 1/256ths and is added to the whole part even when that is negative:
    // -5 + 1/256 = -4.996, just inside the limit.
    b.vel_frac_y = 1;  // -4.996
    b.vel_z = 0;
    EXPECT_EQ(ball_settled(), 1);
    b.vel_frac_y = 0;
    EXPECT_EQ(ball_settled(), 0) << "-5 is not below 5";
    b.vel_y = 0;
    b.y = 12;
    EXPECT_EQ(ball_settled(), 0);
    b.y = 3;
    b.action = BALL_HELD;
    EXPECT_EQ(ball_settled(), 0);
}

// The speed is the longer side of the ten-point displacement plus a quarter of the shorter, an
// estimate without a square root. From point 15 to 25 the ball moves 80 in x and 20 in z, giving
// 85. At tick 9 there is no point ten back, hence -1.
TEST_F(Sequence, TheGroundSpeedReadsTenPointsBack) {
    for (int t = 0; t < 30; ++t) ball_path[t] = {static_cast<int16_t>(t * 8), 0, static_cast<int16_t>(t * 2)};
    flight_tick = 9;
    EXPECT_EQ(ball_ground_speed(), -1);
    flight_tick = 25;
    EXPECT_EQ(ball_ground_speed(), 80 + 20 / 4);
}

TEST_F(Sequence, AFielderRunningBackWithAFlyShowsTheRunningPoses) {
    // A fly to right-centre, path point 20 well out: the right fielder runs with it.
    for (int t = 0; t <= 20; ++t)
        ball_path[t] = {static_cast<int16_t>(t * 100), 200, static_cast<int16_t>(t * 60)};
    Actor* f = Fielder(7);
    set_actor_position(f, 2600, 0, 1400);
    f->motion->vel_x = 9;
    f->motion->vel_z = 6;
    ActorMotion& b = *ball_actor->motion;
    b.action = BALL_BATTED;
    // The ball's z / x is 200 / 400 = 0.5 and the fielder's 1400 / 2600 = 0.54; this comparison
    // picks between the running poses.
    set_actor_position(ball_actor, 400, 200, 200);
    b.vel_x = 30;
    // The first field is a slot counted from 0, so 6 means the fielder of role 7.
    catch_candidates[0] = {6, 3000, 60, 1700};
    start_sequence_in_set(f, 57, 30, 31, 1);
    pose_for_run(f, 0);
    EXPECT_EQ(f->sequence->animation, 68) << "the ball's z / x is below his";
    EXPECT_EQ(f->motion->mirror, 0);

    // The call above left him in 68, so finding 57 afterwards shows that the pose is actively put
    // back.
    catch_candidates[0].slot = 7;  // another fielder takes it
    pose_for_run(f, 0);
    EXPECT_EQ(f->sequence->animation, 57);

    catch_candidates[0].slot = 6;
    f->motion->vel_x = -9;  // running in against the play
    // Starts from the running pose again, since otherwise 57 could simply be left over from the
    // previous check.
    start_sequence_in_set(f, 68, 35, 34, 1);
    pose_for_run(f, 0);
    EXPECT_EQ(f->sequence->animation, 57);
}

}  // namespace
