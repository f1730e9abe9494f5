// The actor drawing pass's own rules on plain records and buffers: sprite placement,
// the depth sort, the ground markers, where sprites go on screen and the
// dithered spans of the marker triangles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/actor_draw.h"
#include "foundation/options.h"
#include "onfield/play_flow.h"
#include "foundation/projection.h"
#include "frontend/surfaces.h"
#include "tests/support/actor_fixture.h"
#include "tests/support/match_scene.h"

namespace {

// Checks sprite drawing at two levels. The first fixture swaps a single 20 x 40 frame into the
// shared sprite set table and feeds hand-written records to the placement, sorting, marker and
// span routines, comparing results with numbers worked out from that frame. The second puts
// runners into the actor list, projects them, runs the whole pass and reads colours from the back
// buffer. Both point the same global sprite set at memory inside the fixture, so each saves the
// entry first and puts it back in TearDown, before that memory goes.
class ActorDraw : public testenv::ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        saved_ = sprite_sets[SET_DRNRA];
        frame_.width = 20, frame_.height = 40;
        frame_.hot_x = 5, frame_.hot_y = 39;
        sprite_sets[SET_DRNRA].frames = &frame_;
        sprite_sets[SET_DRNRA].frame_count = 1;
        // Marker angles and counters are global and carry on from step to step; the expected
        // values count from a fresh state.
        marker_state = MarkerState{};
        game_options.ScreenMode = 1;
    }
    void TearDown() override {
        sprite_sets[SET_DRNRA] = saved_;
        // The marker test sets this global to an actor of its own; left set, it would outlast that
        // test's actors.
        ball_actor = nullptr;
        game_options = GameOptions{};
        ActorTest::TearDown();
    }
    Actor* Runner() {
        Actor* a = add_actor(ROLE_RUNNER, 80, nullptr);
        a->render->sprite_set = SET_DRNRA;
        a->render->frame = 0;
        a->render->world_w = 24, a->render->world_h = 72;
        return a;
    }
    SpriteSet saved_{};
    SpriteImage frame_{};
};

TEST_F(ActorDraw, PlacementSetsPositionSizeAndAnchorByKind) {
    Actor* a = Runner();
    a->render->after_position[0] = 7;
    place_actor_sprite(a, 100, 0, -30);
    EXPECT_EQ(a->render->world_x, 100);
    EXPECT_EQ(a->render->world_z, -30);
    EXPECT_EQ(a->render->after_position[0], 0u);
    EXPECT_EQ(a->render->scale_with_distance, 1u);
    EXPECT_EQ(a->render->frame_w, 20u);
    // The anchor is the middle of the hot pixel scaled to world size: (5 + 0.5) x 24 / 20 = 6.6
    // across and (39 + 0.5) x 72 / 40 = 71.1 down.
    EXPECT_FLOAT_EQ(a->render->anchor_x, 5.5f * 24 / 20);
    EXPECT_FLOAT_EQ(a->render->anchor_y, 39.5f * 72 / 40);
    a->motion->mirror = 1;  // the hot spot is taken from the right edge
    place_actor_sprite(a, 0, 0, 0);
    // 20 - 5 + 0.5 = 15.5 frame pixels, which scale to 18.6.
    EXPECT_FLOAT_EQ(a->render->anchor_x, 15.5f * 24 / 20);
    a->render->render_kind = RENDER_AT_HOT_SPOT;
    place_actor_sprite(a, 0, 0, 0);
    EXPECT_EQ(a->render->anchor_x, 0);
    EXPECT_EQ(a->render->anchor_y, 0);
    a->render->render_kind = RENDER_BANNERS;
    a->render->picture_w = 30, a->render->picture_h = 10;
    // This kind takes its world size from its picture, and its anchor is the bottom centre: 30 / 2
    // = 15 across and the full 10 down.
    place_actor_sprite(a, 0, 0, 0);
    EXPECT_EQ(a->render->world_w, 30);
    EXPECT_EQ(a->render->anchor_x, 15);
    EXPECT_EQ(a->render->anchor_y, 10);

    Actor* ball = add_actor(ROLE_BALL, 11, nullptr);
    // The fractions count in 1/256 of a unit: 128 / 256 adds 0.5 to 10, and 64 / 256 adds 0.25 to
    // 20.
    ball->motion->frac_x = 128, ball->motion->frac_y = 64;
    place_actor_sprite(ball, 10, 20, 30);
    EXPECT_FLOAT_EQ(ball->render->world_x, 10.5f);
    EXPECT_FLOAT_EQ(ball->render->world_y, 20.25f);
    EXPECT_EQ(ball->render->frame_w, 0u) << "a set without frames places no sprite size";
}

// insert_by_depth grows the array by one actor and returns the new count, which has to be passed
// to the next call. Larger depths go first, and a newcomer goes behind those of equal depth, so
// 0.5, 0.9, 0.5, 0.1, 0.9 come out as entries 1, 4, 0, 2, 3.
TEST_F(ActorDraw, DepthSortIsFarFirstAndKeepsListOrderOfEqualDepths) {
    std::vector<Actor*> actors;
    for (float d : {0.5f, 0.9f, 0.5f, 0.1f, 0.9f}) {
        actors.push_back(Runner());
        actors.back()->render->depth = d;
    }
    Actor* sorted[ACTOR_PASS_MAX];
    int n = 0;
    for (Actor* a : actors) n = insert_by_depth(sorted, n, a);
    ASSERT_EQ(n, 5);
    const std::vector<Actor*> want = {actors[1], actors[4], actors[0], actors[2], actors[3]};
    EXPECT_EQ(std::vector<Actor*>(sorted, sorted + n), want);
}

TEST_F(ActorDraw, MarkersTurnPulseAndCycleTheirColours) {
    Actor* holder = add_actor(ROLE_BALL_POINTER, 1, nullptr);
    ball_holder_marker_angle = 200;
    std::vector<int> colours, radii;
    for (int i = 0; i < 5; i++) {
        holder->motion->sub_state = static_cast<uint16_t>(i);
        const MarkerShape s = step_marker(holder);
        EXPECT_EQ(s.angle, 200);
        colours.push_back(s.colour);
        radii.push_back(s.radius);
    }
    EXPECT_EQ(colours, (std::vector<int>{127, 123, 121, 123, 127}));
    // The radii fit 10 + 30 x sin(45 i), cut to whole numbers: 30 x 0.707 = 21.2 gives 31 at i = 1
    // and i = 3.
    EXPECT_EQ(radii, (std::vector<int>{10, 31, 40, 31, 10}));

    // The practice marker chooses its ramp by the action of the ball behind this global, so it
    // must be set before the step: 11 counts as loose, 10 as held.
    Actor* ball = ball_actor = add_actor(ROLE_BALL, 11, nullptr);
    Actor* practice = add_actor(ROLE_FIELDER_MARKER, 1, nullptr);
    MarkerShape p = step_marker(practice);
    EXPECT_EQ(p.angle, 30);
    EXPECT_EQ(p.colour, 91) << "a loose ball: the blue ramp";
    EXPECT_EQ(p.radius, 25 + 5);  // phase 20: cos(290) x 15
    ball->motion->action = 10;
    p = step_marker(practice);
    // The angle gains 30 with each step, and the change of ramp does not restart it.
    EXPECT_EQ(p.angle, 60);
    EXPECT_EQ(p.colour, 236) << "a held ball: the other ramp, at counter 1";

    Actor* catching = add_actor(ROLE_CATCH_MARKER, 1, nullptr);
    std::vector<int> c;
    for (int i = 0; i < 9; i++) c.push_back(step_marker(catching).colour);
    EXPECT_EQ(c, (std::vector<int>{121, 123, 187, 183, 181, 183, 187, 123, 121}));
    // Nine steps of 90 make 810 degrees, kept within one turn as 90.
    EXPECT_EQ(marker_state.angle[1], 90 * 9 % 360);
    // Still the five steps of the holder's marker: the two practice steps and nine catching steps
    // left it alone.
    EXPECT_EQ(marker_state.counter[0], 5u) << "each kind has its own counter";
}

TEST_F(ActorDraw, ScreenPlacesByKind) {
    Actor* a = Runner();
    ActorRender* r = a->render;
    // The rectangle is written by hand in place of the projection. Both edges are truncated before
    // they are subtracted: 120 - 99 = 21 wide, although 120.2 - 99.9 is only 20.3.
    r->screen_x0 = 99.9f, r->screen_y0 = -0.5f, r->screen_x1 = 120.2f, r->screen_y1 = 60;
    SpritePlacement p = place_on_screen(a, &frame_);
    EXPECT_EQ(p.x, 99) << "truncated";
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.w, 21);
    EXPECT_EQ(p.h, 60);
    r->screen_x1 = 100.5f;  // narrower than 4: 4 wide round its centre
    p = place_on_screen(a, &frame_);
    EXPECT_EQ(p.x, 99 - 2);
    EXPECT_EQ(p.w, 4);
    // The least width depends on the screen mode: 4 in mode 1, but 2 in mode 2.
    game_options.ScreenMode = 2;
    EXPECT_EQ(place_on_screen(a, &frame_).w, 2);
    game_options.ScreenMode = 1;
    r->screen_x0 = -1e12f, r->screen_x1 = 1e12f;  // a sprite right at the camera: held to the i16 range
    p = place_on_screen(a, &frame_);
    EXPECT_EQ(p.x, -32768);
    // 32767 - (-32768) = 65535, so the width itself needs more than the signed 16-bit range its
    // edges are held to.
    EXPECT_EQ(p.w, 65535);

    r->screen_x0 = 100, r->screen_x1 = 120, r->screen_y0 = 50, r->screen_y1 = 90;
    // The rectangle's top left corner is now where the hot spot lands: 100 - 5 = 95 and 50 - 39 =
    // 11. Mirrored, the hot spot counts from the right edge, which gives 85.
    r->render_kind = RENDER_AT_HOT_SPOT;
    p = place_on_screen(a, &frame_);
    EXPECT_EQ(p.x, 95);
    EXPECT_EQ(p.y, 11);
    EXPECT_EQ(p.w, 20);
    a->motion->mirror = 1;
    EXPECT_EQ(place_on_screen(a, &frame_).x, 100 + 5 - 20);
    // The mirror flag is still set but makes no difference here: half the frame, 10 and 20, is
    // taken from the rectangle's centre (110, 70).
    r->render_kind = RENDER_ON_TOP;
    p = place_on_screen(a, &frame_);
    EXPECT_EQ(p.x, 110 - 10);
    EXPECT_EQ(p.y, 70 - 20);

    Actor* banner = add_actor(ROLE_BANNER, 1, nullptr);
    banner->render->picture_w = 60, banner->render->picture_h = 16;
    banner->render->screen_x0 = 100, banner->render->screen_x1 = 120, banner->render->screen_y0 = 50,
    banner->render->screen_y1 = 90;
    // No frame is passed, because the size comes from the actor's own 60 x 16 picture.
    p = place_on_screen(banner, nullptr);
    EXPECT_TRUE(p.own_picture);
    EXPECT_EQ(p.x, 110 - 30);
    EXPECT_EQ(p.y, 70 - 16) << "its bottom at the rectangle's centre";
}

TEST_F(ActorDraw, SpansFillEveryOtherPixelAndStopAtTheTargetsEdges) {
    std::vector<uint16_t> px(8 * 6, 0);
    SpriteImage t{};
    t.width = 8, t.height = 6, t.decode_width = 8, t.decode_height = 6;
    t.pixels = reinterpret_cast<uint8_t*>(px.data());
    // The rows overhang the 8-pixel target on both sides, so clipping is at work everywhere except
    // in row 1, which lies inside it. Row 0 lands on y = 3, and the right end is exclusive.
    for (int r = 0; r < SPAN_ROWS; r++) span_left[r] = -3, span_right[r] = 20;
    span_left[1] = 2, span_right[1] = 5;
    fill_spans_dithered_on(&t, 10, 3, 0x7FFF);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++) {
            // Pixels with an odd x + y are filled: 0, 2, 4 and 6 at y = 3, but only x = 3 at y =
            // 4, where the span covers 2 to 4.
            bool want = y >= 3 && (x + y) % 2 == 1;
            if (y == 4) want = want && x >= 2 && x < 5;
            EXPECT_EQ(px[size_t(y * 8 + x)] == 0x7FFF, want) << x << ", " << y;
        }
}

}  // namespace

namespace {

// The pass over actors drawn through the game view into the back buffer.
class ActorDrawPass : public MatchSceneTest {
protected:
    void SetUp() override {
        MatchSceneTest::SetUp();
        reset_actors();
        saved_ = sprite_sets[SET_DRNRA];
        // Four 8 x 8 frames of one colour each: 10, 20, 30, 40.
        for (int f = 0; f < 4; f++) {
            code_.push_back(0x80 | 64);
            code_.push_back(static_cast<uint8_t>(10 * (f + 1)));
        }
        frames_.resize(4);
        for (int f = 0; f < 4; f++) {
            SpriteImage& img = frames_[size_t(f)];
            img.width = img.height = img.decode_width = img.decode_height = 8;
            img.hot_x = 4, img.hot_y = 8;
            // Frame f starts at byte 2f, and its size is whatever is left from there: 8, 6, 4 and
            // 2. The pointers are taken only after the last push_back, since a growing vector may
            // move its bytes.
            img.pixels = code_.data() + 2 * f;
            img.pixels_size = code_.size() - size_t(2 * f);
            img.flags = SPRITE_PLAYER;
        }
        sprite_sets[SET_DRNRA].frames = frames_.data();
        sprite_sets[SET_DRNRA].frame_count = 4;
        camera_set(0, 36, 0, 0, 0, 0, 0, 0, 0, 40, 0);
        projector_update(view);
    }
    void TearDown() override {
        destroy_actors();
        sprite_sets[SET_DRNRA] = saved_;
        MatchSceneTest::TearDown();
    }
    // A runner at (0, 0, z) showing frame f, drawn in the given pass.
    Actor* At(int16_t z, uint8_t frame, uint8_t kind = RENDER_WORLD) {
        Actor* a = add_actor(ROLE_RUNNER, 80, nullptr);
        // One byte for each of the 8 x 8 pixels. Growing the outer vector moves the inner ones
        // without moving their bytes, so pointers held by earlier actors stay good.
        buffers_.emplace_back(64, 0);
        a->render->buffer = buffers_.back().data();
        a->render->buffer_size = 64;
        // Marks the buffer as holding no frame yet, so its zeroes are not taken for a decoded
        // picture.
        a->render->decoded_frame = ACTOR_NO_FRAME;
        a->render->sprite_set = SET_DRNRA;
        a->render->frame = frame;
        a->render->render_kind = kind;
        a->render->world_w = 24, a->render->world_h = 72;
        a->motion->shown_z = z;
        return a;
    }
    // The colour index on top at the screen point (the test palette maps i to i x 0x0101).
    int Top(int x, int y) {
        lock_shell_surface(SHELL_BACK);
        const auto* px = reinterpret_cast<const uint16_t*>(shell_surface_frame.pixels);
        const uint16_t p = px[size_t(y) * shell_surface_frame.decode_width + x];
        unlock_shell_surface(SHELL_BACK);
        return p & 0xFF;
    }
    // Projection comes first, because drawing relies on the screen rectangles it leaves in the
    // render records.
    void Pass() {
        project_visible_actors();
        render_actor_pass();
    }

    SpriteSet saved_{};
    std::vector<uint8_t> code_;
    std::vector<SpriteImage> frames_;
    std::vector<std::vector<uint8_t>> buffers_;
};

TEST_F(ActorDrawPass, NearerSpritesCoverFartherOnesAndLaterLayersCoverEarlierOnes) {
    At(2000, 0);       // far
    At(1000, 1);       // near: on top of the far one
    Pass();
    EXPECT_EQ(Top(320, 195), 20);
    // Destroying comes before resetting: reset_actors forgets the list without freeing it, so the
    // other order would lose the blocks.
    destroy_actors();
    reset_actors();
    At(1000, 1, 2);    // near, but in layer 2
    At(2000, 0);       // far, layer 3: drawn later, on top
    Pass();
    EXPECT_EQ(Top(320, 195), 10);
    destroy_actors();
    reset_actors();
    At(3000, 3, RENDER_ON_TOP);  // farthest, in layer 7: drawn last, its own size at the centre
    At(1000, 1);
    Pass();
    int cx = 0, cy = 0;
    // Where the projection puts the far sprite is not known beforehand, so the point to test is
    // read back from its rectangle.
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->render->render_kind == RENDER_ON_TOP) {
            cx = static_cast<int>((a->render->screen_x0 + a->render->screen_x1) / 2);
            cy = static_cast<int>((a->render->screen_y0 + a->render->screen_y1) / 2);
        }
    EXPECT_EQ(Top(cx, cy), 40);
}

TEST_F(ActorDrawPass, TwoActorsShowingOneFrameShareOneBufferForTheFrame) {
    Actor* a = At(1000, 2);
    Actor* b = At(1500, 2);
    Pass();
    // The farther one is drawn first and decodes; the nearer one draws from its buffer.
    EXPECT_EQ(b->render->shared_buffer, 0);
    EXPECT_EQ(a->render->shared_buffer, 1);
    EXPECT_EQ(a->render->decoded, b->render->buffer);
    EXPECT_EQ(buffers_[0][0], 0) << "nothing decoded into the sharing actor's buffer";
    // b is drawn first and overwrites its buffer with frame 1. If a kept the shared pointer it
    // would show colour 20 instead of 30.
    b->render->frame = 1;  // b moves on: a decodes its own next time
    Pass();
    EXPECT_EQ(a->render->shared_buffer, 0);
    EXPECT_EQ(buffers_[0][0], 30);
}

TEST_F(ActorDrawPass, HiddenAndOwnPictureActorsStayOutOfTheSort) {
    Actor* hidden = At(1000, 1);
    hide_actor(hidden);
    Actor* own = At(1000, 1, RENDER_OWN_PICTURE_A);
    std::vector<uint8_t> picture(4 * 2, 77);
    own->render->picture = picture.data();
    own->render->picture_w = 3, own->render->picture_h = 2;  // rows padded to 4
    own->render->shown_w = 6, own->render->shown_h = 4;
    own->motion->x = 10, own->motion->y = 20;
    Pass();
    // Both actors stand at z = 1000 with frame 1, so a 20 here would mean that either was drawn as
    // a world sprite.
    EXPECT_EQ(Top(320, 195), 0) << "the hidden world sprite is not drawn";
    EXPECT_EQ(Top(12, 22), 77) << "the own picture at its screen place, scaled";
    // Six pixels from x = 10 end at 15, so 17 lies outside, although 23 is still the picture's
    // last row.
    EXPECT_EQ(Top(17, 23), 0);
}

}  // namespace
